// The engine answering ArtPoll on the loopback: what a poller at 127.0.0.2
// receives, read back by our decoder field by field; no answer to the engine's
// own polls; and a flood of polls, which gets a bounded number of replies while
// the boxes' output goes on unharmed.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/wire/packet_art_poll.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/parse_packet.h"
#include "artnet/engine/poll_responder.h"
#include "artnet/testing/engine_test_support.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using namespace zelartnet::testkit;
using zelartnet::PacketArtPollReply;

struct Received {
    Bytes bytes;
    std::string sender;
    std::uint16_t port = 0;
};

// A peer at address:6454 that polls and records what comes back, with senders.
class Peer {
public:
    explicit Peer(const char* address) {
        socket_.reuseAddress();
        const timeval tick{0, 20000};
        setOption(socket_.fd(), SOL_SOCKET, SO_RCVTIMEO, tick);
        socket_.bind(address, 6454);
        reader_ = std::thread([this] { read(); });
    }
    ~Peer() {
        stop_ = true;
        reader_.join();
    }

    void poll(const char* to = "127.0.0.1") {
        zelartnet::PacketArtPoll poll;
        std::uint8_t buffer[zelartnet::maxPacketSize];
        std::uint8_t* cursor = buffer;
        poll.write(cursor);
        socket_.sendTo(Bytes(buffer, cursor), to);
    }

    std::vector<Received> waitFor(std::size_t count, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
        return received_;
    }

private:
    void read() {
        while (!stop_) {
            std::uint8_t buffer[2048];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(socket_.fd(), buffer, sizeof buffer, 0,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0) continue;
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back({Bytes(buffer, buffer + n), text, ntohs(from.sin_port)});
            arrived_.notify_all();
        }
    }

    RawSocket socket_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Received> received_;
    std::thread reader_;
};

PacketArtPollReply decodeReply(const Bytes& bytes) {
    std::unique_ptr<zelartnet::Packet> packet;
    EXPECT_EQ(zelartnet::parsePacket(bytes.data(), bytes.size(), packet), zelartnet::Ok);
    auto* reply = dynamic_cast<PacketArtPollReply*>(packet.get());
    if (!reply) {
        ADD_FAILURE() << "not an ArtPollReply";
        return PacketArtPollReply();
    }
    return *reply;
}

template <std::size_t N>
std::string text(const std::array<std::uint8_t, N>& field) {
    return std::string(field.begin(), std::find(field.begin(), field.end(), std::uint8_t{0}));
}

std::string thisHost() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

TEST(PollAnswer, APollerGetsOurControllersAsInputsAndOurListenersAsOutputs) {
    auto core = zelartnet::ArtNetCore::instance();
    auto controller = core->createController();
    controller->unicastAddress = boost::asio::ip::make_address_v4("127.0.0.3");
    controller->startNet = 3;
    controller->startSubnet = 4;
    controller->startUniverse = 5;
    const Bytes values = pattern(1024);
    controller->send(values.data(), values.size());                      // Port-Addresses 0x345 and 0x346
    auto listener = std::make_shared<RecordingListener>(0, 1, 0, 1024);  // 16 and 17
    core->addInputListener(listener);

    Peer peer("127.0.0.2");
    peer.poll();
    const std::vector<Received> got = peer.waitFor(2);
    ASSERT_EQ(got.size(), 2u);
    for (const Received& r : got) {
        EXPECT_EQ(r.bytes.size(), PacketArtPollReply::wireSize);
        EXPECT_EQ(r.sender, "127.0.0.1");
        EXPECT_EQ(r.port, 6454);
    }
    PacketArtPollReply first = decodeReply(got[0].bytes), second = decodeReply(got[1].bytes);
    if (first.bindIndex > second.bindIndex) std::swap(first, second);

    const std::regex report(R"(#0001 \[\d{4}\] 1 sender, 1 receiver)");
    for (const PacketArtPollReply* r : {&first, &second}) {
        // The loopback is the interface a poll from 127.0.0.2 comes in on.
        EXPECT_EQ(r->ipAddress, (std::array<std::uint8_t, 4>{127, 0, 0, 1}));
        EXPECT_EQ(r->port, 6454);
        EXPECT_EQ(r->style, 0x01);
        EXPECT_EQ(text(r->shortName), "zel.artnet");
        EXPECT_EQ(text(r->longName), "zel.artnet on " + thisHost());
        EXPECT_TRUE(std::regex_match(text(r->nodeReport), report)) << text(r->nodeReport);
        EXPECT_EQ(r->status2 & 0x08, 0x08);
        EXPECT_EQ(r->bindIp, r->ipAddress);
    }
    EXPECT_EQ(first.bindIndex, 1);
    EXPECT_EQ(second.bindIndex, 2);
    // Net 0 / Sub-Net 1 first: the listener's window as two output ports.
    EXPECT_EQ(first.netSwitch, 0);
    EXPECT_EQ(first.subSwitch, 1);
    EXPECT_EQ(first.numPortsLo, 2);
    EXPECT_EQ(first.portTypes, (std::array<std::int32_t, 4>{0x80, 0x80, 0, 0}));
    EXPECT_EQ(first.swOut, (std::array<std::uint8_t, 4>{0, 1, 0, 0}));
    // Then the controller's two universes as input ports.
    EXPECT_EQ(second.netSwitch, 3);
    EXPECT_EQ(second.subSwitch, 4);
    EXPECT_EQ(second.numPortsLo, 2);
    EXPECT_EQ(second.portTypes, (std::array<std::int32_t, 4>{0x40, 0x40, 0, 0}));
    EXPECT_EQ(second.swIn, (std::array<std::uint8_t, 4>{5, 6, 0, 0}));
}

