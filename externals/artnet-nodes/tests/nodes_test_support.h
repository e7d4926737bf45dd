// Shared pieces of the zel.artnet.nodes tests: the built externals loaded into
// the stand-in host, nodes played by test sockets that answer ArtPoll, and the
// box's output as text. Every test binds UDP 6454 through the engine: run them
// through scripts/in-netns.sh.
#pragma once

#include <maxhost/host.h>
#include <maxhost/testing.h>

#include "artnet/engine/art_net_core.h"
#include "artnet/engine/input_listener.h"
#include "no_port_listener.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/fake_nodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace nodes_test {

using maxhost::Atoms;
using maxhost::Box;
using maxhost::Host;
using zelartnet::testkit::Bytes;
using zelartnet::testkit::NodeReplies;
#ifdef __linux__
using zelartnet::testkit::FakeNodes;
#endif
using namespace std::chrono_literals;

inline Host &host() {
    return Host::instance();
}

inline const maxhost::LoadResult &loadExternals() {
    static const maxhost::LoadResult loaded = [] {
        // The input and controller boxes too: the box lists what they announce.
        maxhost::LoadResult r = host().load(ZEL_IN_EXTERNAL);
        if (r.ok) r = host().load(ZEL_CONTROLLER_EXTERNAL);
        if (r.ok) r = host().load(ZEL_NODES_EXTERNAL);
        return r;
    }();
    return loaded;
}

#ifdef __linux__
// Counts the ArtPollReply packets the engine hands to its listeners. Registered
// after a box's own listener, so once it has seen a reply the box has too: the
// engine serves its listeners in order on one thread. Natively the boxes and
// the test share one engine.
class ReplyCounter : public zelexternals::NoPortListener {
public:
    void deliverPollReply(const zelartnet::PacketArtPollReply &, const zelartnet::DatagramSource &) override {
        ++count_;
    }
    bool waitFor(int count, std::chrono::milliseconds timeout = 10s) const {
        return zelartnet::testkit::eventually([&] { return count_.load() >= count; }, timeout);
    }
    int count() const { return count_.load(); }

private:
    std::atomic<int> count_{0};
};

// The engine the boxes of this process share, and a counter on it.
struct EngineWatch {
    std::shared_ptr<zelartnet::ArtNetCore> core = zelartnet::ArtNetCore::instance();
    std::shared_ptr<ReplyCounter> replies = std::make_shared<ReplyCounter>();
    EngineWatch() { core->addInputListener(replies); }
    std::uint64_t sent() const { return core->udpService().statistics().queued; }
};
#endif

// The box's messages as text: "node 127.0.0.2 fake \"Fake Node\" 1 2".
inline std::vector<std::string> texts(const Box &box) {
    std::vector<std::string> out;
    for (const maxhost::OutletEvent &e : box.events()) out.push_back(e.text());
    return out;
}

// The text of every error line on the console, in order.
constexpr auto errorTexts = &maxhost::testing::consoleErrors;

// Every test starts from a host with the externals loaded, no boxes, an empty
// console and virtual time at 0.
class NodesTest : public maxhost::testing::ExternalsTest {
protected:
    maxhost::LoadResult load() override { return loadExternals(); }
};

}  // namespace nodes_test
