// Debian's OLA as a real Art-Net peer, in a network namespace of its own joined
// to ours by a veth pair (ours 2.0.0.1/8, OLA's 2.0.0.2/8), olad running as its
// own user: OLA's node shows up in zel.artnet.nodes; our process shows up in
// OLA's list of nodes for a universe; and OLA, which by default sends a
// universe only to the nodes that answered its poll with that universe as an
// output port, sends to our zel.artnet.in box; and the reply OLA's own poll
// gets announces a controller's configured universes before it ever outputs.
//
// OLA's list of nodes for a universe (`ola_artnet -u`) holds only receivers:
// the nodes whose ArtPollReply marks an output port (PortTypes bit 7) at that
// universe. A controller announces its universes as input ports (bit 6), as
// every sender does, so OLA never lists it, however right its reply. For the
// controller the test reads what OLA's poll got back instead, off OLA's end of
// the link, and has Wireshark's dissector decode it.
//
// The test moves itself into a fresh namespace first and refuses to go on if it
// cannot; the broadcasts it makes never leave the two namespaces it creates.

#include "nodes_test_support.h"

#ifdef __linux__
#include "artnet/testing/netns_support.h"
#include "artnet/testing/ola_link.h"
#include "artnet/testing/ola_peer.h"
#include "artnet/testing/tshark_support.h"

#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#endif

namespace nodes_test {
namespace {

#ifdef __linux__

using zelartnet::testkit::NetworkNamespace;
using zelartnet::testkit::OlaClientRun;
using zelartnet::testkit::OlaDevice;
using zelartnet::testkit::OlaPeer;

// Both sides of the link up and olad answering, with its ArtNet device found;
// the test's main thread in its own namespace until the test ends.
class OlaPeerTest : public NodesTest {
protected:
    void SetUp() override {
        NodesTest::SetUp();
        link_.emplace(std::initializer_list<const char *>{"ola_artnet", "ola_set_dmx"});
        if (!link_->skip().empty()) GTEST_SKIP() << link_->skip();
        ASSERT_EQ(link_->failure(), "");
        ola_.emplace(link_->olaSide(),
                     zelartnet::testkit::OlaPeerSettings{
                         "2.0.0.2",
                         "short_name = OLA-peer\nlong_name = OLA peer node\nalways_broadcast = false\n"
                         "use_limited_broadcast = false\nnet = 0\nsubnet = 0\n",
                         0});
        ASSERT_TRUE(ola_->waitUntilAnswering()) << "olad did not answer on its RPC port:\n" << ola_->log();
        OlaClientRun listing;
        device_ = ola_->artNetDevice(&listing);
        ASSERT_GT(device_.id, 0) << "no ArtNet device in ola_dev_info's listing:\n" << listing.output;
        ASSERT_FALSE(device_.outputPorts.empty()) << listing.output;
    }
    // olad ends before its namespace goes, and the test's thread goes back
    // before the boxes are freed, as the namespace it came from still holds.
    void TearDown() override {
        ola_.reset();
        link_.reset();
        NodesTest::TearDown();
    }

