// Floods of replies: the box keeps at most 1024 nodes and says so once, and
// every line it puts out leaves from its queue element on the main thread, a
// bounded number at a time, never from the scheduler thread that runs the
// clocks of every box.

#include "nodes_test_support.h"

#include <algorithm>
#include <string>

namespace nodes_test {
namespace {

#ifdef __linux__

// Lines put out per run of the box's queue element, as the README promises.
constexpr std::size_t linesPerRun = 64;
constexpr int cap = 1024;

class Bounds : public NodesTest {
protected:
    // Node i of a flood: 127.1.<i / 256>.<i % 256>, Port-Address i % 16.
    static std::string floodAddress(int i) {
        return "127.1." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    }
    static std::string floodLine(const char *selector, int i) {
        return std::string(selector) + " " + floodAddress(i) + " n Node " + std::to_string(i % 16);
    }

    // Sends one reply of each of `count` nodes from one test socket, not as an
    // answer to anything, and waits until the engine has handed them all to its
    // listeners. In batches, so that the engine's socket drops none.
    void flood(EngineWatch &engine, int count) {
        zelartnet::testkit::RawSocket socket;
        const int start = engine.replies->count();
        for (int i = 0; i < count;) {
            for (const int end = std::min(count, i + 100); i < end; ++i) {
                NodeReplies replies{
                    {127, 1, static_cast<std::uint8_t>(i / 256), static_cast<std::uint8_t>(i % 256)},
                    "n",
                    "Node",
                    {{static_cast<unsigned>(i % 16)}}};
                socket.sendTo(replies.encode()[0], "127.0.0.1");
            }
            ASSERT_TRUE(engine.replies->waitFor(start + i)) << "replies lost on the way";
        }
    }

    // Runs the main thread's queue until nothing is left; returns how many lines
    // the box put out in each run, `first` (what is out already) first.
    static std::vector<std::size_t> drain(Box &box, std::size_t first) {
        std::vector<std::size_t> runs{first};
        std::uint64_t before = box.event_count();
        while (host().run_deferred() > 0) {
            runs.push_back(static_cast<std::size_t>(box.event_count() - before));
            before = box.event_count();
        }
        return runs;
    }

    static std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (const maxhost::ConsoleLine &line : host().console()) {
            if (line.kind == maxhost::ConsoleLine::Kind::warning) out.push_back(line.text);
        }
        return out;
    }

    static void expectBoundedRuns(const std::vector<std::size_t> &runs, std::size_t total) {
        std::size_t sum = 0;
        for (std::size_t n : runs) {
            EXPECT_LE(n, linesPerRun);
            sum += n;
        }
        EXPECT_EQ(sum, total);
        EXPECT_GE(runs.size(), (total + linesPerRun - 1) / linesPerRun);
    }

    // Advances virtual time to the box's next poll (5 ms steps); the queue ran
    // once on the way, after the clock.
    void nextPoll(const EngineWatch &engine) {
        const std::uint64_t before = engine.sent();
        const double start = host().now_ms();
        while (engine.sent() == before) {
            ASSERT_LT(host().now_ms() - start, 4000) << "no poll within 4 s of scheduler time";
            host().advance(5);
        }
    }
};

const std::string fullWarning = "more than 1024 nodes answered: the others are not listed";

TEST_F(Bounds, AGatheringListsTheFirst1024NodesInChunksAndSaysSoOnce) {
    Box &box = create("zel.artnet.nodes @timeout 1000");
    EngineWatch engine;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("gathering " + std::to_string(round + 1));
        box.clear_events();
        box.send_bang();
        flood(engine, cap + 76);
        host().advance(1000);
        const std::vector<std::size_t> runs = drain(box, static_cast<std::size_t>(box.event_count()));
        expectBoundedRuns(runs, cap + 1);
        const std::vector<std::string> lines = texts(box);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(cap + 1));
        // Address order: 127.1.0.0, 127.1.0.1, ... 127.1.3.255.
        for (int i : {0, 1, 255, 256, cap - 1}) EXPECT_EQ(lines[i], floodLine("node", i));
        EXPECT_EQ(lines.back(), "done 1024");
        EXPECT_EQ(warnings(), std::vector<std::string>({fullWarning}));
    }
}

