// `bang`: one poll, then after `timeout` ms one "node" line per node that
// answered and "done <count>". Nodes are test sockets on the loopback.

#include "nodes_test_support.h"

#include "engine/ipv4_address.h"

#include <array>
#include <iterator>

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

// The port fields of one reply, and the Port-Addresses the node is listed with.
struct PortCase {
    const char *address;
    const char *what;  // the node's long name
    std::uint8_t numPorts;
    std::array<std::uint8_t, 4> portTypes, swIn, swOut;
    const char *listed;
};

TEST_F(Gather, PortsAreTheOnesPortTypesMarksWhateverNumPortsSays) {
    const PortCase cases[] = {
        // QLC+ 4.12 announces four outputs with a NumPorts of 1.
        {"127.0.0.10", "QLC+ 4.12", 1, {0x80, 0x80, 0x80, 0x80}, {0, 0, 0, 0}, {0, 1, 2, 3}, "0 1 2 3"},
        {"127.0.0.11", "NumPorts right", 2, {0x80, 0x80, 0, 0}, {0, 0, 0, 0}, {5, 6, 7, 8}, "5 6"},
        {"127.0.0.12", "NumPorts 0", 0, {0, 0x80, 0, 0}, {0, 0, 0, 0}, {1, 9, 1, 1}, "9"},
        {"127.0.0.13", "NumPorts too high", 4, {0x80, 0, 0, 0}, {0, 0, 0, 0}, {3, 4, 5, 6}, "3"},
        // Input, input and output, output; the last port is neither.
        {"127.0.0.14", "inputs too", 3, {0x40, 0xC0, 0x80, 0x00}, {1, 2, 3, 4}, {5, 6, 7, 8}, "1 2 6 7"},
    };
    std::vector<std::pair<const char *, NodeReplies>> nodes;
    std::vector<std::string> expected;
    for (const PortCase &c : cases) {
        NodeReplies replies{{}, "case", c.what, {{}}};
        zelengine::Ipv4Address ip;
        ASSERT_TRUE(zelengine::Ipv4Address::parse(c.address, ip));
        const std::uint32_t a = ip.toUint();
        replies.ip = {static_cast<std::uint8_t>(a >> 24), static_cast<std::uint8_t>(a >> 16),
                      static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a)};
        replies.adjust = [c](zelartnet::PacketArtPollReply &r) {
            r.numPortsLo = c.numPorts;
            for (std::size_t i = 0; i < 4; ++i) {
                r.portTypes[i] = c.portTypes[i];
                r.swIn[i] = c.swIn[i];
                r.swOut[i] = c.swOut[i];
            }
        };
        nodes.emplace_back(c.address, replies);
        expected.push_back(std::string("node ") + c.address + " case \"" + c.what + "\" " + c.listed);
    }
    expected.push_back("done " + std::to_string(std::size(cases)));
    FakeNodes fake(nodes);
    Box &box = create(std::string("zel.artnet.nodes @timeout 1000 @unicast_ip ") + cases[0].address);
    EngineWatch engine;
    box.send_bang();
    ASSERT_TRUE(engine.replies->waitFor(static_cast<int>(std::size(cases))));
    host().advance(1000);
    EXPECT_EQ(texts(box), expected);
}

#endif

}  // namespace
}  // namespace nodes_test
