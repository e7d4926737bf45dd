// Cross-check against an independent decoder: Wireshark's Art-Net dissector reads
// a capture file of packets written by us. No live capture, no network traffic.
#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/packet_art_poll.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/poll_reply.h"
#include "artnet/testing/wire_test_support.h"
#include "artnet/testing/tshark_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace zelartnet::test {
namespace {

#if !defined(_WIN32)

using namespace zelartnet::testkit;

struct DmxCase {
    std::uint8_t sequence, physical, subUni, net;
    std::size_t length;
};

TEST(TsharkCrossCheck, WiresharkReadsOurArtDmxAsWritten) {
    if (!tsharkAvailable()) {
        GTEST_SKIP() << "tshark not found on PATH (Debian package tshark): Wireshark cross-check "
                        "not run";
    }
    const DmxCase cases[] = {
        {1, 0, 0x00, 0x00, 512}, {2, 0, 0x01, 0x00, 0},    {3, 0, 0x02, 0x00, 1},
        {4, 0, 0x03, 0x00, 5},   {5, 0, 0x04, 0x00, 511},  {6, 0, 0x23, 0x01, 512},
        {7, 0, 0x80, 0x00, 2},   {255, 3, 0xFF, 0x7F, 24}, {128, 1, 0x0F, 0x00, 510},
    };
    std::vector<Bytes> payloads;
    std::vector<Bytes> channels;
    for (const DmxCase& c : cases) {
        PacketArtOutput p;
        p.sequence = c.sequence;
        p.physical = c.physical;
        p.subUni = c.subUni;
        p.net = c.net;
        channels.push_back(pattern(c.length, c.sequence));
        std::copy(channels.back().begin(), channels.back().end(), p.data.begin());
        p.setLength(c.length);
        payloads.push_back(writeOut(p).bytes);
    }
    const std::string path = capturePath("dmx");
    writeCapture(path, payloads);

    const auto rows =
        dissect(path, {"artnet.header.opcode", "artnet.header.protver", "artnet.output.sequence",
                       "artnet.output.physical", "artnet.output.universe", "artnet.output.length",
                       "dmx_chan.data_filter"});
    std::remove(path.c_str());
    ASSERT_EQ(rows.size(), std::size(cases)) << "tshark did not dissect the capture";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DmxCase& c = cases[i];
        const auto& r = rows[i];
        SCOPED_TRACE("packet " + std::to_string(i) + " Length " + std::to_string(c.length));
        EXPECT_EQ(number(r[0]), 0x5000);
        EXPECT_EQ(number(r[1]), 14);
        EXPECT_EQ(number(r[2]), c.sequence);
        EXPECT_EQ(number(r[3]), c.physical);
        EXPECT_EQ(number(r[4]), c.net * 256 + c.subUni);
        EXPECT_EQ(number(r[5]), static_cast<long>(c.length));
        EXPECT_EQ(hexBytes(r[6]), channels[i]);
    }
}

// A later protocol version: Wireshark and our decoder read the same fields.
TEST(TsharkCrossCheck, WiresharkAndWeReadArtDmxOfALaterVersionAlike) {
    if (!tsharkAvailable()) {
        GTEST_SKIP() << "tshark not found on PATH (Debian package tshark): Wireshark cross-check "
                        "not run";
    }
    const std::vector<Bytes> datagrams = {
        Builder().id().run({0x00, 0x50, 0x00, 0x0F, 9, 0, 0x45, 0x03, 0x00, 0x04, 1, 2, 3, 4}).bytes(),
        Builder().id().run({0x00, 0x50, 0x01, 0x0E, 10, 0, 0x46, 0x03, 0x00, 0x02, 5, 6}).bytes(),
    };
    const std::string path = capturePath("version");
    writeCapture(path, datagrams);
    const auto rows =
        dissect(path, {"artnet.header.protver", "artnet.output.sequence", "artnet.output.universe",
                       "artnet.output.length", "dmx_chan.data_filter"});
    std::remove(path.c_str());
    ASSERT_EQ(rows.size(), datagrams.size()) << "tshark did not dissect the capture";
    const long versions[] = {15, 270};
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        SCOPED_TRACE("datagram " + std::to_string(i));
        EXPECT_EQ(number(rows[i][0]), versions[i]);
        PacketArtOutput packet;
        ASSERT_EQ(readFrom(packet, datagrams[i]), Ok);
        EXPECT_EQ(number(rows[i][1]), packet.sequence);
        EXPECT_EQ(number(rows[i][2]), packet.portAddress());
        EXPECT_EQ(number(rows[i][3]), static_cast<long>(packet.length()));
        EXPECT_EQ(hexBytes(rows[i][4]),
                  Bytes(packet.data.begin(), packet.data.begin() + static_cast<long>(packet.length())));
    }
}

