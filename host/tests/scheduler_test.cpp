// Clocks on the scheduler thread, virtual time, and work handed to the scheduler.
#include "test_support.h"

#include <atomic>
#include <thread>

using hosttest::HostTest;
using maxhost::atoms;

namespace {

// Firings reported by fx.probe as "fired <clock> <time> <on timer thread>".
std::vector<std::string> firings(const maxhost::Box &b) {
    std::vector<std::string> out;
    for (const auto &e : b.events())
        if (e.selector == "fired") out.push_back(e.text());
    return out;
}

TEST_F(HostTest, DueClocksFireInTimeOrderOnTheSchedulerThread) {
    maxhost::Box &b = make("fx.probe");
    b.send("arm", atoms(30));
    b.send("arm2", atoms(10.5));
    host().advance(5);
    EXPECT_TRUE(firings(b).empty());
    EXPECT_EQ(host().pending_clocks(), 2u);
    host().advance(100);  // returns after both ran
    const std::vector<std::string> expected = {"fired clk2 10.5 1", "fired clk 30. 1"};
    EXPECT_EQ(firings(b), expected);
    EXPECT_EQ(host().now_ms(), 105.0);
    for (const auto &e : b.events()) {
        if (e.selector != "fired") continue;
        EXPECT_TRUE(e.on_scheduler);
        EXPECT_FALSE(e.on_main);
        EXPECT_EQ(e.thread, host().scheduler_thread());
        EXPECT_NE(e.thread, host().main_thread());
    }
    EXPECT_EQ(host().pending_clocks(), 0u);
}

TEST_F(HostTest, TimeAdvancesOnlyWhenTheTestSaysSo) {
    maxhost::Box &b = make("fx.probe");
    b.send("arm", atoms(1));
    // Real time passes, twenty times the clock's delay: virtual time must not.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(firings(b).empty());
    EXPECT_EQ(host().now_ms(), 0.0);
    host().advance(0.999);
    EXPECT_TRUE(firings(b).empty());
    host().advance(0.001);
    EXPECT_EQ(firings(b), std::vector<std::string>{"fired clk 1. 1"});
}

TEST_F(HostTest, EqualDueTimesFireInArmingOrder) {
    maxhost::Box &b = make("fx.probe");
    b.send("arm2", atoms(10));
    b.send("arm", atoms(10));
    host().advance(10);
    const std::vector<std::string> expected = {"fired clk2 10. 1", "fired clk 10. 1"};
    EXPECT_EQ(firings(b), expected);
}

TEST_F(HostTest, ReArmingMovesAPendingClockAndUnsetCancelsIt) {
    maxhost::Box &b = make("fx.probe");
    b.send("arm", atoms(50));
    b.send("arm", atoms(20));
    host().advance(100);
    EXPECT_EQ(firings(b), std::vector<std::string>{"fired clk 20. 1"});
    b.clear_events();
    b.send("armlong", atoms(5));
    b.send("unarm");
    host().advance(100);
    EXPECT_TRUE(firings(b).empty());
}

TEST_F(HostTest, ACallbackReArmingItselfKeepsFractionalPeriods) {
    maxhost::Box &b = make("fx.probe");
    b.send("repeat", atoms(22.75, 4));
    host().advance(1000);
    const std::vector<std::string> expected = {"fired clk 22.75 1", "fired clk 45.5 1", "fired clk 68.25 1",
                                               "fired clk 91. 1"};
    EXPECT_EQ(firings(b), expected);
}

TEST_F(HostTest, ClocksArmedAcrossBoxesInterleaveByTime) {
    maxhost::Box &a = make("fx.probe", "a");
    maxhost::Box &b = make("fx.probe", "b");
    std::vector<std::string> order;
    host().set_outlet_observer([&](const maxhost::OutletEvent &e) {
        if (e.selector == "fired") order.push_back(e.box + " " + maxhost::atom_text(e.args[1]));
    });
    a.send("repeat", atoms(10, 3));
    b.send("repeat", atoms(15, 2));
    host().advance(40);
    // At 30 both are due: b re-armed at 15, before a re-armed at 20, so b goes first.
    const std::vector<std::string> expected = {"a 10.", "b 15.", "a 20.", "b 30.", "a 30."};
    EXPECT_EQ(order, expected);
}

TEST_F(HostTest, FreeingABoxStopsItsClocks) {
    maxhost::Box *b = &make("fx.probe");
    std::atomic<int> fired{0};
    host().set_outlet_observer([&](const maxhost::OutletEvent &e) {
        if (e.selector == "fired") ++fired;
    });
    b->send("arm", atoms(10));
    b->send("arm2", atoms(20));
    host().free_box(b);
    EXPECT_EQ(host().pending_clocks(), 0u);
    host().advance(100);
    EXPECT_EQ(fired.load(), 0);
}

TEST_F(HostTest, RunOnSchedulerDeliversMessagesFromTheTimerThread) {
    maxhost::Box &b = make("fx.probe");
    b.clear_events();
    std::thread::id ran_on;
    host().run_on_scheduler([&] {
        ran_on = std::this_thread::get_id();
        b.send("where");
        b.send_int(9);
    });
    EXPECT_EQ(ran_on, host().scheduler_thread());
    const std::vector<std::string> expected = {"where 0 1", "int 9"};
    EXPECT_EQ(texts(b), expected);
    for (const auto &e : b.events()) EXPECT_TRUE(e.on_scheduler);
    b.clear_events();
    b.send("where");
    EXPECT_EQ(texts(b), std::vector<std::string>{"where 1 0"});
    EXPECT_THROW(host().run_on_scheduler([] { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_THROW(host().run_on_scheduler([] { maxhost::Host::instance().advance(1); }), std::logic_error);
}

TEST_F(HostTest, ResetFreesBoxesAndRewindsTime) {
    maxhost::Box &b = make("fx.probe", "x");
    b.send("arm", atoms(50));
    b.send("post", atoms("hi"));
    host().advance(20);
    host().reset();
    EXPECT_TRUE(host().boxes().empty());
    EXPECT_EQ(host().find_box("x"), nullptr);
    EXPECT_TRUE(host().console().empty());
    EXPECT_EQ(host().now_ms(), 0.0);
    EXPECT_EQ(host().pending_clocks(), 0u);
    EXPECT_EQ(host().time_mode(), maxhost::TimeMode::virtual_time);
    // The classes stay loaded.
    EXPECT_NE(host().create("fx.probe"), nullptr);
}

TEST_F(HostTest, RealTimeModeFiresAtWallClockTime) {
    maxhost::Box &b = make("fx.probe");
    host().set_time_mode(maxhost::TimeMode::real_time);
    const double start = host().now_ms();
    b.send("arm", atoms(20));
    host().wait(300);
    const auto fired = b.events();
    host().set_time_mode(maxhost::TimeMode::virtual_time);
    int n = 0;
    for (const auto &e : fired) {
        if (e.selector != "fired") continue;
        ++n;
        EXPECT_GE(atom_getfloat(&e.args[1]), start + 20);  // never early
        EXPECT_TRUE(e.on_scheduler);
    }
    EXPECT_EQ(n, 1);
}

TEST_F(HostTest, DeferredWorkRunsOnTheMainThread) {
    maxhost::Box &b = make("fx.probe");
    struct Ctx {
        std::thread::id ran_on;
        int calls = 0;
    } ctx;
    auto fn = [](void *ob, t_symbol *, short argc, t_atom *) {
        auto *c = static_cast<Ctx *>(ob);
        c->ran_on = std::this_thread::get_id();
        c->calls += argc;
    };
    using deferred_fn = void (*)(void *, t_symbol *, short, t_atom *);
    deferred_fn f = fn;
    method m = reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
    t_atom one = maxhost::make_atom(1);
    host().run_on_scheduler([&] { defer(&ctx, m, nullptr, 1, &one); });
    EXPECT_EQ(ctx.calls, 0);  // queued, not run on the scheduler thread
    EXPECT_EQ(host().run_deferred(), 1u);
    EXPECT_EQ(ctx.calls, 1);
    EXPECT_EQ(ctx.ran_on, host().main_thread());
    defer(&ctx, m, nullptr, 1, &one);  // on the main thread: at once
    EXPECT_EQ(ctx.calls, 2);
    defer_low(&ctx, m, nullptr, 1, &one);  // always later
    EXPECT_EQ(ctx.calls, 2);
    host().advance(1);
    EXPECT_EQ(ctx.calls, 3);
    (void)b;
}

// A clock freed from the main thread while its callback runs and re-arms it
// must leave the queue: the callback's re-arm may land after free has
// taken the clock off the queue the first time.
struct ReArmingClock {
    t_clock *clock = nullptr;
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
};

void wait_then_rearm(ReArmingClock *r) {
    r->inside = true;
    while (!r->release) std::this_thread::yield();
    clock_delay(r->clock, 10);
}

TEST_F(HostTest, FreeingAClockWhileItsCallbackReArmsLeavesNothingQueued) {
    ReArmingClock r;
    r.clock = static_cast<t_clock *>(
        clock_new(&r, reinterpret_cast<method>(reinterpret_cast<void (*)()>(wait_then_rearm))));
    clock_delay(r.clock, 1);
    std::thread timer([&] { host().advance(1); });
    while (!r.inside) std::this_thread::yield();
    std::thread releaser([&] {
        // Gives freeobject below the time to reach its wait for the callback
        // first, the order under test; the other order must pass too.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        r.release = true;
    });
    freeobject(reinterpret_cast<t_object *>(r.clock));  // waits for the callback
    releaser.join();
    timer.join();
    EXPECT_EQ(host().pending_clocks(), 0u);
    host().advance(100);  // would touch the freed clock if it were still queued
}

}  // namespace
