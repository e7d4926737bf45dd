// Entry point of the zel.artnet.timecode external: class registration and the
// banner line.

#include "artnet_timecode.h"
#include "package_version.h"

namespace {
t_class *s_artnet_timecode_class = nullptr;
}

t_class *artnet_timecode_class() {
    return s_artnet_timecode_class;
}

extern "C" C74_EXPORT int main(void) {
    common_symbols_gettable();

    t_class *c = class_new("zel.artnet.timecode", zelexternals::asMethod<artnet_timecode_new>(),
                           zelexternals::asMethod<artnet_timecode_free>(),
                           static_cast<long>(sizeof(t_artnet_timecode)), nullptr, A_GIMME, 0);

    artnet_timecode_register_messages(c);
    artnet_timecode_register_attributes(c);

    class_register(gensym("box"), c);
    s_artnet_timecode_class = c;

    // One line per load, as Max packages do, so that a console shows which
    // release of the package a patch ran with.
    object_post(nullptr, "zel.artnet.timecode - zel.artnet package " ZEL_PACKAGE_VERSION);
    return 0;
}
