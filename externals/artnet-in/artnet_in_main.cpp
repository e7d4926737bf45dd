// Entry point of the zel.artnet.in external: class registration and the banner
// line.

#include "artnet_in.h"
#include "package_version.h"

namespace {
t_class *s_artnet_in_class = nullptr;
}

t_class *artnet_in_class() {
    return s_artnet_in_class;
}

extern "C" C74_EXPORT int main(void) {
    common_symbols_gettable();

    t_class *c = class_new("zel.artnet.in", zelexternals::asMethod<artnet_in_new>(),
                           zelexternals::asMethod<artnet_in_free>(), static_cast<long>(sizeof(t_artnet_in)),
                           nullptr, A_GIMME, 0);

    artnet_in_register_messages(c);
    artnet_in_register_attributes(c);

    class_register(gensym("box"), c);
    s_artnet_in_class = c;

    // One line per load, as Max packages do, so that a console shows which
    // release of the package a patch ran with.
    object_post(nullptr, "zel.artnet.in - zel.artnet package " ZEL_PACKAGE_VERSION);
    return 0;
}
