// Entry point of the zel.artnet.controller external: class registration and
// the banner line.

#include "artnet_controller.h"
#include "box_class.h"

extern "C" C74_EXPORT int main(void) {
    zelexternals::registerBox<t_artnet_controller, artnet_controller_new, artnet_controller_free>(
        "zel.artnet.controller", artnet_controller_register_messages, artnet_controller_register_attributes);
    object_post(nullptr, "zel.artnet.controller V1.0 (03/2015) - zel.artnet package");
    return 0;
}