TEST(TsharkCrossCheck, WiresharkReadsOurArtPollAndArtPollReply) {
    if (!tsharkAvailable()) {
        GTEST_SKIP() << "tshark not found on PATH (Debian package tshark): Wireshark cross-check "
                        "not run";
    }
    PacketArtPoll poll;
    poll.talkToMe = 0x06;
    poll.priority = 0x1C0;

    PacketArtPollReply reply;
    reply.ipAddress = {192, 168, 7, 21};
    reply.port = 0x1111;
    reply.versInfoH = 0x01;
    reply.versInfoL = 0x02;
    reply.status1 = 0x1E0;
    for (std::size_t i = 0; i < reply.shortName.size(); ++i) {
        reply.shortName[i] = static_cast<std::uint8_t>('a' + i);
    }
    reply.numPortsLo = 4;
    reply.style = 0x100;
    reply.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    reply.bindIp = {192, 168, 7, 20};
    reply.bindIndex = 2;
    reply.status2 = 0x0E;

    const std::string path = capturePath("poll");
    writeCapture(path, {writeOut(poll).bytes, writeOut(reply).bytes});
    const auto rows = dissect(
        path,
        {"artnet.header.opcode", "artnet.header.protver", "artnet.poll.talktome", "artnet.poll.diag_priority",
         "artnet.poll_reply.ip_address", "artnet.poll_reply.port_nr", "artnet.poll_reply.versinfo",
         "artnet.poll_reply.status", "artnet.poll_reply.short_name", "artnet.poll_reply.num_ports",
         "artnet.poll_reply.style", "artnet.poll_reply.mac", "artnet.poll_reply.bind_ip_address",
         "artnet.poll_reply.bind_index", "artnet.poll_reply.status2"});
    std::remove(path.c_str());
    ASSERT_EQ(rows.size(), 2u) << "tshark did not dissect the capture";

    EXPECT_EQ(number(rows[0][0]), 0x2000);
    EXPECT_EQ(number(rows[0][1]), 14);
    EXPECT_EQ(number(rows[0][2]), 0x06);
    EXPECT_EQ(number(rows[0][3]), 0xC0);

    const auto& r = rows[1];
    EXPECT_EQ(number(r[0]), 0x2100);
    EXPECT_EQ(r[4], "192.168.7.21");
    EXPECT_EQ(number(r[5]), 6454);
    EXPECT_EQ(number(r[6]), 0x0102);
    EXPECT_EQ(number(r[7]), 0xE0);
    EXPECT_EQ(r[8], "abcdefghijklmnopqr");
    EXPECT_EQ(number(r[9]), 4);
    EXPECT_EQ(number(r[10]), 0x00);
    EXPECT_EQ(r[11], "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(r[12], "192.168.7.20");
    EXPECT_EQ(number(r[13]), 2);
    EXPECT_EQ(number(r[14]), 0x0E);
}

TEST(TsharkCrossCheck, WiresharkReadsTheEnginesOwnArtPollReplies) {
    if (!tsharkAvailable()) {
        GTEST_SKIP() << "tshark not found on PATH (Debian package tshark): Wireshark cross-check "
                        "not run";
    }
    // Six inputs under Net 3 / Sub-Net 4 and one output under Net 0 / Sub-Net 1:
    // three replies, in the order of their Net and Sub-Net.
    NodeDescription node;
    node.ipAddress = {2, 0, 0, 1};
    node.shortName = "zel.artnet";
    node.longName = "zel.artnet on stage-left";
    node.inputPorts = {0x345, 0x346, 0x347, 0x348, 0x349, 0x34A};
    node.outputPorts = {0x012};
    node.replyCount = 7;
    node.reportText = "6 senders, 1 receiver";
    std::vector<Bytes> payloads;
    for (const PacketArtPollReply& reply : buildPollReplies(node)) payloads.push_back(writeOut(reply).bytes);
    ASSERT_EQ(payloads.size(), 3u);

    const std::string path = capturePath("engine-reply");
    writeCapture(path, payloads);
    const auto rows = dissect(
        path, {"artnet.header.opcode", "artnet.poll_reply.ip_address", "artnet.poll_reply.port_nr",
               "artnet.poll_reply.netswitch", "artnet.poll_reply.subswitch", "artnet.poll_reply.short_name",
               "artnet.poll_reply.long_name", "artnet.poll_reply.node_report", "artnet.poll_reply.num_ports",
               "artnet.poll_reply.port_types_1", "artnet.poll_reply.swin_1", "artnet.poll_reply.swout_1",
               "artnet.poll_reply.style", "artnet.poll_reply.bind_ip_address", "artnet.poll_reply.bind_index",
               "artnet.poll_reply.status2", "artnet.poll_reply.swin_2"});
    std::remove(path.c_str());
    ASSERT_EQ(rows.size(), 3u) << "tshark did not dissect the capture";
    struct Expected {
        long net, subnet, ports, type1, swin1, swout1;
        const char* report;
    };
    const Expected expected[] = {{0, 1, 1, 0x80, 0, 2, "#0001 [0007] 6 senders, 1 receiver"},
                                 {3, 4, 4, 0x40, 5, 0, "#0001 [0008] 6 senders, 1 receiver"},
                                 {3, 4, 2, 0x40, 9, 0, "#0001 [0009] 6 senders, 1 receiver"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("reply " + std::to_string(i + 1));
        const auto& r = rows[i];
        const Expected& e = expected[i];
        EXPECT_EQ(number(r[0]), 0x2100);
        EXPECT_EQ(r[1], "2.0.0.1");
        EXPECT_EQ(number(r[2]), 6454);
        EXPECT_EQ(number(r[3]), e.net);
        EXPECT_EQ(number(r[4]), e.subnet);
        EXPECT_EQ(r[5], "zel.artnet");
        EXPECT_EQ(r[6], "zel.artnet on stage-left");
        EXPECT_EQ(r[7], e.report);
        EXPECT_EQ(number(r[8]), e.ports);
        EXPECT_EQ(number(r[9]), e.type1);
        EXPECT_EQ(number(r[10]), e.swin1);
        EXPECT_EQ(number(r[11]), e.swout1);
        EXPECT_EQ(number(r[12]), 0x01);  // StController
        EXPECT_EQ(r[13], "2.0.0.1");
        EXPECT_EQ(number(r[14]), static_cast<long>(i + 1));
        EXPECT_EQ(number(r[15]) & 0x08, 0x08);
    }
    EXPECT_EQ(number(rows[1][16]), 6);
}

#else

TEST(TsharkCrossCheck, WiresharkReadsOurArtDmxAsWritten) {
    GTEST_SKIP() << "the Wireshark cross-check runs on the Linux build only";
}

#endif

}  // namespace
}  // namespace zelartnet::test
