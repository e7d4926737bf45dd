// The engine answering ArtPoll on the loopback: what a poller at 127.0.0.2
// receives, read back by our decoder field by field; no answer to the engine's
// own polls; a flood of polls, which gets a bounded number of replies while
// the boxes' output goes on unharmed, and never more than the limit in a
// second as the pollers receive them; and a controller polling at an ordinary
// rate, answered at every poll during a flood from thousands of addresses, also
// when they too poll at an ordinary rate.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/wire/packet_art_poll.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/parse_packet.h"
#include "artnet/engine/poll_responder.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/spoofed_senders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

namespace {

using namespace zelartnet::testkit;
using zelartnet::PacketArtPollReply;

struct Received {
    Bytes bytes;
    std::string sender;
    std::uint16_t port = 0;
    std::chrono::nanoseconds stamp{};  // when the kernel took it in, on the system clock
};

// A peer at address:6454 that polls and records what comes back, with senders.
class Peer {
public:
    explicit Peer(const char* address) {
        socket_.reuseAddress();
        const timeval tick{0, 20000};
        setOption(socket_.fd(), SOL_SOCKET, SO_RCVTIMEO, tick);
        setOption(socket_.fd(), SOL_SOCKET, SO_TIMESTAMPNS, 1);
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
            iovec vector{buffer, sizeof buffer};
            union {
                cmsghdr header;
                unsigned char bytes[CMSG_SPACE(sizeof(timespec))];
            } control{};
            msghdr message{};
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &vector;
            message.msg_iovlen = 1;
            message.msg_control = control.bytes;
            message.msg_controllen = sizeof control.bytes;
            const ssize_t n = ::recvmsg(socket_.fd(), &message, 0);
            if (n < 0) continue;
            timespec stamp{};
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                }
            }
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(
                {Bytes(buffer, buffer + n), text, ntohs(from.sin_port),
                 std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)});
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
    controller->channelCount = 1024;
    const Bytes values = pattern(1024);
    controller->send(values.data(), values.size());                      // Port-Addresses 0x345 and 0x346
    auto listener = std::make_shared<RecordingListener>(0, 1, 0, 1024);  // 16 and 17
    core->addInputListener(listener);
    // A sender whose unchecked fields reach past every Port-Address (Net 2^24
    // puts its start at 2^32) counts, but announces no port.
    auto nowhere = core->createController();
    nowhere->startNet = 1 << 24;
    nowhere->channelCount = 1024;
    nowhere->announceSettings();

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

    const std::regex report(R"(#0001 \[\d{4}\] 2 senders, 1 receiver)");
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

// Thirty pollers: all at once, then each every 0.3 s for three seconds, 300
// polls, ten times what may be answered. The replies as the pollers' kernels
// stamp them: never more than ten in a second. The responder spaces its answers
// exactly (see poll_reply_test); the way from it to the socket, through the
// core and I/O threads, may hold one reply back against the tenth after it, by
// a little on an idle machine, by more on a loaded one, and a quarter of a
// second of that is allowed here.
TEST(PollAnswer, TheRepliesOfABurstAndAStreamOfPollsNeverExceedTheLimitInASecond) {
    auto core = zelartnet::ArtNetCore::instance();
    auto controller = core->createController();
    std::vector<std::unique_ptr<Peer>> peers;
    for (int host = 10; host < 40; ++host) {
        peers.push_back(std::make_unique<Peer>(("127.0.0." + std::to_string(host)).c_str()));
    }
    constexpr int rounds = 10;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        std::this_thread::sleep_until(start + round * 300ms);
        for (auto& peer : peers) peer->poll();
    }
    const auto pollsIn = [&] { return core->udpService().statistics().delivered; };
    ASSERT_TRUE(eventually([&] { return pollsIn() == peers.size() * rounds; }, 10s));
    ASSERT_TRUE(
        eventually([&] { return core->settledPollCount() + core->absorbedPollCount() == pollsIn(); }, 10s));
    const std::uint64_t answered = core->settledPollCount();
    // One reply per answer: nothing to announce fills more than one.
    ASSERT_TRUE(eventually([&] {
        std::size_t n = 0;
        for (auto& peer : peers) n += peer->waitFor(0).size();
        return n >= answered;
    }));
    std::vector<std::chrono::nanoseconds> stamps;
    for (auto& peer : peers) {
        for (const Received& r : peer->waitFor(0)) stamps.push_back(r.stamp);
    }
    ASSERT_EQ(stamps.size(), answered);
    std::sort(stamps.begin(), stamps.end());
    constexpr std::size_t limit = zelartnet::PollResponder::pollsPerSecond;
    std::chrono::nanoseconds tightest = std::chrono::nanoseconds::max();
    for (std::size_t i = 0; i + limit < stamps.size(); ++i) {
        tightest = std::min(tightest, stamps[i + limit] - stamps[i]);
    }
    std::printf(
        "%llu polls, %llu answered over %.2f s; the shortest time from a reply to the %zuth after it %.1f "
        "ms\n",
        static_cast<unsigned long long>(pollsIn()), static_cast<unsigned long long>(answered),
        std::chrono::duration<double>(stamps.back() - stamps.front()).count(), limit,
        std::chrono::duration<double, std::milli>(tightest).count());
    // The limit was reached, more than twice over.
    ASSERT_GE(answered, 2 * limit + 1);
    EXPECT_GE(tightest.count(), std::chrono::nanoseconds(1s - 250ms).count());
}

