// The receive loop of the transport and its send queue, on loopback.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/art_net_udp_service.h"
#include "artnet/engine/controller.h"
#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/packet_art_poll.h"
#include "artnet/wire/packet_art_timecode.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/sent_capture.h"

#include <gtest/gtest.h>

#include <netinet/ip.h>
#include <netinet/udp.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

namespace {

using namespace zelartnet::testkit;
using boost::asio::ip::make_address_v4;
using boost::asio::ip::udp;
using zelartnet::ArtNetUdpService;
using zelartnet::Packet;
using zelartnet::PacketArtOutput;

// A service whose handler records every ArtDmx it is given.
class Receiving : public ::testing::Test {
protected:
    Receiving()
        : service([this](Packet& packet) {
              std::lock_guard<std::mutex> lock(mutex);
              kinds.push_back(packet.opCode);
              if (auto* dmx = dynamic_cast<PacketArtOutput*>(&packet)) {
                  ports.push_back(dmx->portAddress());
              }
              arrived.notify_all();
          }) {}

    std::vector<unsigned> waitForPorts(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        arrived.wait_for(lock, 5s, [&] { return ports.size() >= count; });
        return ports;
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::int32_t> kinds;
    std::vector<unsigned> ports;
    ArtNetUdpService service;
    RawSocket peer;
};

TEST_F(Receiving, OversizedDatagramIsParsedFromItsFirstBytesAndTheLoopGoesOn) {
    Bytes big = encodeDmx(7, pattern(512));
    big.resize(1500, 0xEE);  // padding past the receive buffer
    peer.sendTo(big, "127.0.0.1");
    peer.sendTo(encodeDmx(8, pattern(3)), "127.0.0.1");
    EXPECT_EQ(waitForPorts(2), (std::vector<unsigned>{7, 8}));
    EXPECT_EQ(service.statistics().received, 2u);
}

TEST_F(Receiving, UndecodableDatagramsAreDroppedAndTheNextOneArrives) {
    Bytes badId = encodeDmx(1, pattern(10));
    badId[7] = 'x';
    Bytes unsupported = encodeDmx(1, pattern(10));
    unsupported[9] = 0x60;  // OpCode 0x6000, ArtAddress
    Bytes swappedOpCode = encodeDmx(1, pattern(10));
    swappedOpCode[8] = 0x50;
    swappedOpCode[9] = 0x00;
    Bytes badVersion = encodeDmx(1, pattern(10));
    badVersion[11] = 13;  // below 14; later versions are taken
    Bytes shortOfItsLength = encodeDmx(1, pattern(10));
    shortOfItsLength.resize(20);
    const std::vector<Bytes> junk = {Bytes{},          Bytes{'A', 'r', 't'}, badId,
                                     unsupported,      swappedOpCode,        badVersion,
                                     shortOfItsLength, pattern(700)};
    unsigned port = 100;
    for (const Bytes& j : junk) {
        peer.sendTo(j, "127.0.0.1");
        peer.sendTo(encodeDmx(port++, pattern(1)), "127.0.0.1");
    }
    std::vector<unsigned> expected;
    for (unsigned p = 100; p < port; ++p) expected.push_back(p);
    EXPECT_EQ(waitForPorts(expected.size()), expected);
    EXPECT_TRUE(eventually([&] { return service.statistics().received == 2 * junk.size(); }));
    EXPECT_EQ(service.statistics().delivered, junk.size());
}

// Linux reports ICMP errors for an unconnected socket only with IP_RECVERR;
// with it set, a datagram of ours to a port where nothing listens makes the
// pending receive fail, as Windows does by default. The loop must survive it.
TEST_F(Receiving, ReceiveErrorLeftByOurOwnUnreachableDatagramDoesNotEndTheLoop) {
    const std::vector<int> fds = wildcardArtNetSockets();
    ASSERT_EQ(fds.size(), 1u);
    int on = 1;
    ASSERT_EQ(::setsockopt(fds[0], IPPROTO_IP, IP_RECVERR, &on, sizeof on), 0);

    PacketArtOutput packet;
    packet.setLength(1);
    service.send(packet, udp::endpoint(make_address_v4("127.0.0.1"), 9));  // nothing there
    ASSERT_TRUE(eventually([&] { return service.statistics().receiveErrors >= 1; }))
        << "the unreachable datagram produced no receive error, so the case was not exercised";

    peer.sendTo(encodeDmx(42, pattern(5)), "127.0.0.1");
    EXPECT_EQ(waitForPorts(1), (std::vector<unsigned>{42}));
}

// Whether this kernel can cut one message into datagrams (UDP_SEGMENT).
bool kernelSegmentsUdp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    int value = 0;
    socklen_t length = sizeof value;
    const bool known = ::getsockopt(fd, IPPROTO_UDP, UDP_SEGMENT, &value, &length) == 0;
    ::close(fd);
    return known;
}

// Blocks the I/O thread inside the packet handler.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
};

