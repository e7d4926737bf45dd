// Nodes played by test sockets: each answers ArtPoll with the ArtPollReply
// packets a node of the given names and Port-Addresses sends. Used by the tests
// of zel.artnet.nodes and by the package's example patches.
#pragma once

#include "artnet/testing/engine_test_support.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/port_address.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zelartnet::testkit {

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
            // Throws for a value that is no Port-Address.
            std::vector<zelartnet::PortAddress> p;
            for (unsigned value : ports[b]) p.push_back(zelartnet::PortAddress::fromValue(value).value());
            if (!p.empty()) {
                r.netSwitch = p[0].net();
                r.subSwitch = p[0].subnet();
            }
            r.numPortsLo = static_cast<std::uint8_t>(p.size());
            for (std::size_t i = 0; i < p.size(); ++i) {
                r.portTypes[i] = 0x80;
                r.swOut[i] = p[i].universe();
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
            // Who answers this poll is settled before its first reply leaves: a
            // test that changes it once a reply has arrived changes the next
            // poll's answers, never the rest of this one's.
            std::vector<bool> answering;
            for (const auto &m : members_) answering.push_back(m->answering);
            for (std::size_t i = 0; i < members_.size(); ++i) {
                if (!answering[i]) continue;
                const auto &m = members_[i];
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

}  // namespace zelartnet::testkit
