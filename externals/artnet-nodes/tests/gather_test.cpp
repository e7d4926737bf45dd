// `bang`: one poll, then after `timeout` ms one "node" line per node that
// answered and "done <count>". Nodes are test sockets on the loopback.

#include "nodes_test_support.h"

namespace nodes_test {
namespace {

class Gather : public NodesTest {};

TEST_F(Gather, WithNoNodeAnsweringOnlyDoneComesAfterTheTimeout) {
    // The default destination, 127.0.0.1, is the engine's own socket, which
    // does not answer its own polls.
    Box &box = create("zel.artnet.nodes @timeout 500");
    Box &controller = create("zel.artnet.controller");
    (void)controller;
#ifdef __linux__
    EngineWatch engine;
    const std::uint64_t sent = engine.sent();
#endif
    box.send_bang();
#ifdef __linux__
    // The engine has weighed the poll and sent nothing for it.
    ASSERT_TRUE(zelartnet::testkit::eventually([&] { return engine.core->settledPollCount() == 1; }));
    EXPECT_EQ(engine.sent(), sent + 1);
#endif
    host().advance(499);
    EXPECT_TRUE(texts(box).empty());
    host().advance(1);
    EXPECT_EQ(texts(box), std::vector<std::string>({"done 0"}));
}

#ifdef __linux__

NodeReplies sixPortNode() {
    return {{127, 0, 0, 2}, "fake-1", "Fake Node One", {{0x101, 0x102, 0x103, 0x104}, {0x105, 0x106}}};
}
NodeReplies smallNode() {
    return {{127, 0, 0, 4}, "fake-2", "Fake Node Two", {{7}}};
}

TEST_F(Gather, EveryNodeThatAnsweredIsListedOnceWithAllItsPortsThenDone) {
    FakeNodes nodes({{"127.0.0.4", smallNode()}, {"127.0.0.2", sixPortNode()}});
    Box &box = create("zel.artnet.nodes @unicast_ip 127.0.0.4");
    EngineWatch engine;
    box.send_bang();
    ASSERT_TRUE(engine.replies->waitFor(3));
    host().advance(2999);
    EXPECT_TRUE(texts(box).empty()) << "the gathering ends only after the timeout";
    host().advance(1);
    EXPECT_EQ(texts(box),
              std::vector<std::string>({"node 127.0.0.2 fake-1 \"Fake Node One\" 257 258 259 260 261 262",
                                        "node 127.0.0.4 fake-2 \"Fake Node Two\" 7", "done 2"}));
    EXPECT_EQ(nodes.polls(), 1);
}

TEST_F(Gather, ABangDuringAGatheringStartsItOverAndNodesGoneSinceAreNotListed) {
    FakeNodes nodes({{"127.0.0.2", sixPortNode()}, {"127.0.0.4", smallNode()}});
    Box &box = create("zel.artnet.nodes @unicast_ip 127.0.0.2 @timeout 1000");
    EngineWatch engine;
    box.send_bang();
    ASSERT_TRUE(engine.replies->waitFor(3));
    host().advance(600);
    nodes.setAnswering(0, false);
    box.send_bang();
    ASSERT_TRUE(engine.replies->waitFor(4));
    host().advance(999);
    EXPECT_TRUE(texts(box).empty());
    host().advance(1);
    EXPECT_EQ(texts(box), std::vector<std::string>({"node 127.0.0.4 fake-2 \"Fake Node Two\" 7", "done 1"}));
}

#endif

}  // namespace
}  // namespace nodes_test