// A service whose I/O thread is held inside the packet handler until `release`:
// nothing queued reaches the kernel before that, as on a link that does not
// keep up with the senders.
class StalledSender : public ::testing::Test {
protected:
    StalledSender()
        : gate(std::make_shared<Gate>()), service([gate = gate](Packet&) {
              std::unique_lock<std::mutex> lock(gate->mutex);
              gate->entered = true;
              gate->changed.notify_all();
              gate->changed.wait(lock, [&] { return gate->open; });
          }) {}

    void SetUp() override {
        peer.sendTo(encodeDmx(0, pattern(1)), "127.0.0.1");
        std::unique_lock<std::mutex> lock(gate->mutex);
        ASSERT_TRUE(gate->changed.wait_for(lock, 5s, [&] { return gate->entered; }));
    }
    void TearDown() override { release(); }

    void release() {
        {
            std::lock_guard<std::mutex> lock(gate->mutex);
            gate->open = true;
        }
        gate->changed.notify_all();
    }

    // One output: an ArtDmx with Sequence `sequence` for each Port-Address of
    // [first, end), in order; the outcomes counted.
    std::map<ArtNetUdpService::SendOutcome, std::size_t> output(std::uint8_t sequence, unsigned first,
                                                                unsigned end,
                                                                const char* address = "127.0.0.2") {
        std::map<ArtNetUdpService::SendOutcome, std::size_t> outcomes;
        PacketArtOutput packet;
        packet.sequence = sequence;
        packet.setLength(2);
        const udp::endpoint target(make_address_v4(address), 6454);
        for (unsigned a = first; a < end; ++a) {
            packet.net = static_cast<std::uint8_t>(a >> 8);
            packet.subUni = static_cast<std::uint8_t>(a & 0xFF);
            ++outcomes[service.send(packet, target)];
        }
        return outcomes;
    }

    std::shared_ptr<Gate> gate;
    ArtNetUdpService service;
    Capture sink;
    RawSocket peer;
};

using Outcome = ArtNetUdpService::SendOutcome;
using Outcomes = std::map<Outcome, std::size_t>;

struct Expected {
    unsigned first, end;
    int sequence;
};

// Checks that `got` is, in order, the runs of Port-Addresses in `runs`, each
// with its Sequence, and nothing more.
void expectRuns(const std::vector<Bytes>& got, const std::vector<Expected>& runs) {
    std::size_t i = 0;
    for (const Expected& run : runs) {
        for (unsigned a = run.first; a < run.end; ++a, ++i) {
            ASSERT_LT(i, got.size()) << "missing Port-Address " << a;
            const Dmx dmx = decodeDmx(got[i]);
            ASSERT_TRUE(dmx.valid) << "datagram " << i;
            ASSERT_EQ(dmx.portAddress(), a) << "datagram " << i;
            ASSERT_EQ(dmx.sequence, run.sequence) << "Port-Address " << a;
        }
    }
    EXPECT_EQ(got.size(), i);
}

// A burst of outputs that waits behind a stalled thread but stays within the
// calm backlog loses nothing: every datagram of every output, in order.
TEST_F(StalledSender, BurstWithinTheCalmBacklogGoesOutWhole) {
    constexpr unsigned universes = 1000;
    static_assert(4 * universes < ArtNetUdpService::calmBacklog, "the burst must stay calm");
    for (std::uint8_t sequence = 1; sequence <= 4; ++sequence) {
        EXPECT_EQ(output(sequence, 0, universes), (Outcomes{{Outcome::queued, universes}}));
    }
    release();
    expectRuns(sink.waitFor(4 * universes, 20s),
               {{0, universes, 1}, {0, universes, 2}, {0, universes, 3}, {0, universes, 4}});
    EXPECT_EQ(service.statistics().superseded, 0u);
}

