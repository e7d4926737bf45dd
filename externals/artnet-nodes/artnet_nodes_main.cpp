// Entry point of the zel.artnet.nodes external: class registration and the
// banner line.

#include "artnet_nodes.h"
#include "package_version.h"

namespace {
t_class *s_artnet_nodes_class = nullptr;
}

t_class *artnet_nodes_class() {
    return s_artnet_nodes_class;
}

extern "C" C74_EXPORT int main(void) {
    common_symbols_gettable();

    t_class *c = class_new("zel.artnet.nodes", zelexternals::asMethod<artnet_nodes_new>(),
                           zelexternals::asMethod<artnet_nodes_free>(),
                           static_cast<long>(sizeof(t_artnet_nodes)), nullptr, A_GIMME, 0);

    artnet_nodes_register_messages(c);
    artnet_nodes_register_attributes(c);

    class_register(gensym("box"), c);
    s_artnet_nodes_class = c;

    // One line per load, as Max packages do, so that a console shows which
    // release of the package a patch ran with.
    object_post(nullptr, "zel.artnet.nodes - zel.artnet package " ZEL_PACKAGE_VERSION);
    return 0;
}