// Sends ArtPoll from any of the loopback's addresses through one socket: the
// source address of each datagram is chosen with IP_PKTINFO, so that thousands
// of senders need no socket each.
class PollFlood {
public:
    PollFlood() {
        zelartnet::PacketArtPoll poll;
        std::uint8_t* cursor = bytes_;
        poll.write(cursor);
        length_ = static_cast<std::size_t>(cursor - bytes_);
        socket_.bind("0.0.0.0", 50000);
    }
    void pollFrom(std::uint32_t source) {
        if (sendFrom(socket_.fd(), source, bytes_, length_) == static_cast<ssize_t>(length_)) ++sent_;
    }
    std::uint64_t sent() const { return sent_.load(); }

    // On a thread of its own: `perMillisecond` polls a millisecond from
    // `addresses` addresses in turn, 127.1.0.0 on, until stopped or `most` have gone.
    void start(std::uint32_t addresses, int perMillisecond, std::uint64_t most) {
        thread_ = std::thread([this, addresses, perMillisecond, most] {
            auto tick = std::chrono::steady_clock::now();
            std::uint32_t n = 0;
            while (!stop_ && sent() < most) {
                for (int i = 0; i < perMillisecond; ++i)
                    pollFrom(spoofedAddress(static_cast<int>(n++ % addresses)));
                tick += 1ms;
                std::this_thread::sleep_until(tick);
            }
        });
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    ~PollFlood() { stop(); }

private:
    RawSocket socket_;
    std::uint8_t bytes_[zelartnet::maxPacketSize];
    std::size_t length_ = 0;
    std::atomic<std::uint64_t> sent_{0};  // read by the test while the flood runs
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(PollAnswer, AControllerPollingEveryTwoAndAHalfSecondsIsAnsweredThroughAFlood) {
    auto core = zelartnet::ArtNetCore::instance();
    auto controller = core->createController();
    Peer peer("127.0.0.2");

    // 10,000 polls a second from 5000 addresses, 127.1.0.0 on, for as long as
    // the controller polls, and never more than 150,000 of them.
    constexpr std::uint32_t addresses = 5000;
    constexpr int pollsPerMillisecond = 10;
    constexpr std::uint64_t mostPolls = 150000;
    PollFlood flood;
    const auto start = std::chrono::steady_clock::now();
    flood.start(addresses, pollsPerMillisecond, mostPolls);
    // The flood under way: every address of it has polled before.
    ASSERT_TRUE(eventually([&] { return flood.sent() >= 2 * addresses; }, 10s));
    const std::uint64_t absorbedBefore = core->absorbedPollCount();

    constexpr int polls = 4;
    int answered = 0;
    for (int i = 0; i < polls; ++i) {
        const auto polledAt = std::chrono::steady_clock::now();
        peer.poll();
        // Art-Net's wait for a reply.
        if (peer.waitFor(static_cast<std::size_t>(i) + 1, 3s).size() > static_cast<std::size_t>(i)) {
            ++answered;
        }
        std::this_thread::sleep_until(polledAt + 2500ms);
    }
    flood.stop();
    const std::uint64_t absorbed = core->absorbedPollCount() - absorbedBefore;
    std::printf("%llu polls flooded, %llu absorbed meanwhile, %llu answered in all\n",
                static_cast<unsigned long long>(flood.sent()), static_cast<unsigned long long>(absorbed),
                static_cast<unsigned long long>(core->settledPollCount()));
    EXPECT_EQ(answered, polls);
    // The flood was one, nearly all of it absorbed, and the limit held.
    EXPECT_GT(absorbed, flood.sent() / 2);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(core->settledPollCount(),
              static_cast<std::uint64_t>(zelartnet::PollResponder::pollsPerSecond * (1 + seconds)));
}

// A lighting tool answered before a flood begins, and 25,000 spoofed addresses
// that each poll every 2.5 s, as the tool does: 10,000 polls a second. Every
// poll of the tool is answered within Art-Net's three seconds.
TEST(PollAnswer, AControllerAnsweredBeforeAFloodOfOrdinaryPollersIsAnsweredThroughIt) {
    auto core = zelartnet::ArtNetCore::instance();
    auto controller = core->createController();
    Peer peer("127.0.0.2");
    peer.poll();
    ASSERT_EQ(peer.waitFor(1, 3s).size(), 1u);

    constexpr std::uint32_t addresses = 25000;
    constexpr int pollsPerMillisecond = 10;
    constexpr std::uint64_t mostPolls = 250000;
    PollFlood flood;
    const auto start = std::chrono::steady_clock::now();
    flood.start(addresses, pollsPerMillisecond, mostPolls);
    // Every address of the flood has polled twice: an ordinary poller too, and
    // some of them answered.
    ASSERT_TRUE(eventually([&] { return flood.sent() >= 2 * addresses; }, 20s));

    constexpr int polls = 4;
    int answered = 0;
    for (int i = 0; i < polls; ++i) {
        const auto polledAt = std::chrono::steady_clock::now();
        peer.poll();
        if (peer.waitFor(static_cast<std::size_t>(i) + 2, 3s).size() > static_cast<std::size_t>(i) + 1) {
            ++answered;
        }
        std::this_thread::sleep_until(polledAt + 2500ms);
    }
    flood.stop();
    std::printf("%llu polls flooded from %u addresses, %llu absorbed, %llu answered in all\n",
                static_cast<unsigned long long>(flood.sent()), addresses,
                static_cast<unsigned long long>(core->absorbedPollCount()),
                static_cast<unsigned long long>(core->settledPollCount()));
    EXPECT_EQ(answered, polls);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(core->settledPollCount(),
              static_cast<std::uint64_t>(zelartnet::PollResponder::pollsPerSecond * (1 + seconds)));
}

}  // namespace
