// Lifetime of the process-wide engine and the delivery of received ArtDmx.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/wire/packet_art_poll.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/packet_art_timecode.h"
#include "artnet/wire/poll_reply.h"
#include "artnet/testing/engine_test_support.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace zelartnet::testkit;
using zelartnet::ArtNetCore;

// Threads of the test runner before any engine exists. Sanitizer runtimes start
// a helper thread of their own when the process makes its first thread, so one
// thread is made and joined first, and the count is read once the kernel no
// longer lists that thread (it may for a moment after the join).
std::size_t baselineThreads() {
    pid_t first = 0;
    std::thread([&] { first = static_cast<pid_t>(::syscall(SYS_gettid)); }).join();
    const std::string entry = "/proc/self/task/" + std::to_string(first);
    eventually([&] { return ::access(entry.c_str(), F_OK) != 0; }, 2s);
    return threadCount();
}

struct Resources {
    std::size_t descriptors = openDescriptors();
    std::size_t threads = baselineThreads();
};

TEST(CoreLifetime, ControllersShareOneEngineThatEndsWithTheLastHandle) {
    const Resources baseline;
    std::weak_ptr<ArtNetCore> watch;
    {
        auto first = ArtNetCore::instance();
        auto controllerA = first->createController();
        auto second = ArtNetCore::instance();
        auto controllerB = second->createController();
        watch = first;
        EXPECT_EQ(first, second);
        EXPECT_EQ(controllerA->core, first);
        EXPECT_EQ(wildcardArtNetSockets().size(), 1u);
        EXPECT_EQ(settledThreadCount(baseline.threads + 2), baseline.threads + 2);  // I/O and core thread
        EXPECT_EQ(first->controllerEntryCount(), 2u);

        // The boxes let go of their engine handles; the Controllers keep it.
        first.reset();
        second.reset();
        ASSERT_FALSE(watch.expired());

        // One box freed: its entry goes with the purge, the engine keeps running.
        controllerA.reset();
        controllerB->core->removeExpired();
        EXPECT_EQ(controllerB->core->controllerEntryCount(), 1u);
        EXPECT_EQ(ArtNetCore::instance(), controllerB->core);
        const std::uint8_t one = 1;
        controllerB->send(&one, 1);
    }
    // The last release tore everything down before it returned.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(openDescriptors(), baseline.descriptors);
    EXPECT_EQ(settledThreadCount(baseline.threads), baseline.threads);
    EXPECT_TRUE(wildcardArtNetSockets().empty());

    auto again = ArtNetCore::instance();
    EXPECT_EQ(wildcardArtNetSockets().size(), 1u);
}

TEST(CoreLifetime, RepeatedCyclesLeaveNothingBehind) {
    const Resources baseline;
    Capture sink;
    const Bytes values = pattern(2048);
    for (int cycle = 0; cycle < 30; ++cycle) {
        auto controller = ArtNetCore::instance()->createController();
        controller->unicastAddress = boost::asio::ip::make_address_v4("127.0.0.2");
        controller->startUniverse = cycle % 16;
        controller->send(values.data(), values.size());
        controller.reset();
        ASSERT_EQ(openDescriptors(), baseline.descriptors + 1) << "cycle " << cycle;  // sink
        ASSERT_EQ(settledThreadCount(baseline.threads + 1), baseline.threads + 1)     // sink
            << "cycle " << cycle;
    }
    // Every cycle's output made it out although each engine was gone right after.
    EXPECT_EQ(sink.waitFor(30 * 4).size(), 30u * 4);
}

TEST(CoreLifetime, FailedConstructionLeavesNoEngineAndTheNextCallRetries) {
    const Resources baseline;
    {
        // Bound without address reuse, this socket makes the engine's bind fail.
        RawSocket blocker;
        blocker.bind("0.0.0.0", 6454);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                ArtNetCore::instance();
                FAIL() << "construction succeeded although port 6454 was taken";
            } catch (const boost::system::system_error& error) {
                EXPECT_NE(std::string(error.what()).find("bind"), std::string::npos) << error.what();
                EXPECT_EQ(error.code(), boost::asio::error::address_in_use);
            }
            EXPECT_EQ(openDescriptors(), baseline.descriptors + 1);  // the blocker
            EXPECT_EQ(settledThreadCount(baseline.threads), baseline.threads);
        }
    }
    auto core = ArtNetCore::instance();
    EXPECT_EQ(wildcardArtNetSockets().size(), 1u);
    EXPECT_EQ(settledThreadCount(baseline.threads + 2), baseline.threads + 2);
}

