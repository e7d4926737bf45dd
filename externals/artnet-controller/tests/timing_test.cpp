// The timed modes in virtual time: the keep-alive of mode 3, the frame rate of
// mode 4, how `enabled` stops the clock and how setting the mode restarts and
// re-schedules it.

#include "controller_test_support.h"

namespace controller_test {
namespace {

class Timing : public HostTest {
protected:
    // Times of the box's bangs, in scheduler milliseconds.
    static std::vector<double> bangTimes(const Box &box) {
        std::vector<double> out;
        for (const maxhost::OutletEvent &e : box.events()) {
            if (e.selector == "bang") out.push_back(e.time_ms);
        }
        return out;
    }
    static std::size_t scheduledBangs(const Box &box) {
        std::size_t n = 0;
        for (const maxhost::OutletEvent &e : box.events()) {
            if (e.selector == "bang" && e.on_scheduler) ++n;
        }
        return n;
    }
};

TEST_F(Timing, AutomaticOutputsAtOnceThenEvery4000Ms) {
    Box &box = create("zel.artnet.controller");
    host().advance(3999);
    EXPECT_EQ(bangTimes(box), std::vector<double>{0});
    host().advance(1);
    host().advance(8000);
    EXPECT_EQ(bangTimes(box), (std::vector<double>{0, 4000, 8000, 12000}));
    EXPECT_EQ(scheduledBangs(box), 3u);
}

TEST_F(Timing, AutomaticInputOutputsInBetweenAndLeavesTheTickInPlace) {
    Box &box = create("zel.artnet.controller");
    host().advance(1000);
    box.send_list(atoms(5));  // changes channel 1: outputs at once
    box.send_list(atoms(5));  // no change: nothing
    host().advance(3000);
    EXPECT_EQ(bangTimes(box), (std::vector<double>{0, 1000, 4000}));
}

TEST_F(Timing, ForcedFramerateOutputsEveryPeriodAndInputAloneSendsNothing) {
    Box &box = create("zel.artnet.controller @framerate 10 @mode 4");
    box.clear_events();
    host().advance(1000);
    EXPECT_EQ(bangTimes(box).size(), 10u);
    const std::vector<double> times = bangTimes(box);
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_DOUBLE_EQ(times[i], 100.0 * double(i + 1));

    box.clear_events();
    box.send_list(atoms(1, 2, 3));
    box.send("channel", atoms(4, 4));
    EXPECT_TRUE(box.events().empty());
}

TEST_F(Timing, ForcedFramerateKeepsFractionalPeriods) {
    // 44 fps is a period of 22.727... ms: 44 outputs per 1000 ms, not 45 as a
    // period rounded down to 22 ms would give.
    Box &box = create("zel.artnet.controller @mode 4");
    box.clear_events();
    host().advance(1010);
    EXPECT_EQ(bangTimes(box).size(), 44u);
    host().advance(9000);
    EXPECT_EQ(bangTimes(box).size(), 440u);
}

TEST_F(Timing, NewFramerateAppliesFromTheNextRearm) {
    Box &box = create("zel.artnet.controller @framerate 10 @mode 4");
    box.clear_events();
    host().advance(50);
    box.set_attr("framerate", atoms(20.0));  // the pending tick stays at 100
    host().advance(150);
    EXPECT_EQ(bangTimes(box), (std::vector<double>{100, 150, 200}));
}

TEST_F(Timing, DisabledStopsTheClockAtTheNextTickAndEnablingAloneDoesNotRestart) {
    for (t_atom_long mode : {3, 4}) {
        SCOPED_TRACE(mode);
        host().reset();
        Box &box = create("zel.artnet.controller @framerate 10 @mode " + std::to_string(mode));
        const double period = mode == 3 ? 4000 : 100;
        box.clear_events();
        box.set_attr("enabled", atoms(0));
        box.send_bang();
        EXPECT_TRUE(box.events().empty()) << "bang while disabled";
        host().advance(period);  // the tick finds output off
        EXPECT_TRUE(box.events().empty());
        EXPECT_EQ(host().pending_clocks(), 0u);

        box.set_attr("enabled", atoms(1));
        host().advance(period * 5);
        EXPECT_TRUE(box.events().empty()) << "enabled alone restarted the clock";

        box.set_attr("mode", atoms(mode));  // restarts: at once, then by period
        host().advance(period);
        EXPECT_EQ(bangTimes(box), (std::vector<double>{period * 6, period * 7}));
    }
}

TEST_F(Timing, SettingTheModeAgainReschedules) {
    Box &box = create("zel.artnet.controller");
    host().advance(3000);
    box.set_attr("mode", atoms(3));  // outputs now; next tick at 7000
    host().advance(3999);
    EXPECT_EQ(bangTimes(box), (std::vector<double>{0, 3000}));
    host().advance(1);
    EXPECT_EQ(bangTimes(box), (std::vector<double>{0, 3000, 7000}));
}

TEST_F(Timing, UntimedModesStopTheClock) {
    for (t_atom_long mode : {0, 1, 2, 7}) {
        SCOPED_TRACE(mode);
        host().reset();
        Box &box = create("zel.artnet.controller");
        box.set_attr("mode", atoms(mode));
        EXPECT_EQ(host().pending_clocks(), 0u);
        host().advance(20000);
        EXPECT_EQ(bangTimes(box), std::vector<double>{0});
    }
}

TEST_F(Timing, ModeFourToThreeSwitchesPeriods) {
    Box &box = create("zel.artnet.controller @framerate 2 @mode 4");
    box.clear_events();
    host().advance(1000);
    box.set_attr("mode", atoms(3));
    host().advance(8000);
    EXPECT_EQ(bangTimes(box), (std::vector<double>{500, 1000, 1000, 5000, 9000}));
}

}  // namespace
}  // namespace controller_test
