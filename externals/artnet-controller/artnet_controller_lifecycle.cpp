// Creation and freeing of a zel.artnet.controller box.

#include "artnet_controller.h"
#include "box_creation.h"

#include <exception>
#include <new>
#include <string>
#include <utility>

namespace {

void constructMembers(t_artnet_controller *x) {
    new (&x->core) std::shared_ptr<zelartnet::ArtNetCore>();
    new (&x->controller) std::shared_ptr<zelartnet::Controller>();
    new (&x->channels) std::vector<std::uint8_t>();
    new (&x->mutex) std::mutex();
    new (&x->outputWarnings) zelartnet_controller::OutputWarnings();
}

void destroyMembers(t_artnet_controller *x) {
    using CorePtr = std::shared_ptr<zelartnet::ArtNetCore>;
    using ControllerPtr = std::shared_ptr<zelartnet::Controller>;
    using Channels = std::vector<std::uint8_t>;
    x->outputWarnings.~OutputWarnings();
    x->mutex.~mutex();
    x->channels.~Channels();
    x->controller.~ControllerPtr();
    x->core.~CorePtr();
}

// Joins the process-wide core and makes this box's Controller. An error here
// must not unwind into the host: it is reported on the box and the box is not
// made. The core keeps no trace of a failed attempt, so the next box tries again.
bool connect(t_artnet_controller *x) {
    try {
        zelartnet::EngineShare share = zelartnet::joinEngine();
        x->core = std::move(share.core);
        x->controller = std::move(share.controller);
        const std::string notice = zelartnet::takeSocketNotice(*x->core);
        if (!notice.empty()) object_warn(&x->header, "%s", notice.c_str());
        return true;
    } catch (const zelartnet::EngineSocketError &e) {
        object_error(&x->header, "cannot open the Art-Net socket on UDP port 6454: %s", e.what());
    } catch (const std::exception &e) {
        object_error(&x->header, "cannot start the Art-Net engine: %s", e.what());
    } catch (...) {
        object_error(&x->header, "cannot start the Art-Net engine");
    }
    x->controller.reset();
    x->core.reset();
    return false;
}

void applyDefaults(t_artnet_controller *x) {
    t_object *o = &x->header;
    object_attr_setlong(o, gensym("net"), 0);
    object_attr_setlong(o, gensym("subnet"), 0);
    object_attr_setlong(o, gensym("universe"), 0);
    object_attr_setlong(o, gensym("num_universes"), 1);
    object_attr_setlong(o, gensym("unicast"), 1);
    object_attr_setsym(o, gensym("unicast_ip"), gensym("127.0.0.1"));
    object_attr_setlong(o, gensym("alt_broadcast_ip"), 0);
    object_attr_setlong(o, gensym("enabled"), 1);
    object_attr_setlong(o, gensym("blackout"), 0);
    object_attr_setlong(o, gensym("sync_universes"), 1);
    // Mode "Automatic" sends the first frame and arms the keep-alive clock,
    // before any box argument applies.
    object_attr_setlong(o, gensym("mode"), ARTNET_MODE_AUTOMATIC);
    object_attr_setfloat(o, gensym("framerate"), 44);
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
    return zelexternals::createBox<t_artnet_controller>(
        artnet_controller_class(), constructMembers,
        [&](t_artnet_controller *x) { return setUp(x, argc, argv); });
}

void artnet_controller_free(t_artnet_controller *x) {
    // The clock goes first, so that no tick runs on a half-freed box. A tick
    // may be running on the scheduler thread right now: once it has the lock
    // it sees `closing` and leaves the clock alone, and the clock_unset here
    // cancels a re-arm it made before. Freeing the clock then waits for that
    // tick to return; the lock is not held meanwhile, since the tick needs it.
    if (x->tickClock) {
        {
            std::lock_guard<std::mutex> guard(x->mutex);
            x->closing = true;
            clock_unset(x->tickClock);
        }
        freeobject(reinterpret_cast<t_object *>(x->tickClock));
        x->tickClock = nullptr;
    }
    // No wake after this, and none pending.
    if (x->controller) x->controller->setHealthWake(nullptr, nullptr);
    if (x->healthQelem) {
        qelem_free(x->healthQelem);
        x->healthQelem = nullptr;
    }
    // The last box's release ends the engine: its socket and both its threads.
    zelartnet::leaveEngine(x->core, x->controller);
    std::vector<std::uint8_t>().swap(x->channels);
    destroyMembers(x);
}
