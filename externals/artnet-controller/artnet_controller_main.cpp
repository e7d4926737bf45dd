// Entry point of the zel.artnet.controller external: class registration and
// the banner line.

#include "artnet_controller.h"

namespace {
t_class *s_artnet_controller_class = nullptr;
}

t_class *artnet_controller_class() {
    return s_artnet_controller_class;
}

extern "C" C74_EXPORT int main(void) {
    common_symbols_gettable();

    t_class *c = class_new("zel.artnet.controller", zelexternals::asMethod<artnet_controller_new>(),
                           zelexternals::asMethod<artnet_controller_free>(),
                           static_cast<long>(sizeof(t_artnet_controller)), nullptr, A_GIMME, 0);

    artnet_controller_register_messages(c);
    artnet_controller_register_attributes(c);

    class_register(gensym("box"), c);
    s_artnet_controller_class = c;

    object_post(nullptr, "zel.artnet.controller V1.0 (03/2015) - zel.artnet package");
    return 0;
}
