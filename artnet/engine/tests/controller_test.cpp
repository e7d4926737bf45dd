// What a Controller puts on the wire, captured on 127.0.0.2:6454.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/sent_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace zelartnet::testkit;
using zelartnet::ArtNetCore;
using zelartnet::Controller;

class ControllerOutput : public ::testing::Test {
protected:
    void SetUp() override {
        core = ArtNetCore::instance();
        controller = core->createController();
        controller->unicastAddress = boost::asio::ip::make_address_v4("127.0.0.2");
    }

    std::vector<Dmx> capture(std::size_t expected) {
        std::vector<Dmx> out;
        for (const Bytes& d : sink.waitFor(expected)) out.push_back(decodeDmx(d));
        return out;
    }

    Capture sink;
    std::shared_ptr<ArtNetCore> core;
    std::shared_ptr<Controller> controller;
};

struct CutCase {
    std::size_t channels;
    int net, subnet, universe;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.channels << " channels from " << c.net << "/" << c.subnet << "/" << c.universe;
}

class ControllerCut : public ControllerOutput, public ::testing::WithParamInterface<CutCase> {};

// Every universe: one datagram of 18 + n bytes, consecutive Port-Addresses, the
// caller's bytes in order, one sequence value for the whole output. The last
// universe is cut to the remaining count, and an odd count goes out padded with
// one zero channel, since Art-Net wants an even Length (receivers drop an odd
// one). Universes whose Port-Address would pass 32767 are not sent at all: Net
// has 7 bits, and a Net byte of 128 or more is ignored by receivers.
TEST_P(ControllerCut, OneArtDmxPerAddressableUniverseWithTheRightSlice) {
    const CutCase c = GetParam();
    controller->startNet = c.net;
    controller->startSubnet = c.subnet;
    controller->startUniverse = c.universe;
    const Bytes values = pattern(c.channels);
    const std::size_t universes = (c.channels + 511) / 512;
    const unsigned first = static_cast<unsigned>(c.net * 256 + c.subnet * 16 + c.universe);
    const std::size_t sent = std::min<std::size_t>(universes, 32768 - first);

    const Controller::SendReport report = controller->send(values.data(), values.size());
    EXPECT_EQ(report.universes, universes);
    EXPECT_EQ(report.queued, sent);
    EXPECT_EQ(report.dropped, 0u);
    EXPECT_EQ(report.unaddressable, universes - sent);
    const std::vector<Dmx> got = capture(sent);
    // Nothing more than one datagram per universe.
    ASSERT_EQ(allSent(sink, core->udpService()).size(), sent);
    ASSERT_EQ(got.size(), sent);

    for (std::size_t k = 0; k < sent; ++k) {
        const Dmx& dmx = got[k];
        ASSERT_TRUE(dmx.valid) << "universe " << k;
        const std::size_t n = std::min<std::size_t>(512, c.channels - 512 * k);
        EXPECT_EQ(dmx.portAddress(), first + k) << "universe " << k;
        EXPECT_LE(dmx.portAddress(), 32767u) << "universe " << k;
        EXPECT_EQ(dmx.length, n + n % 2) << "universe " << k;
        EXPECT_EQ(dmx.sequence, 1) << "universe " << k;
        EXPECT_EQ(dmx.physical, 0) << "universe " << k;
        ASSERT_TRUE(std::equal(dmx.data.begin(), dmx.data.begin() + static_cast<long>(n),
                               values.begin() + static_cast<long>(512 * k)))
            << "universe " << k;
        if (n % 2 != 0) {
            EXPECT_EQ(dmx.data.back(), 0) << "padding of universe " << k;
        }
    }
    EXPECT_EQ(controller->sequenceNumber, 2);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ControllerCut,
                         ::testing::Values(CutCase{1, 0, 0, 0}, CutCase{2, 0, 0, 0}, CutCase{3, 0, 0, 0},
                                           CutCase{512, 0, 0, 0}, CutCase{513, 0, 0, 0},
                                           CutCase{600, 0, 0, 0}, CutCase{1023, 0, 0, 0},
                                           CutCase{1024, 0, 0, 0}, CutCase{513 * 3, 3, 2, 1},
                                           // Carry from Universe into Sub-Net and from Sub-Net into Net.
                                           CutCase{1024, 0, 0, 15}, CutCase{1024, 126, 15, 15},
                                           // Up to the last Port-Address and no further.
                                           CutCase{1024, 127, 15, 14}, CutCase{1024, 127, 15, 15},
                                           CutCase{513 * 3, 127, 15, 14},
                                           // The largest box from the largest start: one universe fits.
                                           CutCase{16646144, 127, 15, 15},
                                           // The largest box from 0: every universe fits.
                                           CutCase{16646144, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<CutCase>& p) {
                             return std::to_string(p.param.channels) + "ch_from_" +
                                    std::to_string(p.param.net) + "_" + std::to_string(p.param.subnet) + "_" +
                                    std::to_string(p.param.universe);
                         });

// A blackout output pads like any other: the padding channel is zero too.
TEST_F(ControllerOutput, OddBlackoutOutputIsPaddedToAnEvenLength) {
    const Bytes values(513, 0xAB);
    controller->blackout = true;
    controller->send(values.data(), values.size());
    const std::vector<Dmx> got = capture(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].length, 2u);
    EXPECT_EQ(got[1].data, Bytes(2, 0));
}

