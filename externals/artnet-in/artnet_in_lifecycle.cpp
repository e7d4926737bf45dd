// Creation and freeing of a zel.artnet.in box, and its listener on the engine.

#include "artnet_in.h"
#include "attribute_table.h"
#include "box_creation.h"
#include "engine_connection.h"

#include "universe_store.h"

#include "artnet/engine/input_listener.h"
#include "artnet/wire/packet_art_output.h"

namespace {

using zelartnet_in::UniverseStore;

// Hands every ArtDmx of the window, and every ArtSync, to the store. Reads its
// window from the store, so a window set on the main thread applies to the
// next datagram without touching the engine.
class InListener : public zelexternals::StoreListener<UniverseStore> {
public:
    using StoreListener::StoreListener;

    zelartnet::PortWindow window() const override { return store_->window(); }

    void deliver(const zelartnet::PacketArtOutput &packet, const zelartnet::DatagramSource &source) override {
        zelartnet_in::Arrival arrival;
        arrival.portAddress = packet.portAddress();
        arrival.sequence = packet.sequence;
        arrival.data = packet.data.data();
        arrival.length = packet.length();
        arrival.sourceAddress = source.address;
        arrival.time = std::chrono::steady_clock::now();
        store_->offer(arrival);
    }

    void deliverSync(const zelartnet::DatagramSource &source) override {
        store_->offerSync(source.address, std::chrono::steady_clock::now());
    }
};

auto members(t_artnet_in *x) {
    return std::tie(x->store, x->link, x->deliveries, x->delivery, x->announcements);
}

bool setUp(t_artnet_in *x, long argc, t_atom *argv) {
    // Right to left: the last outlet made is the leftmost.
    x->infoOutlet = outlet_new(x, nullptr);
    x->addressOutlet = outlet_new(x, "int");
    x->dataOutlet = outlet_new(x, "list");
    x->delivery.open<artnet_in_deliver>(x);
    x->overflowClock = static_cast<t_clock *>(clock_new(x, zelexternals::asMethod<artnet_in_overflow_due>()));
    x->syncClock = static_cast<t_clock *>(clock_new(x, zelexternals::asMethod<artnet_in_sync_due>()));

    if (!zelexternals::makeStore(&x->header, "frame store", x->store)) return false;
    x->deliveries.reserve(ARTNET_IN_UNIVERSES_PER_DELIVERY);
    // Settled before the engine can offer anything.
    zelexternals::setDefaults(&x->header, {{"net", 0},
                                           {"subnet", 0},
                                           {"universe", 0},
                                           {"num_universes", 1},
                                           {"enabled", 1},
                                           {"changes_only", 1},
                                           {"source_ip", ""},
                                           {"artsync", 1}});
    return zelexternals::startListening<InListener>(x, argc, argv);
}

}  // namespace

void *artnet_in_new(t_symbol *, long argc, t_atom *argv) {
    return zelexternals::createBox<t_artnet_in>(members, setUp, argc, argv);
}

void artnet_in_free(t_artnet_in *x) {
    zelexternals::stopWaking(x);
    // Before the queue element, which their functions set; freeing one waits
    // for a call that is running.
    zelexternals::freeClock(x->overflowClock);
    zelexternals::freeClock(x->syncClock);
    zelexternals::closeListeningBox(x);
    zelexternals::destroyMembers(members(x));
}
