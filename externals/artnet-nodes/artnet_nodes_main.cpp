// Entry point of the zel.artnet.nodes external: class registration and the
// banner line.

#include "artnet_nodes.h"
#include "box_class.h"
#include "package_version.h"

extern "C" C74_EXPORT int main(void) {
    zelexternals::registerBox<t_artnet_nodes, artnet_nodes_new, artnet_nodes_free>(
        "zel.artnet.nodes", artnet_nodes_register_messages, artnet_nodes_register_attributes);
    // One line per load, as Max packages do, so that a console shows which
    // release of the package a patch ran with.
    object_post(nullptr, "zel.artnet.nodes - zel.artnet package " ZEL_PACKAGE_VERSION);
    return 0;
}
