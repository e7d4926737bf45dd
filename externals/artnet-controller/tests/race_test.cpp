// One box driven from two threads at once: the scheduler thread outputs (the
// clock in mode 4, and messages from timed sources) while the main thread
// resizes the box, changes its settings and sets channels. Meant for the
// ThreadSanitizer build, which reports any access of the two threads that the
// box does not order; in the other builds it still checks that nothing is lost,
// torn or crashed.

#include "controller_test_support.h"

#include <atomic>
#include <thread>

namespace controller_test {
namespace {

class Race : public WireTest {};

// The race loop's settings: start universes 0 to 15, up to 3511 channels
// (7 universes), so its outputs use Port-Addresses 0 to 21.
constexpr int raceStartUniverses = 16;
constexpr int raceExtraChannels = 3000;
constexpr int raceMaxUniverses = (512 + raceExtraChannels - 1 + 511) / 512;
constexpr int racePortAddresses = raceStartUniverses - 1 + raceMaxUniverses;

// Frames no output of the race carries, one per Port-Address from 0: every
// channel set and none zero, unlike the race's few set channels among zeros.
std::vector<Frame> fenceFrames(int universes) {
    std::vector<Frame> frames(static_cast<std::size_t>(universes));
    for (std::size_t k = 0; k < frames.size(); ++k) {
        frames[k].portAddress = static_cast<std::uint16_t>(k);
        frames[k].data = zelartnet::testkit::pattern(512, 77 + static_cast<unsigned>(k));
    }
    return frames;
}

Atoms channelValues(const std::vector<Frame> &frames) {
    Atoms values;
    for (const Frame &frame : frames) {
        for (const std::uint8_t v : frame.data) {
            t_atom a;
            atom_setlong(&a, v);
            values.push_back(a);
        }
    }
    return values;
}

TEST_F(Race, SchedulerOutputsWhileTheMainThreadResizesAndSets) {
    Box &box = createCaptured("@mode 4 @framerate 44");
    std::atomic<bool> stop{false};
    std::atomic<int> timedMessages{0};

    // Virtual time advanced as fast as the clock can go, from a thread of its
    // own; each step fires the mode 4 tick and a "bang" from a timed source,
    // both on the scheduler thread.
    std::thread timer([&] {
        while (!stop.load()) {
            host().run_on_scheduler([&] {
                box.send_bang();
                box.send("list", atoms(1, 2, 3));
                ++timedMessages;
            });
            host().advance(1000.0 / 44.0);
        }
    });

    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int round = 0;
    while (std::chrono::steady_clock::now() < until) {
        ++round;
        box.set_attr("num_channels", atoms(512 + (round * 977) % raceExtraChannels));
        box.send("channel", atoms(1, round % 256));
        box.send_list(atoms(round % 256, 7, 8, 9));
        box.set_attr("num_universes", atoms(1 + round % 5));
        box.send("setchannel", atoms(1 + round % 512, round % 256));
        box.set_attr("universe", atoms(round % raceStartUniverses));
        box.set_attr("unicast_ip", atoms(round % 2 ? "127.0.0.2" : "127.0.0.1"));
        box.set_attr("blackout", atoms(round % 3 == 0 ? 1 : 0));
        box.set_attr("framerate", atoms(10.0 + round % 30));
        (void)box.get_attr("num_channels");
        (void)box.get_attr("mode");
    }
    stop = true;
    timer.join();
    EXPECT_GT(round, 100);
    EXPECT_GT(timedMessages.load(), 20);

    // Frames of the race may still be on their way (under Wine on a busy
    // machine, long after the race). One output over every Port-Address the
    // race used, with values of its own, fences them off: once its frame of
    // each has arrived, nothing older can (UdpCapture::takeThrough). Mode 4
    // outputs only at a tick or a bang, and no tick comes while virtual time
    // stands still. That output also shows the box whole: it carries exactly
    // what the main thread set last.
    box.set_attr("unicast_ip", atoms("127.0.0.2"));
    box.set_attr("blackout", atoms(0));
    box.set_attr("universe", atoms(0));
    box.set_attr("num_universes", atoms(racePortAddresses));
    const std::vector<Frame> fence = fenceFrames(racePortAddresses);
    box.send("set", channelValues(fence));
    box.send_bang();
    const std::vector<Frame> arrived = capture->takeThrough(fence);
    // Frames of the fence that replaced waiting ones come out in their place,
    // so they are found by content, not by position.
    std::size_t fenceArrived = 0;
    std::uint8_t fenceSequence = 0;
    for (const Frame &frame : arrived) {
        for (const Frame &f : fence) {
            if (frame.portAddress != f.portAddress || frame.data != f.data) continue;
            ++fenceArrived;
            fenceSequence = frame.sequence;
        }
    }
    ASSERT_EQ(fenceArrived, fence.size()) << "the fence output did not arrive whole";

    // The next output's frames are the next ones captured.
    box.set_attr("num_universes", atoms(2));
    box.send("set", atoms(11, 12));
    box.send_bang();
    const std::vector<Frame> frames = capture->take(2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].portAddress, 0);
    EXPECT_EQ(frames[0].data[0], 11);
    EXPECT_EQ(frames[0].data[1], 12);
    EXPECT_EQ(frames[1].portAddress, 1);
    EXPECT_EQ(frames[1].length, 512u);
    EXPECT_EQ(frames[0].sequence, nextSequence(fenceSequence));
    EXPECT_EQ(frames[1].sequence, frames[0].sequence);
    const std::vector<std::string> errors = errorTexts();
    EXPECT_TRUE(errors.empty()) << errors.size() << " errors, first: " << errors.front();
}

// Every accessor takes the box's lock: setters of `enabled` and `framerate`
// from a timed source on the scheduler thread, their getters on the main
// thread (the host's own getter would read the fields unguarded).
TEST_F(Race, SchedulerSetsWhileTheMainThreadReadsEveryAttribute) {
    Box &box = createCaptured("@mode 0");
    std::atomic<bool> stop{false};
    std::atomic<int> sets{0};
    std::thread timer([&] {
        for (int i = 0; !stop.load(); ++i) {
            host().run_on_scheduler([&] {
                box.set_attr("enabled", atoms(i % 2));
                box.set_attr("framerate", atoms(10.0 + i % 30));
                box.set_attr("mode", atoms(i % 3));
                ++sets;
            });
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    const maxhost::ClassInfo info = host().class_info("zel.artnet.controller");
    while (std::chrono::steady_clock::now() < until || sets.load() < 20) {
        for (const maxhost::AttributeInfo &a : info.attributes) {
            const Atoms value = box.get_attr(a.name);
            ASSERT_EQ(value.size(), 1u) << a.name;
        }
        const double rate = attrFloat(box, "framerate");
        EXPECT_TRUE(rate == 44.0 || (rate >= 10.0 && rate < 40.0)) << rate;  // 44 until the first set
        const t_atom_long enabled = attrLong(box, "enabled");
        EXPECT_TRUE(enabled == 0 || enabled == 1) << enabled;
    }
    stop = true;
    timer.join();
    EXPECT_GE(sets.load(), 20);
}

TEST_F(Race, RealTimeClockWhileTheMainThreadResizes) {
    host().set_time_mode(maxhost::TimeMode::real_time);
    Box &box = createCaptured("@mode 4 @framerate 44 @num_universes 4");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    int round = 0;
    while (std::chrono::steady_clock::now() < until) {
        ++round;
        box.set_attr("num_universes", atoms(1 + round % 8));
        box.send_list(atoms(round % 256));
        box.set_attr("num_channels", atoms(1 + (round * 131) % 4096));
    }
    // About 44 ticks ran on the scheduler thread against this.
    std::size_t scheduled = 0;
    for (const maxhost::OutletEvent &e : box.events()) scheduled += e.on_scheduler ? 1 : 0;
    EXPECT_GT(scheduled, 20u);
    host().free_box(&box);
}

}  // namespace
}  // namespace controller_test