TEST_F(Bounds, AutoFollows1024NodesAndPutsOutTheirAddsAndRemovesInChunks) {
    EngineWatch engine;
    Box &box = create("zel.artnet.nodes @auto 1");
    flood(engine, cap + 76);
    nextPoll(engine);
    std::vector<std::size_t> runs = drain(box, static_cast<std::size_t>(box.event_count()));
    expectBoundedRuns(runs, cap);
    std::vector<std::string> lines = texts(box);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(cap));
    EXPECT_EQ(lines.front(), floodLine("add", 0));
    EXPECT_EQ(lines.back(), floodLine("add", cap - 1));
    EXPECT_EQ(warnings(), std::vector<std::string>({fullWarning}));

    // The same nodes answer again: nothing new, and no second warning.
    box.clear_events();
    flood(engine, cap + 76);
    nextPoll(engine);
    drain(box, 0);
    EXPECT_TRUE(texts(box).empty());
    EXPECT_EQ(warnings().size(), 1u);

    // Three polls answered by none: all 1024 removed at the poll after the third.
    for (int poll = 0; poll < 3; ++poll) nextPoll(engine);
    runs = drain(box, static_cast<std::size_t>(box.event_count()));
    expectBoundedRuns(runs, cap);
    lines = texts(box);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(cap));
    EXPECT_EQ(lines.front(), "remove " + floodAddress(0));
    EXPECT_EQ(lines.back(), "remove " + floodAddress(cap - 1));
}

TEST_F(Bounds, ANodeIsListedWithItsLowest1020PortAddresses) {
    // 300 replies of four ports from one node: Port-Addresses 1199 down to 0.
    std::vector<std::vector<unsigned>> ports;
    for (unsigned k = 300; k-- > 0;) ports.push_back({4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3});
    const std::vector<Bytes> replies = NodeReplies{{127, 0, 0, 9}, "big", "Big", ports}.encode();
    Box &box = create("zel.artnet.nodes @timeout 1000");
    EngineWatch engine;
    box.send_bang();
    zelartnet::testkit::RawSocket socket;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        socket.sendTo(replies[i], "127.0.0.1");
        if (i % 100 == 99) {
            ASSERT_TRUE(engine.replies->waitFor(static_cast<int>(i + 1)));
        }
    }
    host().advance(1000);
    drain(box, 0);
    std::string expected = "node 127.0.0.9 big Big";
    for (int p = 0; p < 1020; ++p) expected += " " + std::to_string(p);
    EXPECT_EQ(texts(box), std::vector<std::string>({expected, "done 1"}));
}

TEST_F(Bounds, EveryLineLeavesFromTheMainThread) {
    FakeNodes nodes({{"127.0.0.2", NodeReplies{{127, 0, 0, 2}, "a", "Node a", {{1}}}}});
    EngineWatch engine;
    std::vector<std::string> offMain;
    host().set_outlet_observer([&](const maxhost::OutletEvent &e) {
        if (!e.on_main || e.on_scheduler) offMain.push_back(e.text());
    });
    Box &gather = create("zel.artnet.nodes @unicast_ip 127.0.0.2 @timeout 500");
    Box &follow = create("zel.artnet.nodes @unicast_ip 127.0.0.2 @auto 1");
    ASSERT_TRUE(engine.replies->waitFor(1));
    gather.send_bang();
    ASSERT_TRUE(engine.replies->waitFor(2));
    host().advance(500);
    nextPoll(engine);
    drain(follow, 0);
    EXPECT_EQ(texts(gather), std::vector<std::string>({"node 127.0.0.2 a \"Node a\" 1", "done 1"}));
    EXPECT_EQ(texts(follow), std::vector<std::string>({"add 127.0.0.2 a \"Node a\" 1"}));
    EXPECT_TRUE(offMain.empty()) << offMain.front();
}

TEST_F(Bounds, ABoxFreedWithLinesWaitingLeavesNothingToRun) {
    Box &keeper = create("zel.artnet.nodes");  // keeps the engine running
    (void)keeper;
    EngineWatch engine;
    for (const char *text : {"zel.artnet.nodes @timeout 10", "zel.artnet.nodes @auto 1"}) {
        Box &box = create(text);
        box.send_bang();
        flood(engine, 200);
        host().advance(3000);  // the gathering or the interval ends: lines wait
        EXPECT_EQ(box.event_count(), 64u) << "one run so far, the rest waiting";
        host().free_box(&box);
        EXPECT_EQ(host().run_deferred(), 0u) << text;
    }
}

#endif

}  // namespace
}  // namespace nodes_test
