#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/testing/wire_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace zelartnet::test {
namespace {

// Every field set, with 32-bit fields carrying bits above the low byte.
PacketArtPollReply fullReply() {
    PacketArtPollReply r;
    r.ipAddress = {192, 168, 1, 50};
    r.port = 0x1234;  // never written: the wire always says 6454
    r.versInfoH = 0x01;
    r.versInfoL = 0x02;
    r.netSwitch = 0x03;
    r.subSwitch = 0x04;
    r.oemHi = 0x05;
    r.oem = 0x06;
    r.ubeaVersion = 0x07;
    r.status1 = 0x1FF;
    r.estaManLo = 0x08;
    r.estaManHi = 0x09;
    for (std::size_t i = 0; i < r.shortName.size(); ++i) {
        r.shortName[i] = static_cast<std::uint8_t>('A' + i);  // 18 bytes, no zero
    }
    for (std::size_t i = 0; i < r.longName.size(); ++i) {
        r.longName[i] = static_cast<std::uint8_t>(0x20 + i);
    }
    for (std::size_t i = 0; i < r.nodeReport.size(); ++i) {
        r.nodeReport[i] = static_cast<std::uint8_t>(0xFF - i);
    }
    r.numPortsHi = 0x00;
    r.numPortsLo = 0x04;
    r.portTypes = {0xC0, 0x180, 0x45, -1};
    r.goodInput = {0x80, 0x08, 0x104, 0};
    r.goodOutput = {0x80, 0x82, 0x02, 0x01};
    r.swIn = {0x10, 0x11, 0x12, 0x13};
    r.swOut = {0x14, 0x15, 0x16, 0x17};
    r.swVideo = 0x100;
    r.swMacro = 0x1F1;
    r.swRemote = 0x12;
    r.style = 0x201;
    r.mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    r.bindIp = {10, 0, 0, 1};
    r.bindIndex = 0x01;
    r.status2 = 0x10E;
    return r;
}

Bytes toBytes(const std::array<std::uint8_t, 18>& a) {
    return Bytes(a.begin(), a.end());
}
Bytes toBytes(const std::array<std::uint8_t, 64>& a) {
    return Bytes(a.begin(), a.end());
}

// The wire form of fullReply(), spelled out field after field.
Bytes fullReplyBytes(unsigned spareAndFiller = 0x00, unsigned portLo = 0x36, unsigned portHi = 0x19) {
    const PacketArtPollReply r = fullReply();
    return Builder()
        .id()
        .run({0x00, 0x21})
        .run({192, 168, 1, 50})
        .run({portLo, portHi})
        .run({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xFF, 0x08, 0x09})
        .run(toBytes(r.shortName))
        .run(toBytes(r.longName))
        .run(toBytes(r.nodeReport))
        .run({0x00, 0x04})
        .run({0xC0, 0x80, 0x45, 0xFF})
        .run({0x80, 0x08, 0x04, 0x00})
        .run({0x80, 0x82, 0x02, 0x01})
        .run({0x10, 0x11, 0x12, 0x13})
        .run({0x14, 0x15, 0x16, 0x17})
        .run({0x00, 0xF1, 0x12})
        .fill(3, spareAndFiller)
        .run({0x01})
        .run({0x00, 0x11, 0x22, 0x33, 0x44, 0x55})
        .run({10, 0, 0, 1})
        .run({0x01, 0x0E})
        .fill(26, spareAndFiller)
        .bytes();
}

// What a read of fullReplyBytes() must give: each 32-bit field as its wire byte.
PacketArtPollReply fullReplyAsRead() {
    PacketArtPollReply r = fullReply();
    r.port = 6454;
    r.status1 = 0xFF;
    r.portTypes = {0xC0, 0x80, 0x45, 0xFF};
    r.goodInput = {0x80, 0x08, 0x04, 0x00};
    r.swVideo = 0x00;
    r.swMacro = 0xF1;
    r.style = 0x01;
    r.status2 = 0x0E;
    return r;
}

void expectSameFields(const PacketArtPollReply& a, const PacketArtPollReply& e, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(a.opCode, e.opCode);
    EXPECT_EQ(a.ipAddress, e.ipAddress);
    EXPECT_EQ(a.port, e.port);
    EXPECT_EQ(a.versInfoH, e.versInfoH);
    EXPECT_EQ(a.versInfoL, e.versInfoL);
    EXPECT_EQ(a.netSwitch, e.netSwitch);
    EXPECT_EQ(a.subSwitch, e.subSwitch);
    EXPECT_EQ(a.oemHi, e.oemHi);
    EXPECT_EQ(a.oem, e.oem);
    EXPECT_EQ(a.ubeaVersion, e.ubeaVersion);
    EXPECT_EQ(a.status1, e.status1);
    EXPECT_EQ(a.estaManLo, e.estaManLo);
    EXPECT_EQ(a.estaManHi, e.estaManHi);
    EXPECT_EQ(a.shortName, e.shortName);
    EXPECT_EQ(a.longName, e.longName);
    EXPECT_EQ(a.nodeReport, e.nodeReport);
    EXPECT_EQ(a.numPortsHi, e.numPortsHi);
    EXPECT_EQ(a.numPortsLo, e.numPortsLo);
    EXPECT_EQ(a.portTypes, e.portTypes);
    EXPECT_EQ(a.goodInput, e.goodInput);
    EXPECT_EQ(a.goodOutput, e.goodOutput);
    EXPECT_EQ(a.swIn, e.swIn);
    EXPECT_EQ(a.swOut, e.swOut);
    EXPECT_EQ(a.swVideo, e.swVideo);
    EXPECT_EQ(a.swMacro, e.swMacro);
    EXPECT_EQ(a.swRemote, e.swRemote);
    EXPECT_EQ(a.style, e.style);
    EXPECT_EQ(a.mac, e.mac);
    EXPECT_EQ(a.bindIp, e.bindIp);
    EXPECT_EQ(a.bindIndex, e.bindIndex);
    EXPECT_EQ(a.status2, e.status2);
}

TEST(PollReplyWire, WritesExactly239BytesOfTheWireTable) {
    const PacketArtPollReply packet = fullReply();
    const Written w = writeOut(packet);
    EXPECT_TRUE(w.guardIntact);
    ASSERT_EQ(w.bytes.size(), 239u);
    EXPECT_EQ(w.bytes, fullReplyBytes());
    expectSameFields(packet, fullReply(), "write changed the packet");
}

TEST(PollReplyWire, WritesPort6454SpareAndFillerZeroWhateverTheFieldsHold) {
    PacketArtPollReply packet;
    packet.port = 0;
    const Bytes zeros = writeOut(packet).bytes;
    packet.port = 0xFFFF;
    const Bytes ones = writeOut(packet).bytes;
    for (const Bytes* bytes : {&zeros, &ones}) {
        ASSERT_EQ(bytes->size(), 239u);
        EXPECT_EQ((*bytes)[14], 0x36);
        EXPECT_EQ((*bytes)[15], 0x19);
        for (std::size_t i = 197; i < 200; ++i) EXPECT_EQ((*bytes)[i], 0) << i;
        for (std::size_t i = 213; i < 239; ++i) EXPECT_EQ((*bytes)[i], 0) << i;
    }
}

TEST(PollReplyWire, ShortNameOf18NonZeroBytesTravelsWithoutTerminator) {
    const Bytes bytes = writeOut(fullReply()).bytes;
    ASSERT_EQ(bytes.size(), 239u);
    for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(bytes[26 + i], 'A' + i);
    EXPECT_EQ(bytes[44], 0x20) << "long name must start right after the 18 bytes";

    PacketArtPollReply back;
    ASSERT_EQ(readFrom(back, bytes), Ok);
    EXPECT_EQ(back.shortName, fullReply().shortName);
}

TEST(PollReplyWire, ReadsEveryFieldAndSkipsSpareAndFiller) {
    const struct {
        std::string name;
        Bytes datagram;
        std::uint16_t port;
    } cases[] = {
        {"Written", fullReplyBytes(), 6454},
        {"NonZeroSpareAndFiller", fullReplyBytes(0xAA), 6454},
        {"OtherPort", fullReplyBytes(0x00, 0x34, 0x12), 0x1234},
    };
    for (const auto& c : cases) {
        PacketArtPollReply packet;
        std::size_t consumed = 0;
        ASSERT_EQ(readFrom(packet, c.datagram, &consumed), Ok) << c.name;
        EXPECT_EQ(consumed, 239u) << c.name;
        PacketArtPollReply expected = fullReplyAsRead();
        expected.port = c.port;
        expectSameFields(packet, expected, c.name);
    }
}

// Bytes of 0x80 and above read as 128 to 255, never as negative numbers.
TEST(PollReplyWire, ReadsBytesAbove0x7FUnsigned) {
    Bytes datagram = fullReplyBytes();
    ASSERT_EQ(datagram.size(), 239u);
    datagram[194] = 0x80;  // SwVideo
    datagram[195] = 0xFF;  // SwMacro
    datagram[196] = 0x92;  // SwRemote
    datagram[200] = 0x81;  // Style
    datagram[212] = 0xFE;  // Status2
    datagram[23] = 0xC0;   // Status1
    PacketArtPollReply packet;
    ASSERT_EQ(readFrom(packet, datagram), Ok);
    EXPECT_EQ(packet.swVideo, 0x80);
    EXPECT_EQ(packet.swMacro, 0xFF);
    EXPECT_EQ(packet.swRemote, 0x92);
    EXPECT_EQ(packet.style, 0x81);
    EXPECT_EQ(packet.status2, 0xFE);
    EXPECT_EQ(packet.status1, 0xC0);
}

// Shorter replies: the decision is to accept from 207 bytes (through the MAC
// address) and to read each trailing field only when it arrived whole.
TEST(PollReplyWire, ShortRepliesReadTheWholeFieldsPresentAndZeroTheRest) {
    const Bytes whole = fullReplyBytes(0xAA);
    const struct {
        std::size_t length;
        bool bindIp, bindIndex, status2;
    } cases[] = {{207, false, false, false}, {208, false, false, false}, {210, false, false, false},
                 {211, true, false, false},  {212, true, true, false},   {213, true, true, true},
                 {214, true, true, true},    {238, true, true, true}};
    for (const auto& c : cases) {
        const Bytes datagram(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.length));
        PacketArtPollReply packet = fullReply();  // stale values must not survive
        packet.bindIp = {1, 2, 3, 4};
        packet.bindIndex = 0x77;
        packet.status2 = 0x77;
        std::size_t consumed = 0;
        ASSERT_EQ(readFrom(packet, datagram, &consumed), Ok) << c.length;
        EXPECT_EQ(consumed, c.length);

        PacketArtPollReply expected = fullReplyAsRead();
        if (!c.bindIp) expected.bindIp = {0, 0, 0, 0};
        if (!c.bindIndex) expected.bindIndex = 0;
        if (!c.status2) expected.status2 = 0;
        expectSameFields(packet, expected, std::to_string(c.length) + " bytes");
    }
}

