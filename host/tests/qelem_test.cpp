// Queue elements: set from any thread, run once on the main thread however
// often they were set, cancelled by unset, freed safely from inside their own
// function.
#include "test_support.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using hosttest::HostTest;

struct Counter {
    void *qelem = nullptr;
    std::atomic<int> calls{0};
    std::vector<std::thread::id> threads;
    bool set_again = false;
    bool free_inside = false;
};

void count_call(Counter *c) {
    ++c->calls;
    c->threads.push_back(std::this_thread::get_id());
    if (c->set_again) qelem_set(c->qelem);
    if (c->free_inside) {
        qelem_free(c->qelem);
        c->qelem = nullptr;
    }
}

method counting() {
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(count_call));
}

TEST_F(HostTest, AQelemSetManyTimesFromOtherThreadsRunsOnceOnTheMainThread) {
    Counter c;
    c.qelem = qelem_new(&c, counting());
    std::vector<std::thread> setters;
    for (int t = 0; t < 4; ++t) {
        setters.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) qelem_set(c.qelem);
        });
    }
    for (std::thread &t : setters) t.join();
    host().run_on_scheduler([&] { qelem_set(c.qelem); });
    EXPECT_EQ(c.calls, 0);  // nothing runs before the main thread gets to it
    EXPECT_EQ(host().run_deferred(), 1u);
    ASSERT_EQ(c.calls, 1);
    EXPECT_EQ(c.threads[0], host().main_thread());
    EXPECT_EQ(host().run_deferred(), 0u);  // unset once it ran
    qelem_set(c.qelem);
    host().advance(1);  // advance runs main-thread work too
    EXPECT_EQ(c.calls, 2);
    qelem_free(c.qelem);
}

TEST_F(HostTest, UnsetCancelsAPendingQelemAndFreeCancelsIt) {
    Counter a, b;
    a.qelem = qelem_new(&a, counting());
    b.qelem = qelem_new(&b, counting());
    qelem_set(a.qelem);
    qelem_set(b.qelem);
    qelem_unset(a.qelem);
    qelem_unset(a.qelem);  // unsetting an unset element does nothing
    qelem_free(b.qelem);   // a pending element that is freed never runs
    EXPECT_EQ(host().run_deferred(), 0u);
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(b.calls, 0);
    qelem_set(a.qelem);  // still usable after an unset
    EXPECT_EQ(host().run_deferred(), 1u);
    EXPECT_EQ(a.calls, 1);
    qelem_free(a.qelem);
}

TEST_F(HostTest, AQelemSetFromItsOwnFunctionRunsOnTheNextPass) {
    Counter c;
    c.qelem = qelem_new(&c, counting());
    c.set_again = true;
    qelem_set(c.qelem);
    EXPECT_EQ(host().run_deferred(), 1u);  // not again within the same pass
    EXPECT_EQ(c.calls, 1);
    c.set_again = false;
    EXPECT_EQ(host().run_deferred(), 1u);
    EXPECT_EQ(c.calls, 2);
    EXPECT_EQ(host().run_deferred(), 0u);
    qelem_free(c.qelem);
}

TEST_F(HostTest, AQelemMayFreeItselfFromItsFunction) {
    Counter c;
    c.qelem = qelem_new(&c, counting());
    c.set_again = true;  // set, then freed, inside the function: nothing stays queued
    c.free_inside = true;
    qelem_set(c.qelem);
    EXPECT_EQ(host().run_deferred(), 1u);
    EXPECT_EQ(c.qelem, nullptr);
    EXPECT_EQ(host().run_deferred(), 0u);  // would touch freed memory if still queued
}

TEST_F(HostTest, ResetForgetsPendingQelems) {
    Counter c;
    c.qelem = qelem_new(&c, counting());
    qelem_set(c.qelem);
    host().reset();
    EXPECT_EQ(host().run_deferred(), 0u);
    qelem_set(c.qelem);  // set again after the reset: queued anew
    EXPECT_EQ(host().run_deferred(), 1u);
    qelem_free(c.qelem);
}

TEST_F(HostTest, RealTimeWaitWakesForAQelemSetMeanwhile) {
    host().set_time_mode(maxhost::TimeMode::real_time);
    Counter c;
    c.qelem = qelem_new(&c, counting());
    using steady = std::chrono::steady_clock;
    const steady::time_point start = steady::now();
    std::thread setter([&] { qelem_set(c.qelem); });
    setter.join();
    // The set happened before the wait: the wake-up is kept until the wait sees it.
    host().wait_for_main_work(10000);
    EXPECT_LT(steady::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(host().run_deferred(), 1u);
    qelem_free(c.qelem);
}

}  // namespace
