// Entry point of the zel.artnet.timecode external: class registration and the
// banner line.

#include "artnet_timecode.h"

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

    object_post(nullptr, "zel.artnet.timecode V1.0 - zel.artnet package");
    return 0;
}