// Received ArtDmx reaches exactly the listeners whose window holds its
// Port-Address; a listener that went away does not silence later ones. One
// with Net's reserved top bit set names no Port-Address and reaches none, not
// even a window that runs past the last one.
TEST(CoreListeners, ArtDmxGoesToMatchingLiveListenersPastExpiredOnes) {
    auto core = ArtNetCore::instance();
    auto gone = std::make_shared<RecordingListener>(0, 0, 0, 512 * 16);
    auto low = std::make_shared<RecordingListener>(0, 0, 0, 1024);      // 0 and 1
    auto high = std::make_shared<RecordingListener>(1, 2, 3, 1);        // 0x123 only
    auto none = std::make_shared<RecordingListener>(0, 0, 5, 0);        // an empty window
    auto top = std::make_shared<RecordingListener>(127, 15, 15, 1024);  // 0x7FFF, one skipped
    core->addInputListener(gone);
    core->addInputListener(low);
    core->addInputListener(high);
    core->addInputListener(none);
    core->addInputListener(top);
    gone.reset();

    RawSocket peer;
    Bytes reservedNet = encodeDmx(0, pattern(4));
    reservedNet[15] = 0x80;  // Net and SubUni would join to 0x8000
    peer.sendTo(reservedNet, "127.0.0.1");
    for (unsigned port : {0u, 2u, 0x123u, 0x124u, 5u, 0x122u, 0x7FFFu, 1u}) {
        peer.sendTo(encodeDmx(port, pattern(4, port)), "127.0.0.1");
    }
    const std::vector<Dmx> lowGot = low->waitFor(2);
    ASSERT_EQ(lowGot.size(), 2u);
    EXPECT_EQ(lowGot[0].portAddress(), 0u);
    EXPECT_EQ(lowGot[0].data, pattern(4, 0));
    EXPECT_EQ(lowGot[1].portAddress(), 1u);
    const std::vector<Dmx> highGot = high->waitFor(1);
    ASSERT_EQ(highGot.size(), 1u);
    EXPECT_EQ(highGot[0].portAddress(), 0x123u);
    EXPECT_TRUE(none->packets().empty());
    // The last datagram was for `low`, so everything before it has been handled.
    EXPECT_EQ(low->packets().size(), 2u);
    EXPECT_EQ(high->packets().size(), 1u);
    const std::vector<Dmx> topGot = top->packets();
    ASSERT_EQ(topGot.size(), 1u);
    EXPECT_EQ(topGot[0].portAddress(), 0x7FFFu);

    EXPECT_EQ(core->inputListenerEntryCount(), 5u);
    core->removeExpired();
    EXPECT_EQ(core->inputListenerEntryCount(), 4u);
}

// A large output to the default 127.0.0.1 comes back to the engine's own socket
// while the same thread is still sending it; a listener there (a monitor on the
// boxes' engine) must hear every universe of it, not what fits a default
// socket queue.
TEST(CoreListeners, LargeOutputLoopedBackToOwnSocketIsHeardInFull) {
    auto core = ArtNetCore::instance();
    constexpr std::size_t universes = 2048;
    auto listener = std::make_shared<RecordingListener>(0, 0, 0, 512 * universes);
    core->addInputListener(listener);
    auto controller = core->createController();
    const Bytes values = pattern(512 * universes);
    controller->send(values.data(), values.size());

    const std::vector<Dmx> heard = listener->waitFor(universes, 10s);
    ASSERT_EQ(heard.size(), universes);
    for (std::size_t k = 0; k < universes; ++k) {
        ASSERT_EQ(heard[k].portAddress(), k);
        ASSERT_TRUE(std::equal(heard[k].data.begin(), heard[k].data.end(),
                               values.begin() + static_cast<long>(512 * k)));
    }
}

