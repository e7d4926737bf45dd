// `auto`: a poll at once and then one every 2.5 to 3 s of scheduler time; "add"
// when a node first answers, "remove" once it has let three polls in a row go
// unanswered. Driven in virtual time, one poll at a time.

#include "nodes_test_support.h"

namespace nodes_test {
namespace {

#ifdef __linux__

class Auto : public NodesTest {
protected:
    // Advances virtual time in small steps until the box has sent its next poll;
    // returns the scheduler time it went out at.
    double nextPoll(const EngineWatch &engine) {
        const std::uint64_t before = engine.sent();
        const double start = host().now_ms();
        while (engine.sent() == before) {
            if (host().now_ms() - start > 4000) {
                ADD_FAILURE() << "no poll within 4 s of scheduler time";
                return -1;
            }
            host().advance(5);
        }
        return host().now_ms();
    }
};

NodeReplies node(std::uint8_t last, const char *name, unsigned port) {
    return {{127, 0, 0, last}, name, std::string("Node ") + name, {{port}}};
}

TEST_F(Auto, NodesAreAddedWhenTheyAnswerAndRemovedAfterThreeSilentPolls) {
    FakeNodes nodes({{"127.0.0.2", node(2, "a", 1)}, {"127.0.0.4", node(4, "b", 2)}});
    nodes.setAnswering(1, false);
    EngineWatch engine;
    const std::uint64_t before = engine.sent();
    Box &box = create("zel.artnet.nodes @unicast_ip 127.0.0.2 @auto 1");
    EXPECT_EQ(engine.sent(), before + 1) << "the first poll goes out at creation";
    ASSERT_TRUE(engine.replies->waitFor(1));

    // Each step: the next poll, the box's output at it, and the replies it got.
    int replies = 1;
    double last = 0;
    auto step = [&](bool expectReplies, int answering) {
        box.clear_events();
        const double at = nextPoll(engine);
        const double interval = at - last;
        EXPECT_GE(interval, 2500);
        EXPECT_LE(interval, 3000 + 5);
        last = at;
        if (expectReplies) {
            replies += answering;
            EXPECT_TRUE(engine.replies->waitFor(replies));
        }
        return texts(box);
    };

    EXPECT_EQ(step(true, 1), std::vector<std::string>({"add 127.0.0.2 a \"Node a\" 1"}));
    // Node b comes up; node a answers on.
    nodes.setAnswering(1, true);
    EXPECT_TRUE(step(true, 2).empty());
    EXPECT_EQ(step(true, 2), std::vector<std::string>({"add 127.0.0.4 b \"Node b\" 2"}));
    // Node a falls silent: three unanswered polls, removed at the fourth.
    nodes.setAnswering(0, false);
    EXPECT_TRUE(step(true, 1).empty());  // the poll a did not answer
    EXPECT_TRUE(step(true, 1).empty());
    EXPECT_TRUE(step(true, 1).empty());
    EXPECT_EQ(step(true, 1), std::vector<std::string>({"remove 127.0.0.2"}));
    // Back again.
    nodes.setAnswering(0, true);
    EXPECT_TRUE(step(true, 2).empty());
    EXPECT_EQ(step(true, 2), std::vector<std::string>({"add 127.0.0.2 a \"Node a\" 1"}));
}

TEST_F(Auto, TurningItOffStopsThePollsAndForgetsTheNodes) {
    FakeNodes nodes({{"127.0.0.2", node(2, "a", 1)}});
    EngineWatch engine;
    Box &box = create("zel.artnet.nodes @unicast_ip 127.0.0.2 @auto 1");
    ASSERT_TRUE(engine.replies->waitFor(1));
    host().advance(3000);
    EXPECT_EQ(texts(box), std::vector<std::string>({"add 127.0.0.2 a \"Node a\" 1"}));
    ASSERT_TRUE(engine.replies->waitFor(2));
    box.send_text("auto 0");
    const std::uint64_t sent = engine.sent();
    host().advance(10000);
    EXPECT_EQ(engine.sent(), sent);
    EXPECT_EQ(host().pending_clocks(), 0u);
    // On again: the node is new to the box once more.
    box.clear_events();
    box.send_text("auto 1");
    ASSERT_TRUE(engine.replies->waitFor(3));
    host().advance(3000);
    EXPECT_EQ(texts(box), std::vector<std::string>({"add 127.0.0.2 a \"Node a\" 1"}));
}

#endif

}  // namespace
}  // namespace nodes_test