TEST(PollAnswer, TheEnginesOwnPollsAreNotAnswered) {
    auto core = zelartnet::ArtNetCore::instance();
    auto controller = core->createController();
    zelartnet::PacketArtPoll poll;
    const std::uint64_t queuedBefore = core->udpService().statistics().queued;
    core->udpService().send(poll, {boost::asio::ip::make_address_v4("127.0.0.1"), 6454});
    ASSERT_TRUE(eventually([&] { return core->settledPollCount() == 1; }));
    // The poll itself and nothing after it.
    EXPECT_EQ(core->udpService().statistics().queued, queuedBefore + 1);

    // Someone else's poll from the same machine is answered.
    Peer peer("127.0.0.2");
    peer.poll();
    ASSERT_TRUE(eventually([&] { return core->settledPollCount() == 2; }));
    EXPECT_EQ(core->udpService().statistics().queued, queuedBefore + 2);
    EXPECT_EQ(peer.waitFor(1).size(), 1u);
}

TEST(PollAnswer, AFloodOfPollsGetsBoundedRepliesAndTheOutputGoesOnUnharmed) {
    auto core = zelartnet::ArtNetCore::instance();
    auto controller = core->createController();
    controller->unicastAddress = boost::asio::ip::make_address_v4("127.0.0.3");
    Capture output("127.0.0.3");
    // Several pollers, so that the limit per second is what holds them back, not
    // only the one answer per waiting sender.
    std::vector<std::unique_ptr<Peer>> peers;
    for (int host = 10; host < 40; ++host) {
        peers.push_back(std::make_unique<Peer>(("127.0.0." + std::to_string(host)).c_str()));
    }

    constexpr int polls = 4000;
    constexpr int frames = 100;
    const Bytes values = pattern(4 * 512);
    const auto start = std::chrono::steady_clock::now();
    // Polls and outputs spread over about a fifth of a second, so that the
    // engine takes them in over time, as from a network, rather than as one
    // burst that any limit would pass.
    std::thread flood([&] {
        for (int i = 0; i < polls; ++i) {
            peers[static_cast<std::size_t>(i) % peers.size()]->poll();
            if (i % 40 == 0) std::this_thread::sleep_for(1ms);
        }
    });
    for (int f = 0; f < frames; ++f) {
        controller->send(values.data(), values.size());
        std::this_thread::sleep_for(2ms);
    }
    flood.join();
    // Every poll the engine took in is either answered or absorbed.
    const auto pollsIn = [&] { return core->udpService().statistics().delivered; };
    ASSERT_TRUE(
        eventually([&] { return core->settledPollCount() + core->absorbedPollCount() == pollsIn(); }, 10s));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::uint64_t answered = core->settledPollCount();
    std::printf("%llu polls taken in, %llu answered, %llu absorbed in %.2f s\n",
                static_cast<unsigned long long>(pollsIn()), static_cast<unsigned long long>(answered),
                static_cast<unsigned long long>(core->absorbedPollCount()), seconds);
    EXPECT_GT(pollsIn(), 1000u) << "the flood did not reach the engine";
    // A full bucket, then its refill.
    EXPECT_LE(answered, static_cast<std::uint64_t>(zelartnet::PollResponder::pollsPerSecond * (1 + seconds)));
    EXPECT_GE(answered, 1u);
    // One reply per answer: four universes fit one ArtPollReply.
    const auto replies = [&] {
        std::size_t n = 0;
        for (auto& peer : peers) n += peer->waitFor(0).size();
        return n;
    };
    EXPECT_TRUE(eventually([&] { return replies() >= answered; }));
    EXPECT_EQ(replies(), answered);

    const std::vector<Bytes> out = output.waitFor(frames * 4);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(frames * 4));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Dmx dmx = decodeDmx(out[i]);
        ASSERT_TRUE(dmx.valid);
        EXPECT_EQ(dmx.portAddress(), i % 4);
        EXPECT_EQ(dmx.sequence, i / 4 % 255 + 1);
        EXPECT_TRUE(std::equal(dmx.data.begin(), dmx.data.end(), values.begin() + (i % 4) * 512));
    }
}

}  // namespace
