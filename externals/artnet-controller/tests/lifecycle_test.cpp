// Creating and freeing boxes: the shared engine lives exactly as long as the
// boxes, a freed box with an armed clock is safe, and a box that cannot get
// the Art-Net socket reports why and is not made, while the next box tries
// again.

#include "controller_test_support.h"

#include <chrono>
#include <thread>

namespace controller_test {
namespace {

// A socket on 0.0.0.0:6454 without address reuse: binding it succeeds only
// while nothing else holds the port. Kept open, it stops the engine's own bind.
class PortHolder {
public:
    PortHolder() {
        try {
            socket_.bind("0.0.0.0", 6454);
            bound_ = true;
        } catch (const std::runtime_error &) {}
    }
    bool bound() const { return bound_; }

private:
    zelartnet::testkit::RawSocket socket_;
    bool bound_ = false;
};

bool portFree() {
    return PortHolder().bound();
}

using zelartnet::testkit::threadCount;

// The engine's threads end when its last holder lets go; the count may lag a
// little behind the join in the kernel's view.
bool threadsSettleAt(std::size_t expected) {
    return zelartnet::testkit::eventually([&] { return threadCount() == expected; }, std::chrono::seconds(1));
}

class Lifecycle : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_TRUE(portFree()) << "something else holds UDP 6454 in this namespace";
        // One box made and freed first, so that whatever the host starts on
        // first use (its scheduler thread) is part of the baseline.
        host().free_box(&create("zel.artnet.controller"));
        host().advance(1);
        ASSERT_TRUE(portFree());
        // GoogleTest on Windows watches each thread that first uses its
        // per-thread state (SCOPED_TRACE) with a thread of its own, for good.
        { SCOPED_TRACE("baseline"); }
        baselineThreads = threadCount();
    }
    std::size_t baselineThreads = 0;
};

TEST_F(Lifecycle, BoxesShareOneEngineThatEndsWithTheLastBox) {
    Box &first = create("zel.artnet.controller");
    const std::size_t withEngine = threadCount();
    EXPECT_GT(withEngine, baselineThreads);
    EXPECT_FALSE(portFree());

    Box &second = create("zel.artnet.controller");
    EXPECT_EQ(threadCount(), withEngine) << "a second box made a second engine";

    host().free_box(&first);
    EXPECT_FALSE(portFree()) << "freeing one of two boxes ended the engine";
    second.send_bang();
    EXPECT_EQ(bangCount(second), 2u);

    host().free_box(&second);
    EXPECT_TRUE(portFree());
    EXPECT_TRUE(threadsSettleAt(baselineThreads));
}

TEST_F(Lifecycle, ANewBoxAfterTheLastBuildsANewEngine) {
    std::uint8_t first = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            UdpCapture loopback("127.0.0.1");
            Box &box = create("zel.artnet.controller");
            const std::vector<Frame> frames = loopback.take(1);
            ASSERT_EQ(frames.size(), 1u);
            // A new engine's Controller continues the Sequence that the box
            // before it sent: to a receiver the process is one sender.
            if (round == 0) first = frames[0].sequence;
            EXPECT_EQ(frames[0].sequence, first + round);
            host().free_box(&box);
        }
        EXPECT_TRUE(portFree());
        EXPECT_TRUE(threadsSettleAt(baselineThreads));
    }
}

TEST_F(Lifecycle, FreeingWithAnArmedClockInVirtualTime) {
    Box &fast = create("zel.artnet.controller @mode 4");
    Box &slow = create("zel.artnet.controller");
    host().advance(100);
    EXPECT_EQ(host().pending_clocks(), 2u);
    host().free_box(&fast);
    EXPECT_EQ(host().pending_clocks(), 1u);
    host().advance(4000);
    EXPECT_EQ(bangCount(slow), 2u);
    host().free_box(&slow);
    EXPECT_EQ(host().pending_clocks(), 0u);
    host().advance(10000);
    EXPECT_TRUE(portFree());
}

TEST_F(Lifecycle, FreeingWhileTheSchedulerTicksInRealTime) {
    host().set_time_mode(maxhost::TimeMode::real_time);
    for (int round = 0; round < 10; ++round) {
        Box &box = create("zel.artnet.controller @framerate 44 @mode 4 @num_universes 8");
        // Freed once the scheduler has ticked the box (the mode setter's output
        // came from the main thread), and 7 ms later each round, so that the
        // frees fall at different points of the 23 ms period.
        const auto ticked = [&] {
            for (const maxhost::OutletEvent &e : box.events()) {
                if (e.on_scheduler) return true;
            }
            return false;
        };
        EXPECT_TRUE(zelartnet::testkit::eventually(ticked)) << "round " << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(7 * round));
        host().free_box(&box);
    }
    EXPECT_EQ(host().pending_clocks(), 0u);
    EXPECT_TRUE(portFree());
}

TEST_F(Lifecycle, BoxWithoutTheArtNetSocketReportsAndIsNotMade) {
    {
        PortHolder holder;
        ASSERT_TRUE(holder.bound());
        for (int attempt = 0; attempt < 2; ++attempt) {
            host().clear_console();
            std::string error;
            EXPECT_EQ(host().create("zel.artnet.controller", "", &error), nullptr);
#ifdef _WIN32
            // Winsock gives the refusal in its own words (Wine: "Access denied").
            const std::vector<std::string> texts = errorTexts();
            ASSERT_EQ(texts.size(), 1u);
            const std::string cause = "cannot open the Art-Net socket on UDP port 6454: bind: ";
            EXPECT_EQ(texts[0].compare(0, cause.size(), cause), 0) << texts[0];
            EXPECT_GT(texts[0].size(), cause.size()) << texts[0];
#else
            EXPECT_EQ(errorTexts(),
                      std::vector<std::string>{"cannot open the Art-Net socket on UDP port 6454: "
                                               "bind: Address already in use"});
#endif
            EXPECT_TRUE(host().boxes().empty());
            EXPECT_EQ(host().pending_clocks(), 0u);
            EXPECT_TRUE(threadsSettleAt(baselineThreads));
        }
    }
    // The port is free again: the next box builds the engine.
    host().clear_console();
    UdpCapture loopback("127.0.0.1");
    Box &box = create("zel.artnet.controller");
    EXPECT_EQ(loopback.take(1).size(), 1u);
    EXPECT_EQ(bangCount(box), 1u);
    EXPECT_TRUE(errorTexts().empty());
}

}  // namespace
}  // namespace controller_test
