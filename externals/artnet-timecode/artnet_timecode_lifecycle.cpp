// Creation and freeing of a zel.artnet.timecode box.

#include "artnet_timecode.h"
#include "box_creation.h"
#include "engine_connection.h"

#include "engine_link.h"

#include <new>

namespace {

using Store = std::shared_ptr<zelartnet_timecode::ReceivedStore>;
using Link = std::unique_ptr<zelartnet_timecode::EngineLink>;

void constructMembers(t_artnet_timecode *x) {
    new (&x->store) Store();
    new (&x->link) Link();
    new (&x->mutex) std::mutex();
    new (&x->generator) TimecodeGenerator{};
}

void destroyMembers(t_artnet_timecode *x) {
    x->mutex.~mutex();
    x->link.~Link();
    x->store.~Store();
}

void applyDefaults(t_artnet_timecode *x) {
    t_object *o = &x->header;
    // Timecode usually goes to everyone on the network: broadcast by default,
    // unlike the controller's loopback.
    object_attr_setlong(o, gensym("type"), ARTNET_TIMECODE_DEFAULT_TYPE);
    object_attr_setlong(o, gensym("stream"), 0);
    object_attr_setlong(o, gensym("unicast"), 0);
    object_attr_setsym(o, gensym("unicast_ip"), gensym("127.0.0.1"));
    object_attr_setlong(o, gensym("alt_broadcast_ip"), 0);
}

void wakeDelivery(void *qelem) {
    qelem_set(qelem);
}

bool setUp(t_artnet_timecode *x, long argc, t_atom *argv) {
    // Made right to left: the last one made is the leftmost.
    x->sourceOutlet = outlet_new(x, nullptr);
    x->typeOutlet = outlet_new(x, nullptr);
    x->timeOutlet = outlet_new(x, nullptr);
    x->runClock = static_cast<t_clock *>(clock_new(x, zelexternals::asMethod<artnet_timecode_tick>()));
    x->outputQelem = qelem_new(x, zelexternals::asMethod<artnet_timecode_deliver>());

    if (!zelexternals::connectToEngine(&x->header, "timecode store", x->store, x->link)) return false;
    applyDefaults(x);
    attr_args_process(x, static_cast<short>(argc), argv);
    x->store->setWake(wakeDelivery, x->outputQelem);
    return true;
}

}  // namespace

void *artnet_timecode_new(t_symbol *, long argc, t_atom *argv) {
    return zelexternals::createBox<t_artnet_timecode>(
        artnet_timecode_class(), constructMembers,
        [&](t_artnet_timecode *x) { return setUp(x, argc, argv); });
}

void artnet_timecode_free(t_artnet_timecode *x) {
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        x->closing = true;
        if (x->runClock) clock_unset(x->runClock);
    }
    if (x->runClock) {
        // Waits for a tick that is running; it sees `closing` and arms nothing.
        freeobject(reinterpret_cast<t_object *>(x->runClock));
        x->runClock = nullptr;
    }
    // No wake after this, so the queue element can go; a delivery running on
    // the I/O thread finishes into the store, which it keeps alive.
    if (x->store) x->store->setWake(nullptr, nullptr);
    if (x->outputQelem) {
        qelem_free(x->outputQelem);
        x->outputQelem = nullptr;
    }
    // The last box's release ends the engine: its socket and both its threads.
    x->link.reset();
    x->store.reset();
    destroyMembers(x);
}
