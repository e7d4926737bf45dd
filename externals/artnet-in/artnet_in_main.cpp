// Entry point of the zel.artnet.in external: class registration and the banner
// line.

#include "artnet_in.h"
#include "box_class.h"
#include "package_version.h"

extern "C" C74_EXPORT int main(void) {
    zelexternals::registerBox<t_artnet_in, artnet_in_new, artnet_in_free>(
        "zel.artnet.in", artnet_in_register_messages, artnet_in_register_attributes);
    // One line per load, as Max packages do, so that a console shows which
    // release of the package a patch ran with.
    object_post(nullptr, "zel.artnet.in - zel.artnet package " ZEL_PACKAGE_VERSION);
    return 0;
}
