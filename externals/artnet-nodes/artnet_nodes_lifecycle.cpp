// Creation and freeing of a zel.artnet.nodes box.

#include "artnet_nodes.h"
#include "box_creation.h"
#include "engine_connection.h"

#include "engine_link.h"
#include "node_store.h"

#include <cstdint>
#include <new>

namespace {

using Store = std::shared_ptr<zelartnet_nodes::NodeStore>;
using Link = std::unique_ptr<zelartnet_nodes::EngineLink>;

void constructMembers(t_artnet_nodes *x) {
    new (&x->store) Store();
    new (&x->link) Link();
    new (&x->mutex) std::mutex();
}

void destroyMembers(t_artnet_nodes *x) {
    x->mutex.~mutex();
    x->link.~Link();
    x->store.~Store();
}

void applyDefaults(t_artnet_nodes *x) {
    t_object *o = &x->header;
    // The controller's destination defaults: loopback, never a broadcast
    // unless the patch asks for one.
    object_attr_setlong(o, gensym("unicast"), 1);
    object_attr_setsym(o, gensym("unicast_ip"), gensym("127.0.0.1"));
    object_attr_setlong(o, gensym("alt_broadcast_ip"), 0);
    object_attr_setlong(o, gensym("timeout"), ARTNET_NODES_DEFAULT_TIMEOUT_MS);
}

void freeClock(t_artnet_nodes *x, t_clock *&clock) {
    if (!clock) return;
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        clock_unset(clock);
    }
    // Waits for a tick that is running; the lock is free meanwhile, since the
    // tick needs it (and sees `closing`, so it arms nothing).
    freeobject(reinterpret_cast<t_object *>(clock));
    clock = nullptr;
}

bool setUp(t_artnet_nodes *x, long argc, t_atom *argv) {
    x->outlet = outlet_new(x, nullptr);
    x->gatherClock = static_cast<t_clock *>(clock_new(x, zelexternals::asMethod<artnet_nodes_gather_end>()));
    x->pollClock = static_cast<t_clock *>(clock_new(x, zelexternals::asMethod<artnet_nodes_poll_tick>()));
    x->outputQelem = qelem_new(x, zelexternals::asMethod<artnet_nodes_deliver>());
    x->pollSeed = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(x) >> 4) ^ 0x9E3779B9u;

    if (!zelexternals::connectToEngine(&x->header, "node list", x->store, x->link)) return false;
    // `auto` last among the box's arguments would poll before the target is
    // known, so it applies once every argument has.
    applyDefaults(x);
    attr_args_process(x, static_cast<short>(argc), argv);
    x->ready = true;
    if (x->auto_poll) artnet_nodes_set_auto(x, true);
    return true;
}

}  // namespace

void *artnet_nodes_new(t_symbol *, long argc, t_atom *argv) {
    return zelexternals::createBox<t_artnet_nodes>(artnet_nodes_class(), constructMembers,
                                                   [&](t_artnet_nodes *x) { return setUp(x, argc, argv); });
}

void artnet_nodes_free(t_artnet_nodes *x) {
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        x->closing = true;
    }
    freeClock(x, x->gatherClock);
    freeClock(x, x->pollClock);
    // The clocks, which set it, are gone.
    if (x->outputQelem) {
        qelem_free(x->outputQelem);
        x->outputQelem = nullptr;
    }
    // The last box's release ends the engine: its socket and both its threads.
    x->link.reset();
    x->store.reset();
    destroyMembers(x);
}
