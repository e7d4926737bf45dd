// Messages, clocks and the queue element of a zel.artnet.nodes box: `bang` polls
// and gathers the replies for `timeout` ms, `auto` polls every 2.5 to 3 s and
// reports the nodes that appear and vanish; the queue element puts out what
// the clocks found.
//
// Nothing here holds the box's lock while it calls the outlet: whatever is
// connected may send straight back into this box, from inside the outlet call.

#include "artnet_nodes.h"
#include "destination_settings.h"
#include "outlet_atoms.h"

#include "node_store.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using zelartnet_nodes::Line;
using zelartnet_nodes::Node;

using zelexternals::addressSymbol;

// "<ip> <short name> <long name> <port-address> ...": each name one symbol,
// spaces and all.
std::vector<t_atom> describe(const Node &node) {
    std::vector<t_atom> args(3 + node.portAddresses.size());
    atom_setsym(&args[0], addressSymbol(node.address));
    atom_setsym(&args[1], gensym(node.shortName.c_str()));
    atom_setsym(&args[2], gensym(node.longName.c_str()));
    zelexternals::setLongs(&args[3], node.portAddresses.data(), node.portAddresses.size());
    return args;
}

void putOut(t_artnet_nodes *x, const Line &line) {
    switch (line.kind) {
    case Line::Kind::node:
        zelexternals::putAnything(x->outlet, "node", describe(line.node));
        break;
    case Line::Kind::add:
        zelexternals::putAnything(x->outlet, "add", describe(line.node));
        break;
    case Line::Kind::remove: {
        t_atom ip;
        atom_setsym(&ip, addressSymbol(line.node.address));
        zelexternals::putAnything(x->outlet, "remove", &ip, 1);
        break;
    }
    case Line::Kind::done: {
        t_atom count;
        atom_setlong(&count, static_cast<t_atom_long>(line.count));
        zelexternals::putAnything(x->outlet, "done", &count, 1);
        break;
    }
    }
}

void poll(t_artnet_nodes *x, const zelartnet::Destination &to) {
    x->link->sendArtPoll(to);
}

// With the lock held: 2500 to 3000 ms, a different spread for every box.
double nextInterval(t_artnet_nodes *x) {
    x->pollSeed = x->pollSeed * 1664525u + 1013904223u;
    const unsigned span = static_cast<unsigned>(ARTNET_NODES_POLL_MAX_MS - ARTNET_NODES_POLL_MIN_MS);
    return ARTNET_NODES_POLL_MIN_MS + static_cast<double>((x->pollSeed >> 8) % (span + 1));
}

void artnet_nodes_bang(t_artnet_nodes *x) {
    zelartnet::Destination target;
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        if (x->closing) return;
        target = zelexternals::destinationOf(x);
    }
    // A bang during a gathering starts it over.
    x->store->startGathering();
    poll(x, target);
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
    x->delivery.ask();
}

void artnet_nodes_poll_tick(t_artnet_nodes *x) {
    zelartnet::Destination target;
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        if (x->closing || !x->auto_poll) return;
        target = zelexternals::destinationOf(x);
    }
    // What answered the poll before this one counts up to here. Re-armed, and
    // the changes on their way out, before the poll: a poll that throws then
    // neither stops the polling nor loses the changes.
    x->store->closeInterval();
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        if (!x->closing && x->auto_poll) clock_fdelay(x->pollClock, nextInterval(x));
    }
    x->delivery.ask();
    poll(x, target);
}

void artnet_nodes_deliver(t_artnet_nodes *x) {
    x->delivery.run([x] {
        std::vector<Line> lines;
        lines.reserve(ARTNET_NODES_LINES_PER_DELIVERY);
        if (x->store->take(lines, ARTNET_NODES_LINES_PER_DELIVERY)) x->delivery.ask();
        if (x->store->takeFullNotice()) {
            object_warn(&x->header, "more than %ld nodes answered: the others are not listed",
                        static_cast<long>(zelartnet_nodes::maxNodes));
        }
        for (const Line &line : lines) putOut(x, line);
    });
}

void artnet_nodes_refusals(t_artnet_nodes *x) {
    if (x->link) x->refusals.report(&x->header, *x->link);
}

void artnet_nodes_set_auto(t_artnet_nodes *x, bool on) {
    zelartnet::Destination target;
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        x->auto_poll = on ? 1 : 0;
        clock_unset(x->pollClock);
        if (!on || x->closing) {
            x->store->setTracking(false);
            return;
        }
        target = zelexternals::destinationOf(x);
        x->store->setTracking(true);
        // Armed before the first poll, so that a poll that throws does not
        // stop the ones after it.
        clock_fdelay(x->pollClock, nextInterval(x));
    }
    poll(x, target);
}

void artnet_nodes_register_messages(t_class *c) {
    class_addmethod(c, zelexternals::asMethod<artnet_nodes_assist>(), "assist", A_CANT, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_nodes_bang>(), "bang", 0);
}
