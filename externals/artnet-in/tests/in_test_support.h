// Shared pieces of the zel.artnet.in tests: the built external loaded into the
// stand-in host, a test socket that sends ArtDmx to the engine, and readers of
// what the box's outlets put out. Every test binds UDP 6454 through the engine:
// run them through scripts/in-netns.sh.
#pragma once

#include <maxhost/host.h>
#include <maxhost/testing.h>

#include "artnet/testing/engine_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace in_test {

using maxhost::Atoms;
using maxhost::Box;
using maxhost::Host;
using zelartnet::testkit::Bytes;

inline Host &host() {
    return Host::instance();
}

// Loaded once per process; the controller too, for the loopback and for
// comparing error texts.
inline const maxhost::LoadResult &loadExternals() {
    static const maxhost::LoadResult loaded = [] {
        maxhost::LoadResult in = host().load(ZEL_IN_EXTERNAL);
        if (!in.ok) return in;
        return host().load(ZEL_CONTROLLER_EXTERNAL);
    }();
    return loaded;
}

using zelartnet::testkit::underWine;

// A sender of ArtDmx to the engine at 127.0.0.1:6454; bound to `from` (a
// loopback address) when given, so the engine sees it as that sender.
class Sender {
public:
    explicit Sender(const char *from = nullptr) {
        if (from) socket_.bind(from, 0);
    }
    void send(unsigned portAddress, const Bytes &data, std::uint8_t sequence = 0) {
        socket_.sendTo(zelartnet::testkit::encodeDmx(portAddress, data, sequence), "127.0.0.1");
    }
    // An ArtSync as Art-Net 4 gives it (protocol version 14 unless told),
    // written out here byte for byte rather than by the engine's own packet class.
    void sendSync(unsigned version = 14) {
        socket_.sendTo(
            {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x52, static_cast<std::uint8_t>(version >> 8),
             static_cast<std::uint8_t>(version & 0xFF), 0x00, 0x00},
            "127.0.0.1");
    }

private:
    zelartnet::testkit::RawSocket socket_;
};

// One universe as the box put it out: the Port-Address from the middle outlet
// and the list right after it from the left one.
struct Output {
    t_atom_long portAddress = -1;
    std::vector<t_atom_long> values;
};

inline std::vector<Output> outputs(const Box &box) {
    std::vector<Output> out;
    t_atom_long pendingAddress = -1;
    for (const maxhost::OutletEvent &e : box.events()) {
        if (e.outlet == 1 && e.selector == "int" && e.args.size() == 1) {
            pendingAddress = atom_getlong(&e.args[0]);
        } else if (e.outlet == 0) {
            Output o;
            o.portAddress = pendingAddress;  // -1: a list without its address first
            for (const t_atom &a : e.args) o.values.push_back(atom_getlong(&a));
            out.push_back(o);
            pendingAddress = -1;
        }
    }
    return out;
}

inline std::vector<t_atom_long> values(const Bytes &data) {
    return std::vector<t_atom_long>(data.begin(), data.end());
}

// The right outlet's messages as text ("source 127.0.0.1 3"), "stats" left out.
inline std::vector<std::string> infoTexts(const Box &box) {
    std::vector<std::string> out;
    for (const maxhost::OutletEvent &e : box.events()) {
        if (e.outlet == 2 && e.selector != "stats") out.push_back(e.text());
    }
    return out;
}

struct Stats {
    t_atom_long received = -1, delivered = -1, coalesced = -1, outOfOrder = -1, unwanted = -1;
    t_atom_long syncsTaken = -1, syncsIgnored = -1;
};

// Asks the box for its counters ("stats") and reads the answer.
inline Stats stats(Box &box) {
    box.send_text("stats");
    const std::vector<maxhost::OutletEvent> events = box.events();
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->outlet == 2 && it->selector == "stats" && it->args.size() == 7) {
            Stats s;
            s.received = atom_getlong(&it->args[0]);
            s.delivered = atom_getlong(&it->args[1]);
            s.coalesced = atom_getlong(&it->args[2]);
            s.outOfOrder = atom_getlong(&it->args[3]);
            s.unwanted = atom_getlong(&it->args[4]);
            s.syncsTaken = atom_getlong(&it->args[5]);
            s.syncsIgnored = atom_getlong(&it->args[6]);
            return s;
        }
    }
    throw std::runtime_error("no stats answer");
}

// Waits until the box has taken in `count` datagrams, without running any
// main-thread work: what they made due is then pending, not yet put out. A
// datagram the box takes in asks for its delivery before it is counted.
inline void waitReceived(Box &box, t_atom_long count, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (stats(box).received < count) {
        if (std::chrono::steady_clock::now() > end) {
            FAIL() << "the box took in " << stats(box).received << " of " << count << " datagrams";
        }
        host().wait_for_main_work(2);
    }
}

// Waits until the box's ArtSync counters (taken plus ignored) reach `count`,
// without running any main-thread work.
inline void waitSyncs(Box &box, t_atom_long count, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (Stats s = stats(box); s.syncsTaken + s.syncsIgnored < count; s = stats(box)) {
        if (std::chrono::steady_clock::now() > end) {
            FAIL() << "the box took in " << s.syncsTaken + s.syncsIgnored << " of " << count << " ArtSync";
        }
        host().wait_for_main_work(2);
    }
}

// Waits for `count` datagrams, then runs the main thread's queue once: the
// delivery they asked for.
inline void receiveAndDeliver(Box &box, t_atom_long count) {
    waitReceived(box, count);
    host().run_deferred();
}

// The text of every error line on the console, in order.
constexpr auto errorTexts = &maxhost::testing::consoleErrors;

// Every test starts from a host with the externals loaded, no boxes, an empty
// console and virtual time at 0.
class InTest : public maxhost::testing::ExternalsTest {
protected:
    maxhost::LoadResult load() override { return loadExternals(); }
};

}  // namespace in_test
