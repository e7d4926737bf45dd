// Messages, clocks and the queue element of a zel.artnet.nodes box: `bang` polls
// and gathers the replies for `timeout` ms, `auto` polls every 2.5 to 3 s and
// reports the nodes that appear and vanish; the queue element puts out what
// the clocks found.
//
// Nothing here holds the box's lock while it calls the outlet: whatever is
// connected may send straight back into this box, from inside the outlet call.

#include "artnet_nodes.h"

#include "engine_link.h"
#include "node_store.h"

#include "artnet/engine/ipv4_address.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using zelartnet_nodes::Line;
using zelartnet_nodes::Node;

// Our stand-in declares the outlet calls on t_outlet *, the SDK on void *: the
// outlet goes in as whatever the call takes.
template <typename Result, typename Outlet, typename... Rest>
Outlet asOutlet(Result (*)(Outlet, Rest...), void *outlet) {
    return static_cast<Outlet>(outlet);
}

void putOut(t_artnet_nodes *x, const char *selector, const std::vector<t_atom> &args) {
    outlet_anything(asOutlet(outlet_anything, x->outlet), gensym(selector), static_cast<short>(args.size()),
                    const_cast<t_atom *>(args.data()));
}

t_symbol *addressSymbol(std::uint32_t address) {
    return gensym(zelartnet::Ipv4Address(address).toString().c_str());
}

// "<ip> <short name> <long name> <port-address> ...": each name one symbol,
// spaces and all.
std::vector<t_atom> describe(const Node &node) {
    std::vector<t_atom> args(3 + node.portAddresses.size());
    atom_setsym(&args[0], addressSymbol(node.address));
    atom_setsym(&args[1], gensym(node.shortName.c_str()));
    atom_setsym(&args[2], gensym(node.longName.c_str()));
    for (std::size_t i = 0; i < node.portAddresses.size(); ++i) {
        atom_setlong(&args[3 + i], node.portAddresses[i]);
    }
    return args;
}

void putOut(t_artnet_nodes *x, const Line &line) {
    switch (line.kind) {
    case Line::Kind::node:
        putOut(x, "node", describe(line.node));
        break;
    case Line::Kind::add:
        putOut(x, "add", describe(line.node));
        break;
    case Line::Kind::remove: {
        t_atom ip;
        atom_setsym(&ip, addressSymbol(line.node.address));
        putOut(x, "remove", {ip});
        break;
    }
    case Line::Kind::done: {
        t_atom count;
        atom_setlong(&count, static_cast<t_atom_long>(line.count));
        putOut(x, "done", {count});
        break;
    }
    }
}

// With the lock held.
zelartnet_nodes::PollTarget targetOf(const t_artnet_nodes *x) {
    zelartnet_nodes::PollTarget target;
    target.unicast = x->unicast != 0;
    target.unicastAddress = static_cast<std::uint32_t>(x->unicastAddress);
    target.altBroadcast = x->alt_broadcast_ip != 0;
    return target;
}

// With the lock held: 2500 to 3000 ms, a different spread for every box.
double nextInterval(t_artnet_nodes *x) {
    x->pollSeed = x->pollSeed * 1664525u + 1013904223u;
    const unsigned span = static_cast<unsigned>(ARTNET_NODES_POLL_MAX_MS - ARTNET_NODES_POLL_MIN_MS);
    return ARTNET_NODES_POLL_MIN_MS + static_cast<double>((x->pollSeed >> 8) % (span + 1));
}

void artnet_nodes_bang(t_artnet_nodes *x) {
    zelartnet_nodes::PollTarget target;
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        if (x->closing) return;
        target = targetOf(x);
    }
    // A bang during a gathering starts it over.
    x->store->startGathering();
    x->link->poll(target);
    std::lock_guard<std::mutex> guard(x->mutex);
    clock_fdelay(x->gatherClock, static_cast<double>(x->timeout));
}

void artnet_nodes_assist(t_artnet_nodes *, void *, long m, long, char *s) {
    // 1 is the inlet, 2 the outlet; the host's buffer holds 512 bytes.
    const char *text = m == 2 ? "node <ip> <short name> <long name> <port-address> ..., done <count>, "
                                "add ..., remove <ip>"
                              : "bang: poll the network, attributes";
    std::snprintf(s, 512, "%s", text);
}

}  // namespace

void artnet_nodes_gather_end(t_artnet_nodes *x) {
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        if (x->closing) return;
    }
    x->store->finishGathering();
    qelem_set(x->outputQelem);
}

void artnet_nodes_poll_tick(t_artnet_nodes *x) {
    zelartnet_nodes::PollTarget target;
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        if (x->closing || !x->auto_poll) return;
        target = targetOf(x);
    }
    // What answered the poll before this one counts up to here. Re-armed, and
    // the changes on their way out, before the poll: a poll that throws then
    // neither stops the polling nor loses the changes.
    x->store->closeInterval();
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        if (!x->closing && x->auto_poll) clock_fdelay(x->pollClock, nextInterval(x));
    }
    qelem_set(x->outputQelem);
    x->link->poll(target);
}

void artnet_nodes_deliver(t_artnet_nodes *x) {
    // Never nested: a patch that runs the main thread's queue from inside an
    // outlet call gets the rest with the next run.
    if (x->delivering) {
        qelem_set(x->outputQelem);
        return;
    }
    x->delivering = true;
    std::vector<Line> lines;
    lines.reserve(ARTNET_NODES_LINES_PER_DELIVERY);
    const bool more = x->store->take(lines, ARTNET_NODES_LINES_PER_DELIVERY);
    if (x->store->takeFullNotice()) {
        object_warn(&x->header, "more than %ld nodes answered: the others are not listed",
                    static_cast<long>(zelartnet_nodes::maxNodes));
    }
    for (const Line &line : lines) putOut(x, line);
    x->delivering = false;
    if (more) qelem_set(x->outputQelem);
}

void artnet_nodes_set_auto(t_artnet_nodes *x, bool on) {
    zelartnet_nodes::PollTarget target;
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        x->auto_poll = on ? 1 : 0;
        clock_unset(x->pollClock);
        if (!on || x->closing) {
            x->store->setTracking(false);
            return;
        }
        target = targetOf(x);
        x->store->setTracking(true);
        // Armed before the first poll, so that a poll that throws does not
        // stop the ones after it.
        clock_fdelay(x->pollClock, nextInterval(x));
    }
    x->link->poll(target);
}

void artnet_nodes_register_messages(t_class *c) {
    class_addmethod(c, zelexternals::asMethod<artnet_nodes_assist>(), "assist", A_CANT, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_nodes_bang>(), "bang", 0);
}
