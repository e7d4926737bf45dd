// Messages and deliveries of a zel.artnet.in box.
//
// Nothing here holds the store's lock while it calls an outlet: whatever is
// connected may send straight back into this box (a "bang", a "clear"), from
// inside the outlet call, on the same thread.

#include "artnet_in.h"

#include "artnet/engine/ipv4_address.h"
#include "universe_store.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

using zelartnet_in::Delivery;

// Our stand-in declares the outlet calls on t_outlet *, the SDK on void *: the
// outlet goes in as whatever the call takes.
template <typename Result, typename Outlet, typename... Rest>
Outlet asOutlet(Result (*)(Outlet, Rest...), void *outlet) {
    return static_cast<Outlet>(outlet);
}

// Right to left, as Max sends: the senders new on the universe (those the
// budget admits), then its Port-Address, then its channel values.
void putOut(t_artnet_in *x, const Delivery &d, double nowMs) {
    for (std::size_t i = 0; i < d.newSourceCount; ++i) {
        if (!x->announcements.admit(nowMs)) continue;
        const std::string ip = zelartnet::Ipv4Address(d.newSources[i]).toString();
        t_atom source[2];
        atom_setsym(&source[0], gensym(ip.c_str()));
        atom_setlong(&source[1], d.portAddress);
        outlet_anything(asOutlet(outlet_anything, x->infoOutlet), gensym("source"), 2, source);
    }
    if (!d.hasData) return;
    std::array<t_atom, zelartnet_in::maxChannels> values;
    for (std::size_t i = 0; i < d.length; ++i) atom_setlong(&values[i], d.data[i]);
    outlet_int(asOutlet(outlet_int, x->addressOutlet), d.portAddress);
    outlet_list(asOutlet(outlet_list, x->dataOutlet), nullptr, static_cast<short>(d.length), values.data());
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
    for (std::int32_t next = 0; next < x->store->count();) {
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
    t_atom counts[7];
    atom_setlong(&counts[0], static_cast<t_atom_long>(s.received));
    atom_setlong(&counts[1], static_cast<t_atom_long>(s.delivered));
    atom_setlong(&counts[2], static_cast<t_atom_long>(s.coalesced));
    atom_setlong(&counts[3], static_cast<t_atom_long>(s.outOfOrder));
    atom_setlong(&counts[4], static_cast<t_atom_long>(s.unwantedSource));
    atom_setlong(&counts[5], static_cast<t_atom_long>(s.syncsTaken));
    atom_setlong(&counts[6], static_cast<t_atom_long>(s.syncsIgnored));
    outlet_anything(asOutlet(outlet_anything, x->infoOutlet), gensym("stats"), 7, counts);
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
    // Never nested: a patch that runs the main thread's queue from inside an
    // outlet call gets the rest with the next delivery.
    if (x->delivering) {
        qelem_set(x->deliveryQelem);
        return;
    }
    // Cleared however the delivery ends, so that one which threw does not
    // stop every later one.
    struct Delivering {
        t_artnet_in *x;
        explicit Delivering(t_artnet_in *box) : x(box) { x->delivering = true; }
        ~Delivering() { x->delivering = false; }
    } delivering(x);
    const double now = static_cast<double>(gettime());
    const bool more = x->store->take(x->deliveries, ARTNET_IN_UNIVERSES_PER_DELIVERY);
    if (more) qelem_set(x->deliveryQelem);
    x->store->countDelivered(dataCount(x->deliveries));
    // The senders a second that is over held back, before anything newer.
    if (const std::uint64_t held = x->announcements.takeHeldBack(now)) {
        t_atom count;
        atom_setlong(&count, static_cast<t_atom_long>(held));
        outlet_anything(asOutlet(outlet_anything, x->infoOutlet), gensym("source_overflow"), 1, &count);
    }
    for (const Delivery &d : x->deliveries) putOut(x, d, now);
    if (x->announcements.holdsBack()) {
        clock_fdelay(x->overflowClock, std::max(0.0, x->announcements.secondEndsAt() - now));
    }
    if (x->store->armSyncTimer()) {
        clock_fdelay(x->syncClock, static_cast<double>(zelartnet_in::syncSilence.count()));
    }
}

void artnet_in_sync_due(t_artnet_in *x) {
    // Held frames that this makes due wake a delivery through the store.
    x->store->syncTimerDue();
}

void artnet_in_overflow_due(t_artnet_in *x) {
    qelem_set(x->deliveryQelem);
}

void artnet_in_register_messages(t_class *c) {
    class_addmethod(c, zelexternals::asMethod<artnet_in_assist>(), "assist", A_CANT, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_in_bang>(), "bang", 0);
    class_addmethod(c, zelexternals::asMethod<artnet_in_clear>(), "clear", 0);
    class_addmethod(c, zelexternals::asMethod<artnet_in_stats>(), "stats", 0);
}
