// Entry point of the zel.artnet.timecode external: class registration and the
// banner line.

#include "artnet_timecode.h"
#include "box_class.h"
#include "package_version.h"

extern "C" C74_EXPORT int main(void) {
    zelexternals::registerBox<t_artnet_timecode, artnet_timecode_new, artnet_timecode_free>(
        "zel.artnet.timecode", artnet_timecode_register_messages, artnet_timecode_register_attributes);
    // One line per load, as Max packages do, so that a console shows which
    // release of the package a patch ran with.
    object_post(nullptr, "zel.artnet.timecode - zel.artnet package " ZEL_PACKAGE_VERSION);
    return 0;
}