// Past the calm backlog, a newer ArtDmx overwrites the waiting one of its
// destination and Port-Address where it stands: the queue keeps its order, new
// Port-Addresses queue at the end, other packet kinds and other destinations
// are never replaced, and however many outputs follow, the queue holds one
// datagram per universe.
TEST_F(StalledSender, NewerOutputsReplaceWaitingDatagramsInPlace) {
    Capture other("127.0.0.3");
    EXPECT_EQ(output(1, 0, 10000), (Outcomes{{Outcome::queued, 10000}}));
    zelartnet::PacketArtTimecode timeCode;
    EXPECT_EQ(service.send(timeCode, udp::endpoint(make_address_v4("127.0.0.2"), 6454)), Outcome::queued);
    EXPECT_EQ(output(2, 5000, 15000), (Outcomes{{Outcome::replaced, 5000}, {Outcome::queued, 5000}}));
    EXPECT_EQ(service.send(timeCode, udp::endpoint(make_address_v4("127.0.0.2"), 6454)), Outcome::queued);
    for (std::uint8_t sequence = 3; sequence <= 20; ++sequence) {
        EXPECT_EQ(output(sequence, 5000, 15000), (Outcomes{{Outcome::replaced, 10000}}));
    }
    EXPECT_EQ(output(21, 0, 100, "127.0.0.3"), (Outcomes{{Outcome::queued, 100}}));
    const ArtNetUdpService::Statistics s = service.statistics();
    EXPECT_EQ(s.sent, 0u);
    EXPECT_EQ(s.superseded, 5000u + 18 * 10000u);
    EXPECT_EQ(s.dropped, 0u);

    release();
    std::vector<Bytes> got = sink.waitFor(15002, 20s);
    ASSERT_EQ(got.size(), 15002u);
    // The time codes kept their places: after the first output and after the
    // part of the second that was new.
    for (std::size_t at : {std::size_t{10000}, std::size_t{15001}}) {
        EXPECT_EQ(got[at][8], 0x00);
        EXPECT_EQ(got[at][9], 0x97) << "datagram " << at << " is not the time code";
    }
    got.erase(got.begin() + 15001);
    got.erase(got.begin() + 10000);
    expectRuns(got, {{0, 5000, 1}, {5000, 10000, 20}, {10000, 15000, 20}});
    expectRuns(other.waitFor(100, 20s), {{0, 100, 21}});
    EXPECT_TRUE(eventually([&] { return service.statistics().sent == 15102u; }, 20s));
    EXPECT_EQ(service.statistics().failed, 0u);
}