TEST_F(ControllerOutput, BlackoutZeroesOnlyTheDataAndLeavesTheCallersValues) {
    const Bytes values(1024, 0xAB);
    const Bytes before = values;
    controller->blackout = true;
    controller->send(values.data(), values.size());
    std::vector<Dmx> got = capture(2);
    ASSERT_EQ(got.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(got[k].length, 512u);
        EXPECT_EQ(got[k].portAddress(), k);
        EXPECT_EQ(got[k].sequence, 1);
        EXPECT_EQ(got[k].data, Bytes(512, 0));
    }
    EXPECT_EQ(values, before);

    controller->blackout = false;
    controller->send(values.data(), values.size());
    got = capture(4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2].data, Bytes(512, 0xAB));
    EXPECT_EQ(got[3].data, Bytes(512, 0xAB));
    EXPECT_EQ(got[3].sequence, 2);
}

// 1, 2, ..., 255, 1: advanced once per output, never per packet, never 0.
TEST_F(ControllerOutput, SequenceAdvancesOncePerOutputAndSkipsZero) {
    const Bytes values = pattern(1024);
    constexpr int outputs = 256;
    for (int i = 0; i < outputs; ++i) controller->send(values.data(), values.size());
    const std::vector<Dmx> got = capture(2 * outputs);
    ASSERT_EQ(got.size(), 2u * outputs);
    for (int i = 0; i < outputs; ++i) {
        const int expected = i % 255 + 1;
        EXPECT_EQ(got[2 * i].sequence, expected) << "output " << i;
        EXPECT_EQ(got[2 * i + 1].sequence, expected) << "output " << i;
    }
    EXPECT_EQ(controller->sequenceNumber, 2);  // 256 outputs: one full cycle plus one
}

TEST_F(ControllerOutput, EmptyOutputSendsNothingButAdvancesTheSequence) {
    const Bytes values = pattern(512);
    controller->send(values.data(), 0);
    EXPECT_EQ(controller->sequenceNumber, 2);
    controller->send(values.data(), values.size());
    const std::vector<Dmx> got = capture(1);
    ASSERT_EQ(allSent(sink, core->udpService()).size(), 1u);
    EXPECT_EQ(got[0].sequence, 2);
}

