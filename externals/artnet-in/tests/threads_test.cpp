// Threads: the engine's I/O thread never calls an outlet, deliveries run on the
// main thread, and a box freed while datagrams pour in (or with a delivery
// pending) leaves nothing behind that runs later. Run under ASan and TSan too.

#include "in_test_support.h"

#include <atomic>
#include <thread>

namespace in_test {
namespace {

using zelartnet::testkit::pattern;

class Threads : public InTest {};

TEST_F(Threads, OutletsAreCalledOnlyOnTheMainThread) {
    host().set_time_mode(maxhost::TimeMode::real_time);
    Box &box = create("zel.artnet.in @num_universes 4 @changes_only 0");
    std::atomic<int> offMain{0};
    host().set_outlet_observer([&](const maxhost::OutletEvent &e) {
        if (!e.on_main) ++offMain;
    });
    Sender sender;
    for (int i = 0; i < 200; ++i)
        sender.send(static_cast<unsigned>(i % 4), pattern(32, static_cast<unsigned>(i)));
    // The main thread's own loop, as Max runs it, until everything is out.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stats(box).received < 200 || host().run_deferred() > 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), end);
        host().wait(1);
    }
    EXPECT_EQ(offMain.load(), 0);
    EXPECT_GE(outputs(box).size(), 4u);
    for (const maxhost::OutletEvent &e : box.events()) EXPECT_TRUE(e.on_main) << e.text();
}

TEST_F(Threads, MessagesFromTheSchedulerThreadPutOutThere) {
    Box &box = create("zel.artnet.in");
    Sender sender;
    sender.send(0, pattern(4, 1));
    receiveAndDeliver(box, 1);
    box.clear_events();
    host().run_on_scheduler([&] { box.send_bang(); });
    const std::vector<maxhost::OutletEvent> events = box.events();
    ASSERT_EQ(events.size(), 2u);
    for (const maxhost::OutletEvent &e : events) EXPECT_TRUE(e.on_scheduler);
}

TEST_F(Threads, FreeingBoxesWhileDatagramsArriveLeavesNothingRunning) {
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        Sender sender;
        unsigned i = 0;
        while (!stop) {
            sender.send(i % 4, pattern(512, i));
            ++i;
            if (i % 64 == 0) std::this_thread::yield();
        }
    });
    // A box that keeps the engine alive, so that the others come and go on a
    // running I/O thread, and boxes that take the engine down with them.
    for (int round = 0; round < 2; ++round) {
        Box *keeper = round == 0 ? &create("zel.artnet.in @num_universes 4") : nullptr;
        for (int i = 0; i < 30; ++i) {
            Box &box = create("zel.artnet.in @num_universes 4 @changes_only 0");
            waitReceived(box, 1);  // a delivery is pending now
            if (i % 2 == 0) host().run_deferred();
            host().free_box(&box);
            host().run_deferred();  // must not reach the freed box
        }
        if (keeper) host().free_box(keeper);
    }
    stop = true;
    flood.join();
    EXPECT_EQ(host().run_deferred(), 0u);
}

}  // namespace
}  // namespace in_test