// ArtPollReply and ArtTimeCode are decoded and left alone: no ArtDmx listener
// hears them and nothing is sent in reply. An ArtPoll is answered at port 6454
// of the poller's address: the listener's window of 32512 universes as output
// ports, as far as 255 replies carry them, and nothing else.
TEST(CoreListeners, AnArtPollIsAnsweredAndTheOtherKindsAreIgnored) {
    auto core = ArtNetCore::instance();
    auto everything = std::make_shared<RecordingListener>(0, 0, 0, 16646144);
    core->addInputListener(everything);
    Capture replies("127.0.0.3");

    auto bytesOf = [](const zelartnet::Packet& packet) {
        Bytes b(1024);
        std::uint8_t* cursor = b.data();
        packet.write(cursor);
        b.resize(static_cast<std::size_t>(cursor - b.data()));
        return b;
    };
    zelartnet::PacketArtPoll poll;
    zelartnet::PacketArtPollReply pollReply;
    zelartnet::PacketArtTimecode timecode;
    RawSocket peer;
    peer.bind("127.0.0.3", 0);  // replies, if any, would go back here
    for (const Bytes& b : {bytesOf(poll), bytesOf(pollReply), bytesOf(timecode)}) {
        peer.sendTo(b, "127.0.0.1");
    }
    peer.sendTo(encodeDmx(9, pattern(2)), "127.0.0.1");
    ASSERT_EQ(everything->waitFor(1).size(), 1u);
    EXPECT_EQ(everything->packets()[0].portAddress(), 9u);
    ASSERT_TRUE(eventually([&] { return core->settledPollCount() == 1; }));
    const zelartnet::ArtNetUdpService::Statistics s = core->udpService().statistics();
    EXPECT_EQ(s.delivered, 4u);
    EXPECT_EQ(s.queued, zelartnet::maxPollReplies);
    const std::vector<Bytes> got = replies.waitFor(zelartnet::maxPollReplies);
    ASSERT_EQ(got.size(), zelartnet::maxPollReplies);
    for (const Bytes& reply : got) {
        ASSERT_EQ(reply.size(), zelartnet::PacketArtPollReply::wireSize);
        EXPECT_EQ(reply[8], 0x00);
        EXPECT_EQ(reply[9], 0x21);  // OpPollReply
    }
}

// Records the ArtTimeCode the core hands on, with where each came from.
class TimecodeListener : public zelartnet::InputListener {
public:
    struct Heard {
        unsigned hours, minutes, seconds, frames, type, stream;
        std::uint32_t address;
    };
    explicit TimecodeListener(std::int32_t channels)
        : window_(0, zelartnet::PortWindow::universesFor(channels)) {}
    zelartnet::PortWindow window() const override { return window_; }
    void deliver(const zelartnet::PacketArtOutput&, const zelartnet::DatagramSource&) override {}
    void deliverTimecode(const zelartnet::PacketArtTimecode& t,
                         const zelartnet::DatagramSource& from) override {
        std::lock_guard<std::mutex> lock(mutex_);
        heard_.push_back({t.hours, t.minutes, t.seconds, t.frames, static_cast<unsigned>(t.type), t.streamId,
                          from.address});
    }
    std::vector<Heard> heard() {
        std::lock_guard<std::mutex> lock(mutex_);
        return heard_;
    }

private:
    const zelartnet::PortWindow window_;
    std::mutex mutex_;
    std::vector<Heard> heard_;
};

// Timecode has no Port-Address: every listener hears every ArtTimeCode, one that
// covers no universe as well as one that covers them all, with its sender and
// its stream; an ArtDmx after them reaches only the window that holds it.
TEST(CoreListeners, EveryListenerHearsEveryArtTimeCodeWithItsSender) {
    auto core = ArtNetCore::instance();
    auto none = std::make_shared<TimecodeListener>(0);
    auto all = std::make_shared<TimecodeListener>(16646144);
    core->addInputListener(none);
    core->addInputListener(all);
    auto dmx = std::make_shared<RecordingListener>(0, 0, 9, 512);
    core->addInputListener(dmx);

    RawSocket peer;
    peer.bind("127.0.0.4", 0);
    const Bytes smpte{0x41, 0x72, 0x74, 0x2D, 0x4E, 0x65, 0x74, 0x00, 0x00, 0x97,
                      0x00, 0x0E, 0x00, 0x00, 0x0B, 0x1E, 0x14, 0x0A, 0x03};
    Bytes ebuStream5 = smpte;
    ebuStream5[13] = 5;
    ebuStream5[14] = 24;
    ebuStream5[18] = 1;
    peer.sendTo(smpte, "127.0.0.1");
    peer.sendTo(ebuStream5, "127.0.0.1");
    peer.sendTo(encodeDmx(9, pattern(2)), "127.0.0.1");
    ASSERT_EQ(dmx->waitFor(1).size(), 1u);
    for (const auto& listener : {none, all}) {
        const auto heard = listener->heard();
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].hours, 10u);
        EXPECT_EQ(heard[0].minutes, 20u);
        EXPECT_EQ(heard[0].seconds, 30u);
        EXPECT_EQ(heard[0].frames, 11u);
        EXPECT_EQ(heard[0].type, 3u);
        EXPECT_EQ(heard[0].stream, 0u);
        EXPECT_EQ(heard[1].frames, 24u);
        EXPECT_EQ(heard[1].type, 1u);
        EXPECT_EQ(heard[1].stream, 5u);
        for (const auto& h : heard) EXPECT_EQ(h.address, 0x7F000004u);
    }
}

}  // namespace