// To a receiver every Controller of the process is one sender (one socket). A
// new Controller continues the Sequence last sent to its destination and
// Port-Addresses, the most recent one where ranges overlap; where nothing was
// sent, it goes on with its own count.
TEST_F(ControllerOutput, ANewControllerContinuesTheSequenceLastSentWhereItSends) {
    const Bytes values = pattern(1024);
    for (int i = 0; i < 40; ++i) controller->send(values.data(), values.size());  // 1..40 to 0 and 1
    controller->startUniverse = 1;
    controller->send(values.data(), 512);  // 41 to universe 1 alone
    ASSERT_EQ(capture(81).size(), 81u);

    struct Case {
        const char* name;
        int universe;
        std::size_t channels;
        const char* destination;
        std::uint8_t sequence;  // of the new Controller's first output
    };
    // In order: each new Controller's output is remembered for the next.
    const Case cases[] = {
        {"the same Port-Address (40 was sent to universe 0)", 0, 512, "127.0.0.2", 41},
        {"a range sent to in part (41 to universe 1)", 1, 1024, "127.0.0.2", 42},
        {"overlapping ranges: the most recent (42 to universe 1)", 0, 1024, "127.0.0.2", 43},
        {"where nothing was sent, its own count", 5, 512, "127.0.0.2", 1},
        {"another destination is another receiver", 0, 1024, "127.0.0.3", 1},
    };
    Capture other("127.0.0.3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Controller> next = core->createController();
        next->unicastAddress = boost::asio::ip::make_address_v4(c.destination);
        next->startUniverse = c.universe;
        sink.clear();
        other.clear();
        next->send(values.data(), c.channels);
        Capture& at = std::string(c.destination) == "127.0.0.2" ? sink : other;
        const std::vector<Bytes> got = at.waitFor(c.channels / 512);
        ASSERT_EQ(got.size(), c.channels / 512);
        for (const Bytes& d : got) EXPECT_EQ(decodeDmx(d).sequence, c.sequence);
    }
}

// Unicast wins over the alternate broadcast switch; the default unicast address
// 127.0.0.1 reaches the engine's own socket, where a listener sees it.
TEST_F(ControllerOutput, UnicastWinsOverAltBroadcastAndLoopbackReachesOwnSocket) {
    const Bytes values = pattern(512, 9);
    controller->altBroadcast = true;
    controller->send(values.data(), values.size());
    const std::vector<Dmx> got = capture(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data, values);

    auto listener = std::make_shared<RecordingListener>(0, 0, 0, 512);
    core->addInputListener(listener);
    auto local = core->createController();
    EXPECT_EQ(local->unicastAddress, boost::asio::ip::address_v4::loopback());
    local->altBroadcast = true;
    local->send(values.data(), values.size());
    const std::vector<Dmx> heard = listener->waitFor(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, values);
    EXPECT_EQ(allSent(sink, core->udpService()).size(), 1u);  // nothing of it went to 127.0.0.2
}

// Holds the I/O thread inside a delivery until the engine is being torn down, so
// that what was queued meanwhile is still queued when the thread stops.
class StallUntilRelease : public RecordingListener {
public:
    StallUntilRelease() : RecordingListener(0, 6, 4, 512) {}  // Port-Address 100

    void deliver(const zelartnet::PacketArtOutput&, const zelartnet::DatagramSource&) override {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
        // Longer than the release waits for the queue to drain, and long enough
        // for the releasing thread to have stopped the I/O service, whose thread
        // then runs nothing more once this returns.
        changed_.wait_for(lock, zelartnet::ArtNetUdpService::shutdownFlushLimit + 500ms,
                          [] { return false; });
    }
    bool waitUntilEntered() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return entered_; });
    }
    void releaseBegins() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
};

// An output made right before the last handle goes away still reaches the wire,
// even when the I/O thread never got round to sending it.
TEST(ControllerShutdown, LastOutputBeforeReleaseIsFlushed) {
    Capture sink;
    const Bytes values = pattern(512 * 64);
    auto stall = std::make_shared<StallUntilRelease>();
    auto core = ArtNetCore::instance();
    // Made first: a stalled delivery holds the core's registry lock.
    auto controller = core->createController();
    controller->unicastAddress = boost::asio::ip::make_address_v4("127.0.0.2");
    core->addInputListener(stall);
    RawSocket peer;
    peer.sendTo(encodeDmx(100, pattern(2)), "127.0.0.1");
    ASSERT_TRUE(stall->waitUntilEntered());

    controller->send(values.data(), values.size());
    EXPECT_EQ(core->udpService().statistics().sent, 0u) << "the I/O thread was not held";
    EXPECT_TRUE(sink.readSoFar().empty()) << "the I/O thread was not held";
    stall->releaseBegins();
    controller.reset();
    core.reset();

    const std::vector<Bytes> got = sink.waitFor(64);
    ASSERT_EQ(got.size(), 64u);
    for (std::size_t k = 0; k < 64; ++k) EXPECT_EQ(decodeDmx(got[k]).portAddress(), k);
}

}  // namespace
