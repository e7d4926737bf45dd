// Creation and freeing of a zel.artnet.controller box.

#include "artnet_controller.h"
#include "attribute_table.h"
#include "box_creation.h"
#include "engine_connection.h"

#include <string>
#include <utility>

namespace {

auto members(t_artnet_controller *x) {
    return std::tie(x->core, x->controller, x->channels, x->mutex, x->outputWarnings, x->nanNotice);
}

// Joins the process-wide core and makes this box's Controller. An error here
// must not unwind into the host: it is reported on the box and the box is not
// made.
bool connect(t_artnet_controller *x) {
    std::string error;
    zelartnet::EngineShare share = zelartnet::joinEngine(error);
    if (!share.core) {
        object_error(&x->header, "%s", error.c_str());
        return false;
    }
    x->core = std::move(share.core);
    x->controller = std::move(share.controller);
    zelexternals::postSocketNotice(&x->header, *x->core);
    return true;
}

void applyDefaults(t_artnet_controller *x) {
    zelexternals::setDefaults(&x->header, {{"net", 0},
                                           {"subnet", 0},
                                           {"universe", 0},
                                           {"num_universes", 1},
                                           {"unicast", 1},
                                           {"unicast_ip", "127.0.0.1"},
                                           {"alt_broadcast_ip", 0},
                                           {"enabled", 1},
                                           {"blackout", 0},
                                           {"sync_universes", 1},
                                           {"artsync", 0},
                                           // Mode "Automatic" sends the first frame and arms the
                                           // keep-alive clock, before any box argument applies.
                                           {"mode", static_cast<int>(ARTNET_MODE_AUTOMATIC)},
                                           {"framerate", 44.0}});
}

bool setUp(t_artnet_controller *x, long argc, t_atom *argv) {
    x->sendOutlet = outlet_new(x, "bang");
    x->tickClock = static_cast<t_clock *>(clock_new(x, zelexternals::asMethod<artnet_controller_tick>()));
    x->healthQelem = qelem_new(x, zelexternals::asMethod<artnet_controller_health>());
    if (!connect(x)) return false;
    x->controller->setHealthWake(qelem_set, x->healthQelem);
    applyDefaults(x);
    attr_args_process(x, static_cast<short>(argc), argv);
    return true;
}

}  // namespace

void *artnet_controller_new(t_symbol *, long argc, t_atom *argv) {
    return zelexternals::createBox<t_artnet_controller>(members, setUp, argc, argv);
}

void artnet_controller_free(t_artnet_controller *x) {
    // The clock goes first, so that no tick runs on a half-freed box. A tick
    // may be running on the scheduler thread right now: once it has the lock
    // it sees `closing` and leaves the clock alone, and the clock_unset here
    // cancels a re-arm it made before. Freeing the clock then waits for that
    // tick to return; the lock is not held meanwhile, since the tick needs it.
    zelexternals::stopClocks(x, x->tickClock);
    zelexternals::freeClock(x->tickClock);
    // No wake after this, and none pending.
    if (x->controller) x->controller->setHealthWake(nullptr, nullptr);
    if (x->healthQelem) {
        qelem_free(x->healthQelem);
        x->healthQelem = nullptr;
    }
    // The last box's release ends the engine: its socket and both its threads.
    zelartnet::leaveEngine(x->core, x->controller);
    std::vector<std::uint8_t>().swap(x->channels);
    zelexternals::destroyMembers(members(x));
}
