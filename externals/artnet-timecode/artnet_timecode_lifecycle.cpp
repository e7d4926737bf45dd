// Creation and freeing of a zel.artnet.timecode box, and its listener on the
// engine.

#include "artnet_timecode.h"
#include "attribute_table.h"
#include "box_creation.h"
#include "engine_connection.h"

#include "timecode_store.h"

#include "artnet/wire/packet_art_timecode.h"

namespace {

using zelartnet_timecode::TimecodeStore;

// Hands every ArtTimeCode to the store.
class TimecodeListener : public zelexternals::StoreListener<TimecodeStore, zelexternals::NoPortListener> {
public:
    using StoreListener::StoreListener;

    void deliverTimecode(const zelartnet::PacketArtTimecode &packet,
                         const zelartnet::DatagramSource &source) override {
        zelartnet_timecode::ReceivedTimecode t;
        t.frame.hours = packet.hours;
        t.frame.minutes = packet.minutes;
        t.frame.seconds = packet.seconds;
        t.frame.frames = packet.frames;
        t.frame.type = static_cast<std::uint8_t>(packet.type);
        t.frame.streamId = packet.streamId;
        t.address = source.address;
        store_->offer(t);
    }
};

auto members(t_artnet_timecode *x) {
    return std::tie(x->store, x->link, x->mutex, x->delivery, x->generator, x->sources, x->refusals);
}

bool setUp(t_artnet_timecode *x, long argc, t_atom *argv) {
    // Made right to left: the last one made is the leftmost.
    x->sourceOutlet = outlet_new(x, nullptr);
    x->typeOutlet = outlet_new(x, nullptr);
    x->timeOutlet = outlet_new(x, nullptr);
    x->runClock = static_cast<t_clock *>(clock_new(x, zelexternals::asMethod<artnet_timecode_tick>()));
    x->overflowClock =
        static_cast<t_clock *>(clock_new(x, zelexternals::asMethod<artnet_timecode_overflow_due>()));
    x->delivery.open<artnet_timecode_deliver>(x);

    if (!zelexternals::makeStore(&x->header, "timecode store", x->store)) return false;
    // Timecode usually goes to everyone on the network: broadcast by default,
    // unlike the controller's loopback.
    zelexternals::setDefaults(&x->header, {{"type", static_cast<int>(ARTNET_TIMECODE_DEFAULT_TYPE)},
                                           {"stream", 0},
                                           {"unicast", 0},
                                           {"unicast_ip", "127.0.0.1"},
                                           {"alt_broadcast_ip", 0}});
    if (!zelexternals::startListening<TimecodeListener>(x, argc, argv)) return false;
    x->refusals.open<artnet_timecode_refusals>(x, *x->link);
    return true;
}

}  // namespace

void *artnet_timecode_new(t_symbol *, long argc, t_atom *argv) {
    return zelexternals::createBox<t_artnet_timecode>(members, setUp, argc, argv);
}

void artnet_timecode_free(t_artnet_timecode *x) {
    zelexternals::stopClocks(x, x->runClock, x->overflowClock);
    zelexternals::freeClock(x->runClock);
    // Before the queue element, which its function sets.
    zelexternals::freeClock(x->overflowClock);
    zelexternals::stopWaking(x);
    x->refusals.close(x->link.get());
    zelexternals::closeListeningBox(x);
    zelexternals::destroyMembers(members(x));
}