TEST(PollReplyWire, LongerDatagramIsReadUpTo239) {
    Bytes datagram = fullReplyBytes();
    datagram.resize(300, 0xCC);
    PacketArtPollReply packet;
    std::size_t consumed = 0;
    ASSERT_EQ(readFrom(packet, datagram, &consumed), Ok);
    EXPECT_EQ(consumed, 239u);
    expectSameFields(packet, fullReplyAsRead(), "300 bytes");
}

TEST(PollReplyWire, RefusesBelow207BytesAndForeignDatagramsLeavingThePacket) {
    const Bytes whole = fullReplyBytes();
    std::vector<Bytes> refused;
    for (std::size_t n = 0; n < 207; ++n) {
        refused.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    }
    Bytes eighthByte = whole;
    eighthByte[7] = 0x01;
    refused.push_back(eighthByte);
    Bytes otherKind = whole;
    otherKind[9] = 0x20;
    refused.push_back(otherKind);

    for (const Bytes& datagram : refused) {
        PacketArtPollReply packet = fullReply();
        std::size_t consumed = 99;
        EXPECT_EQ(readFrom(packet, datagram, &consumed), BadPacket) << datagram.size() << " bytes";
        EXPECT_EQ(consumed, 0u);
        expectSameFields(packet, fullReply(), "refused " + std::to_string(datagram.size()));
        if (::testing::Test::HasFailure()) break;  // one report, not two hundred
    }
}

}  // namespace
}  // namespace zelartnet::test