    OlaPeer &ola() { return *ola_; }
    const NetworkNamespace &olaSide() const { return link_->olaSide(); }
    const OlaDevice &device() const { return device_; }

private:
    std::optional<zelartnet::testkit::OlaLink> link_;
    std::optional<OlaPeer> ola_;
    OlaDevice device_;
};

TEST_F(OlaPeerTest, OlaAndOurBoxesFindEachOtherAndOlaSendsToOurInputBox) {
    const OlaDevice &device = this->device();
    OlaPeer &ola = this->ola();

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

// The ArtPollReplies of ours that reach OLA's end of the link (from 2.0.0.1,
// UDP port 6454), whole as they left the engine: read from a packet socket on
// vO, made in OLA's namespace, which sees each datagram without taking it from
// olad.
class RepliesToOla {
public:
    explicit RepliesToOla(const NetworkNamespace &olaSide) {
        olaSide.run([&] {
            fd_ = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
            sockaddr_ll at{};
            at.sll_family = AF_PACKET;
            at.sll_protocol = htons(ETH_P_IP);
            at.sll_ifindex = static_cast<int>(::if_nametoindex("vO"));
            ok_ = fd_ >= 0 && at.sll_ifindex != 0 &&
                  ::bind(fd_, reinterpret_cast<const sockaddr *>(&at), sizeof at) == 0;
        });
    }
    ~RepliesToOla() {
        if (fd_ >= 0) ::close(fd_);
    }
    RepliesToOla(const RepliesToOla &) = delete;
    RepliesToOla &operator=(const RepliesToOla &) = delete;

    bool ok() const { return ok_; }
    const std::vector<zelartnet::testkit::Bytes> &replies() const { return replies_; }

    // Waits until `count` replies have arrived; false at the failsafe deadline.
    bool waitFor(std::size_t count, std::chrono::milliseconds failsafe) {
        const auto deadline = std::chrono::steady_clock::now() + failsafe;
        while (ok_ && replies_.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd readable{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) != 1) return false;
            std::uint8_t packet[2048];
            const ssize_t n = ::recv(fd_, packet, sizeof packet, 0);
            if (n < 20) continue;
            // IPv4 (its header length in the low nibble), UDP, then Art-Net's
            // "Art-Net\0" and OpPollReply 0x2100 (low byte first).
            const std::size_t ip = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
            static const std::uint8_t from[4] = {2, 0, 0, 1};
            static const std::uint8_t artNet[10] = {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x21};
            if (static_cast<std::size_t>(n) < ip + 8 + sizeof artNet || packet[9] != IPPROTO_UDP ||
                std::memcmp(packet + 12, from, 4) != 0 || packet[ip] * 256 + packet[ip + 1] != 6454 ||
                std::memcmp(packet + ip + 8, artNet, sizeof artNet) != 0) {
                continue;
            }
            replies_.emplace_back(packet + ip + 8, packet + n);
        }
        return replies_.size() >= count;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
    std::vector<zelartnet::testkit::Bytes> replies_;
};

// The Port-Addresses that one ArtPollReply announces as input ports, as
// Wireshark's dissector reads `reply`: a row of "0x2100", NumPorts, then the
// PortTypes and the input port's universe of each of the four ports.
std::vector<long> announcedInputs(const zelartnet::testkit::Bytes &reply, std::string *decoded) {
    using namespace zelartnet::testkit;
    const std::string path = capturePath("ola_poll_reply");
    writeCapture(path, {reply});
    std::vector<std::string> fields = {"artnet.header.opcode", "artnet.poll_reply.num_ports"};
    for (int port = 1; port <= 4; ++port) {
        fields.push_back("artnet.poll_reply.port_types_" + std::to_string(port));
        fields.push_back("artnet.poll_reply.swin_" + std::to_string(port) + "_universe");
    }
    const std::vector<std::vector<std::string>> rows = dissect(path, fields);
    std::remove(path.c_str());
    std::vector<long> inputs;
    *decoded = rows.empty() ? "nothing" : ::testing::PrintToString(rows[0]);
    if (rows.size() != 1 || number(rows[0][0]) != 0x2100) return inputs;
    const long ports = number(rows[0][1]);
    for (long port = 0; port < ports && port < 4; ++port) {
        if (number(rows[0][2 + 2 * port]) & 0x40) inputs.push_back(number(rows[0][3 + 2 * port]));
    }
    return inputs;
}

// OLA polls whenever one of its output ports is patched to another universe.
// The reply that poll gets lists a controller at the Port-Addresses it is set
// to, from its creation and after each change of its settings, though it never
// outputs at them (mode 0, no bang): net 1, subnet 2, universe 3 is
// 1 * 256 + 2 * 16 + 3.
TEST_F(OlaPeerTest, OlasPollGetsAControllersSettingsBeforeItsFirstOutput) {
    if (!zelartnet::testkit::tsharkAvailable()) {
        GTEST_SKIP() << "tshark not found on PATH (Debian package tshark): it decodes our replies";
    }
    RepliesToOla replies(olaSide());
    ASSERT_TRUE(replies.ok()) << "no packet socket on OLA's end of the link";
    Box &controller = create("zel.artnet.controller @mode 0 @net 1 @subnet 2 @universe 3 @num_universes 2");
    // Its first frame, which the default mode sends before the arguments apply,
    // went to Port-Address 0; from here on it outputs nothing.
    const std::size_t outputsAsMade = controller.events().size();

    struct Step {
        const char *change;  // sent to the controller first; nullptr: none
        int olaUniverse;     // then OLA's output port is patched to it
        std::vector<long> announced;
    };
    const Step steps[] = {
        {nullptr, 1, {291, 292}},      {"universe 7", 2, {295, 296}},
        {"num_universes 1", 3, {295}}, {"num_channels 1025", 4, {295, 296, 297}},
        {"net 0", 5, {39, 40, 41}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.change ? step.change : "as created");
        if (step.change) {
            ASSERT_TRUE(controller.send_text(step.change));
        }
        ASSERT_EQ(ola().patch(device(), device().outputPorts[0], false, step.olaUniverse), "");
        // Replies that were on their way before the change may come first.
        std::vector<long> inputs;
        std::string decoded;
        for (std::size_t count = replies.replies().size() + 1;
             inputs != step.announced && replies.waitFor(count, std::chrono::seconds(10)); ++count) {
            inputs = announcedInputs(replies.replies().back(), &decoded);
        }
        EXPECT_EQ(inputs, step.announced)
            << "the last reply OLA's poll got, as tshark decodes it: " << decoded;
    }
    EXPECT_EQ(controller.events().size(), outputsAsMade)
        << "the controller output: every output bangs its outlet";
}

#endif

}  // namespace
}  // namespace nodes_test