// However the queue is mixed, every datagram comes out on its own and byte for
// byte, in order: runs of one destination and size longer than the kernel takes
// in one message, a shorter datagram ending a run, sizes rising and falling,
// other packet kinds in between, two destinations taking turns.
TEST_F(StalledSender, MixedSizesKindsAndDestinationsArriveOneByOneByteForByte) {
    Capture other("127.0.0.3");
    const udp::endpoint to2(make_address_v4("127.0.0.2"), 6454);
    const udp::endpoint to3(make_address_v4("127.0.0.3"), 6454);
    std::vector<Bytes> expected2, expected3;
    unsigned portAddress = 0;
    auto send = [&](const Packet& packet, const udp::endpoint& target) {
        Bytes bytes(zelartnet::maxPacketSize);
        std::uint8_t* cursor = bytes.data();
        packet.write(cursor);
        bytes.resize(static_cast<std::size_t>(cursor - bytes.data()));
        (target == to2 ? expected2 : expected3).push_back(bytes);
        ASSERT_EQ(service.send(packet, target), Outcome::queued);
    };
    auto dmx = [&](std::size_t length, const udp::endpoint& target) {
        PacketArtOutput packet;
        packet.sequence = static_cast<std::uint8_t>(portAddress % 255 + 1);
        packet.net = static_cast<std::uint8_t>(portAddress >> 8);
        packet.subUni = static_cast<std::uint8_t>(portAddress & 0xFF);
        packet.setLength(length);
        const Bytes values = pattern(length, portAddress++);
        std::copy(values.begin(), values.end(), packet.data.begin());
        send(packet, target);
    };
    for (int i = 0; i < 200; ++i) dmx(512, to2);
    dmx(100, to2);
    for (int i = 0; i < 3; ++i) dmx(512, to2);
    for (int i = 0; i < 10; ++i) dmx(512, i % 2 == 0 ? to2 : to3);
    send(zelartnet::PacketArtPoll(), to2);
    for (int i = 0; i < 5; ++i) dmx(2, to2);
    send(zelartnet::PacketArtTimecode(), to2);
    for (int length = 2; length <= 512; length += 30) dmx(static_cast<std::size_t>(length), to3);
    for (int length = 512; length >= 2; length -= 30) dmx(static_cast<std::size_t>(length), to3);
    for (int i = 0; i < 70; ++i) dmx(512, to2);
    release();

    EXPECT_EQ(sink.waitFor(expected2.size(), 20s), expected2);
    EXPECT_EQ(other.waitFor(expected3.size(), 20s), expected3);
    EXPECT_EQ(allSent(sink, service).size(), expected2.size());
    EXPECT_EQ(allSent(other, service).size(), expected3.size());
    const ArtNetUdpService::Statistics s = service.statistics();
    EXPECT_EQ(s.sent, expected2.size() + expected3.size());
    EXPECT_EQ(s.failed, 0u);
    // The runs went as segmented messages wherever the kernel can take them.
    EXPECT_EQ(s.segmented > 0, kernelSegmentsUdp());
}

// Two host threads send through their own Controllers while a third floods the
// engine's socket with junk and stray ArtDmx: every datagram of every output
// arrives, in order per Controller, and the receive loop keeps up its work.
TEST(Concurrency, TwoSendingThreadsWithAFloodOfReceivesLoseNothing) {
    Capture sink;
    auto core = zelartnet::ArtNetCore::instance();
    auto listener = std::make_shared<RecordingListener>(0, 0, 0, 512 * 256);
    core->addInputListener(listener);

    constexpr int outputs = 300;
    constexpr std::size_t universes = 8;
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        RawSocket noise;
        const Bytes junk = pattern(300);
        const Bytes stray = encodeDmx(3, pattern(16));
        while (flooding) {
            for (int i = 0; i < 32; ++i) noise.sendTo(junk, "127.0.0.1");
            noise.sendTo(stray, "127.0.0.1");
        }
    });
    auto sender = [&](int net) {
        auto controller = core->createController();
        controller->unicastAddress = make_address_v4("127.0.0.2");
        controller->startNet = net;
        const Bytes values = pattern(512 * universes, static_cast<unsigned>(net));
        for (int i = 0; i < outputs; ++i) controller->send(values.data(), values.size());
    };
    std::thread a(sender, 1);
    std::thread b(sender, 2);
    a.join();
    b.join();

    const std::size_t expected = 2 * outputs * universes;
    const std::vector<Bytes> got = sink.waitFor(expected, 20s);
    flooding = false;
    flood.join();
    ASSERT_EQ(got.size(), expected);
    std::size_t next[3] = {0, 0, 0};
    for (const Bytes& d : got) {
        const Dmx dmx = decodeDmx(d);
        ASSERT_TRUE(dmx.valid);
        const unsigned net = dmx.net;
        ASSERT_TRUE(net == 1 || net == 2);
        const std::size_t n = next[net]++;
        EXPECT_EQ(dmx.subUni, n % universes);
        EXPECT_EQ(dmx.sequence, n / universes % 255 + 1);
    }
    const ArtNetUdpService::Statistics s = core->udpService().statistics();
    EXPECT_EQ(s.failed, 0u);
    EXPECT_EQ(s.dropped, 0u);
    EXPECT_GT(s.received, 0u);
    EXPECT_FALSE(listener->packets().empty());
    for (const Dmx& dmx : listener->packets()) EXPECT_EQ(dmx.portAddress(), 3u);
}

}  // namespace
