// Debian's OLA as a real Art-Net peer, in a network namespace of its own joined
// to ours by a veth pair (ours 2.0.0.1/8, OLA's 2.0.0.2/8), olad running as its
// own user: OLA's node shows up in zel.artnet.nodes; our process shows up in
// OLA's list of nodes for a universe; and OLA, which by default sends a
// universe only to the nodes that answered its poll with that universe as an
// output port, sends to our zel.artnet.in box.
//
// The test moves itself into a fresh namespace first and refuses to go on if it
// cannot; the broadcasts it makes never leave the two namespaces it creates.

#include "nodes_test_support.h"

#ifdef __linux__
#include "artnet/testing/ola_link.h"

#include <regex>
#endif

namespace nodes_test {
namespace {

#ifdef __linux__

using zelartnet::testkit::OlaClientRun;
using zelartnet::testkit::OlaDevice;
using zelartnet::testkit::OlaPeer;

class OlaPeerTest : public NodesTest {};

TEST_F(OlaPeerTest, OlaAndOurBoxesFindEachOtherAndOlaSendsToOurInputBox) {
    const zelartnet::testkit::OlaLink link({"ola_artnet", "ola_set_dmx"});
    if (!link.skip().empty()) GTEST_SKIP() << link.skip();
    ASSERT_EQ(link.failure(), "");
    OlaPeer ola(link.olaSide(),
                {"2.0.0.2",
                 "short_name = OLA-peer\nlong_name = OLA peer node\nalways_broadcast = false\n"
                 "use_limited_broadcast = false\nnet = 0\nsubnet = 0\n",
                 0});
    ASSERT_TRUE(ola.waitUntilAnswering()) << "olad did not answer on its RPC port:\n" << ola.log();
    OlaClientRun listing;
    const OlaDevice device = ola.artNetDevice(&listing);
    ASSERT_GT(device.id, 0) << "no ArtNet device in ola_dev_info's listing:\n" << listing.output;
    ASSERT_FALSE(device.outputPorts.empty()) << listing.output;

    // Our side first, so that OLA's poll, which patching its port sends, finds it.
    Box &in = create("zel.artnet.in @universe 1");
    Box &controller = create("zel.artnet.controller @universe 5 @mode 1");
    controller.send_bang();
    Box &nodes = create("zel.artnet.nodes @unicast 0");
    EngineWatch engine;

    // OLA's universe 1 out through its Art-Net device: Port-Address 1.
    ASSERT_EQ(ola.patch(device, device.outputPorts[0], false, 1), "");

    // OLA lists us among the nodes of that universe once it has our reply.
    OlaClientRun nodeList;
    EXPECT_TRUE(zelartnet::testkit::eventually(
        [&] {
            nodeList = ola.client("ola_artnet", {"-d", std::to_string(device.id), "-u", "1"});
            return nodeList.exitedZero() && nodeList.output.find("2.0.0.1") != std::string::npos;
        },
        10s))
        << "OLA's node list for universe 1:\n"
        << nodeList.output << "\nolad's log:\n"
        << ola.log();

    // OLA's node in ours: a broadcast poll to 2.255.255.255 on the link.
    // OLA has sent replies before (to its own polls); the one to this poll
    // comes after the bang has started gathering. Counted before the bang: OLA
    // can answer before a count taken after it, and the next reply would come
    // only with OLA's next poll of its own, seconds later.
    const int before = engine.replies->count();
    nodes.send_bang();
    ASSERT_TRUE(engine.replies->waitFor(before + 1)) << "no ArtPollReply from OLA";
    host().advance(3000);
    const std::vector<std::string> listed = texts(nodes);
    ASSERT_EQ(listed.size(), 2u) << ::testing::PrintToString(listed);
    EXPECT_TRUE(std::regex_match(listed[0], std::regex(R"(node 2\.0\.0\.2 OLA-peer "OLA peer node"( \d+)*)")))
        << listed[0];
    EXPECT_NE((" " + listed[0] + " ").find(" 1 "), std::string::npos) << "universe 1 among OLA's ports";
    EXPECT_EQ(listed[1], "done 1");

    // OLA sends its universe to us, the node that answered with it.
    // ola_set_dmx waits for olad to take the frame (ola_streaming_client does not).
    const OlaClientRun set = ola.client("ola_set_dmx", {"-u", "1", "-d", "10,20,30"});
    ASSERT_TRUE(set.succeededSilently()) << set.output;
    bool received = false;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!received && std::chrono::steady_clock::now() < end) {
        host().wait_for_main_work(5);
        host().run_deferred();
        for (const maxhost::OutletEvent &e : in.events()) {
            if (e.outlet == 0 && e.args.size() >= 3 && atom_getlong(&e.args[0]) == 10 &&
                atom_getlong(&e.args[1]) == 20 && atom_getlong(&e.args[2]) == 30) {
                received = true;
            }
        }
    }
    EXPECT_TRUE(received) << "OLA's ArtDmx never reached zel.artnet.in\n" << ola.log();
}

#endif

}  // namespace
}  // namespace nodes_test
