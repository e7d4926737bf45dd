// Shared pieces of the zel.artnet.nodes tests: the built externals loaded into
// the stand-in host, nodes played by test sockets that answer ArtPoll, and the
// box's output as text. Every test binds UDP 6454 through the engine: run them
// through scripts/in-netns.sh.
#pragma once

#include <maxhost/host.h>
#include <maxhost/testing.h>

#include "artnet/engine/art_net_core.h"
#include "artnet/engine/input_listener.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/testing/engine_test_support.h"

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

// What a node says about itself: one reply per entry of `ports` (BindIndex 1,
// 2, ...), each with up to four output ports under one Net and Sub-Net, and
// NumPorts their number; `adjust`, when set, reshapes each reply before it is
// encoded, as nodes that fill the port fields otherwise do.
struct NodeReplies {
    std::array<std::uint8_t, 4> ip{};
    std::string shortName;
    std::string longName;
    std::vector<std::vector<unsigned>> ports;  // Port-Addresses per reply
    std::function<void(zelartnet::PacketArtPollReply &)> adjust = nullptr;

    std::vector<Bytes> encode() const {
        std::vector<Bytes> out;
        for (std::size_t b = 0; b < ports.size(); ++b) {
            zelartnet::PacketArtPollReply r;
            r.ipAddress = ip;
            std::memcpy(r.shortName.data(), shortName.data(), std::min<std::size_t>(shortName.size(), 17));
            std::memcpy(r.longName.data(), longName.data(), std::min<std::size_t>(longName.size(), 63));
            const std::vector<unsigned> &p = ports[b];
            if (!p.empty()) {
                r.netSwitch = static_cast<std::uint8_t>(p[0] >> 8);
                r.subSwitch = static_cast<std::uint8_t>(p[0] >> 4 & 0x0F);
            }
            r.numPortsLo = static_cast<std::uint8_t>(p.size());
            for (std::size_t i = 0; i < p.size(); ++i) {
                r.portTypes[i] = 0x80;
                r.swOut[i] = static_cast<std::uint8_t>(p[i] & 0x0F);
            }
            r.style = 0x00;  // StNode
            r.bindIp = ip;
            r.bindIndex = static_cast<std::uint8_t>(b + 1);
            if (adjust) adjust(r);
            std::uint8_t buffer[zelartnet::maxPacketSize];
            std::uint8_t *cursor = buffer;
            r.write(cursor);
            out.emplace_back(buffer, cursor);
        }
        return out;
    }
};

inline bool isArtPoll(const std::uint8_t *d, long n) {
    return n >= 14 && std::memcmp(d, "Art-Net", 8) == 0 && d[8] == 0x00 && d[9] == 0x20;
}

#ifdef __linux__
// Test sockets on 127.0.0.x:6454 that play nodes. The first one listens: for
// every ArtPoll it receives, each node that is `answering` sends its replies to
// where the poll came from, from its own socket.
class FakeNodes {
public:
    struct Member {
        zelartnet::testkit::RawSocket socket;
        NodeReplies replies;
        std::atomic<bool> answering{true};
    };

    explicit FakeNodes(const std::vector<std::pair<const char *, NodeReplies>> &nodes) {
        for (const auto &[address, replies] : nodes) {
            auto m = std::make_unique<Member>();
            m->socket.reuseAddress();
            m->socket.bind(address, 6454);
            m->replies = replies;
            members_.push_back(std::move(m));
        }
        const timeval tick{0, 20000};
        zelartnet::testkit::setOption(members_[0]->socket.fd(), SOL_SOCKET, SO_RCVTIMEO, tick);
        reader_ = std::thread([this] { read(); });
    }
    ~FakeNodes() {
        stop_ = true;
        reader_.join();
    }

    void setAnswering(std::size_t node, bool on) { members_[node]->answering = on; }
    // ArtPolls the first node received so far.
    int polls() const { return polls_.load(); }

private:
    void read() {
        while (!stop_) {
            std::uint8_t buffer[1024];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(members_[0]->socket.fd(), buffer, sizeof buffer, 0,
                                         reinterpret_cast<sockaddr *>(&from), &length);
            if (n < 0 || !isArtPoll(buffer, n)) continue;
            for (auto &m : members_) {
                if (!m->answering) continue;
                for (const Bytes &reply : m->replies.encode()) {
                    ::sendto(m->socket.fd(), reply.data(), reply.size(), 0,
                             reinterpret_cast<sockaddr *>(&from), sizeof from);
                }
            }
            ++polls_;
        }
    }

    std::vector<std::unique_ptr<Member>> members_;
    std::atomic<bool> stop_{false};
    std::atomic<int> polls_{0};
    std::thread reader_;
};
#endif

#ifdef __linux__
// Counts the ArtPollReply packets the engine hands to its listeners. Registered
// after a box's own listener, so once it has seen a reply the box has too: the
// engine serves its listeners in order on one thread. Natively the boxes and
// the test share one engine.
class ReplyCounter : public zelartnet::InputListener {
public:
    std::int32_t channelCount() const override { return 0; }
    std::int32_t universe() const override { return 0; }
    std::int32_t subnet() const override { return 0; }
    std::int32_t net() const override { return 0; }
    void deliver(const zelartnet::PacketArtOutput &) override {}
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

inline std::vector<std::string> errorTexts() {
    return maxhost::testing::consoleErrors();
}

// Every test starts from a host with the externals loaded, no boxes, an empty
// console and virtual time at 0.
class NodesTest : public maxhost::testing::ExternalsTest {
protected:
    maxhost::LoadResult load() override { return loadExternals(); }
};

}  // namespace nodes_test
