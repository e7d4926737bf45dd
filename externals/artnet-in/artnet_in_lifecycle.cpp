// Creation and freeing of a zel.artnet.in box.

#include "artnet_in.h"
#include "box_creation.h"

#include "engine_link.h"
#include "universe_store.h"

#include <new>
#include <string>

namespace {

using Store = std::shared_ptr<zelartnet_in::UniverseStore>;
using Link = std::unique_ptr<zelartnet_in::EngineLink>;
using Deliveries = std::vector<zelartnet_in::Delivery>;

void constructMembers(t_artnet_in *x) {
    new (&x->store) Store();
    new (&x->link) Link();
    new (&x->deliveries) Deliveries();
    new (&x->announcements) zelartnet_in::AnnouncementBudget();
}

void destroyMembers(t_artnet_in *x) {
    x->announcements.~AnnouncementBudget();
    x->deliveries.~Deliveries();
    x->link.~Link();
    x->store.~Store();
}

void wakeDelivery(void *qelem) {
    qelem_set(qelem);
}

void applyDefaults(t_artnet_in *x) {
    t_object *o = &x->header;
    object_attr_setlong(o, gensym("net"), 0);
    object_attr_setlong(o, gensym("subnet"), 0);
    object_attr_setlong(o, gensym("universe"), 0);
    object_attr_setlong(o, gensym("num_universes"), 1);
    object_attr_setlong(o, gensym("enabled"), 1);
    object_attr_setlong(o, gensym("changes_only"), 1);
    object_attr_setsym(o, gensym("source_ip"), gensym(""));
}

bool setUp(t_artnet_in *x, long argc, t_atom *argv) {
    // Right to left: the last outlet made is the leftmost.
    x->infoOutlet = outlet_new(x, nullptr);
    x->addressOutlet = outlet_new(x, "int");
    x->dataOutlet = outlet_new(x, "list");
    x->deliveryQelem = qelem_new(x, zelexternals::asMethod<artnet_in_deliver>());
    x->overflowClock = static_cast<t_clock *>(clock_new(x, zelexternals::asMethod<artnet_in_overflow_due>()));

    try {
        x->store = std::make_shared<zelartnet_in::UniverseStore>();
        x->deliveries.reserve(ARTNET_IN_UNIVERSES_PER_DELIVERY);
    } catch (const std::bad_alloc &) {
        object_error(&x->header, "cannot allocate the frame store");
        return false;
    }
    // Settled before the engine can offer anything.
    applyDefaults(x);
    attr_args_process(x, static_cast<short>(argc), argv);
    x->store->setWake(wakeDelivery, x->deliveryQelem);

    std::string error;
    x->link = zelartnet_in::EngineLink::connect(x->store, &error);
    if (!x->link) {
        object_error(&x->header, "%s", error.c_str());
        return false;
    }
    const std::string notice = x->link->takeSocketNotice();
    if (!notice.empty()) object_warn(&x->header, "%s", notice.c_str());
    return true;
}

}  // namespace

void *artnet_in_new(t_symbol *, long argc, t_atom *argv) {
    return zelexternals::createBox<t_artnet_in>(artnet_in_class(), constructMembers,
                                                [&](t_artnet_in *x) { return setUp(x, argc, argv); });
}

void artnet_in_free(t_artnet_in *x) {
    // No wake after this, so the queue element can go; a delivery running on
    // the I/O thread may still store into the store, which it keeps alive.
    if (x->store) x->store->setWake(nullptr, nullptr);
    // Before the queue element, which its function sets; freeing it waits for
    // a call that is running.
    if (x->overflowClock) {
        freeobject(reinterpret_cast<t_object *>(x->overflowClock));
        x->overflowClock = nullptr;
    }
    if (x->deliveryQelem) {
        qelem_free(x->deliveryQelem);
        x->deliveryQelem = nullptr;
    }
    // The last box's release ends the engine: its socket and both its threads.
    x->link.reset();
    x->store.reset();
    destroyMembers(x);
}
