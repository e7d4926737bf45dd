// Messages and deliveries of a zel.artnet.in box.
//
// Nothing here holds the store's lock while it calls an outlet: whatever is
// connected may send straight back into this box (a "bang", a "clear"), from
// inside the outlet call, on the same thread.

#include "artnet_in.h"
#include "outlet_atoms.h"

#include "universe_store.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

using zelartnet_in::Delivery;

// Right to left, as Max sends: the senders new on the universe (those the
// budget admits), then its Port-Address, then its channel values.
void putOut(t_artnet_in *x, const Delivery &d, double nowMs) {
    for (std::size_t i = 0; i < d.newSourceCount; ++i) {
        if (!x->announcements.admit(nowMs)) continue;
        t_atom source[2];
        atom_setsym(&source[0], zelexternals::addressSymbol(d.newSources[i]));
        atom_setlong(&source[1], d.portAddress);
        zelexternals::putAnything(x->infoOutlet, "source", source, 2);
    }
    if (!d.hasData) return;
    std::array<t_atom, zelartnet_in::maxChannels> values;
    zelexternals::setLongs(values.data(), d.data.data(), d.length);
    zelexternals::putInt(x->addressOutlet, d.portAddress);
    zelexternals::putList(x->dataOutlet, values.data(), d.length);
}

std::uint64_t dataCount(const std::vector<Delivery> &deliveries) {
    std::uint64_t n = 0;
    for (const Delivery &d : deliveries) n += d.hasData ? 1 : 0;
    return n;
}

void artnet_in_bang(t_artnet_in *x) {
    // A buffer of its own: a bang may arrive from inside a delivery.
    std::vector<Delivery> frames;
    frames.reserve(ARTNET_IN_UNIVERSES_PER_DELIVERY);
    const auto universes = static_cast<std::int32_t>(x->store->window().universes());
    for (std::int32_t next = 0; next < universes;) {
        next = x->store->snapshot(next, frames, ARTNET_IN_UNIVERSES_PER_DELIVERY);
        x->store->countDelivered(dataCount(frames));
        for (const Delivery &d : frames) putOut(x, d, static_cast<double>(gettime()));
    }
}

void artnet_in_clear(t_artnet_in *x) {
    x->store->clear();
}

void artnet_in_stats(t_artnet_in *x) {
    const zelartnet_in::Statistics s = x->store->statistics();
    const std::uint64_t values[] = {s.received,       s.delivered,  s.coalesced,   s.outOfOrder,
                                    s.unwantedSource, s.syncsTaken, s.syncsIgnored};
    t_atom counts[std::size(values)];
    zelexternals::setLongs(counts, values, std::size(values));
    zelexternals::putAnything(x->infoOutlet, "stats", counts, std::size(values));
}

void artnet_in_assist(t_artnet_in *, void *, long m, long a, char *s) {
    // The host's buffer holds 512 bytes.
    const char *text = "bang, clear, stats, attributes";
    if (m == ASSIST_OUTLET) {
        text = a == 0   ? "list: the channel values of one universe"
               : a == 1 ? "int: the Port-Address of the list that follows"
                        : "source <ip> <port-address>, source_overflow <count>, stats";
    }
    std::snprintf(s, 512, "%s", text);
}

}  // namespace

void artnet_in_deliver(t_artnet_in *x) {
    x->delivery.run([x] {
        const double now = static_cast<double>(gettime());
        if (x->store->take(x->deliveries, ARTNET_IN_UNIVERSES_PER_DELIVERY)) x->delivery.ask();
        x->store->countDelivered(dataCount(x->deliveries));
        // The senders a second that is over held back, before anything newer.
        if (const std::uint64_t held = x->announcements.takeHeldBack(now)) {
            t_atom count;
            atom_setlong(&count, static_cast<t_atom_long>(held));
            zelexternals::putAnything(x->infoOutlet, "source_overflow", &count, 1);
        }
        for (const Delivery &d : x->deliveries) putOut(x, d, now);
        if (x->announcements.holdsBack()) {
            clock_fdelay(x->overflowClock, std::max(0.0, x->announcements.secondEndsAt() - now));
        }
        if (x->store->armSyncTimer()) {
            clock_fdelay(x->syncClock, static_cast<double>(zelartnet_in::syncSilence.count()));
        }
    });
}

void artnet_in_sync_due(t_artnet_in *x) {
    // Held frames that this makes due wake a delivery through the store.
    x->store->syncTimerDue();
}

void artnet_in_overflow_due(t_artnet_in *x) {
    x->delivery.ask();
}

void artnet_in_register_messages(t_class *c) {
    class_addmethod(c, zelexternals::asMethod<artnet_in_assist>(), "assist", A_CANT, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_in_bang>(), "bang", 0);
    class_addmethod(c, zelexternals::asMethod<artnet_in_clear>(), "clear", 0);
    class_addmethod(c, zelexternals::asMethod<artnet_in_stats>(), "stats", 0);
}
