#include "artnet/wire/packet_art_output.h"
#include "artnet/testing/wire_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace zelartnet::test {
namespace {

bool sameFields(const PacketArtOutput& a, const PacketArtOutput& b) {
    return a.opCode == b.opCode && a.sequence == b.sequence && a.physical == b.physical && a.net == b.net &&
           a.subUni == b.subUni && a.lengthHi == b.lengthHi && a.lengthLo == b.lengthLo && a.data == b.data;
}

Bytes dmxDatagram(unsigned sequence, unsigned physical, unsigned subUni, unsigned net, std::size_t length,
                  const Bytes& data, unsigned verHi = 0x00, unsigned verLo = 0x0E) {
    return Builder()
        .id()
        .run({0x00, 0x50, verHi, verLo, sequence, physical, subUni, net, static_cast<unsigned>(length >> 8),
              static_cast<unsigned>(length & 0xFF)})
        .run(data)
        .bytes();
}

struct DmxCase {
    std::string name;
    std::uint8_t sequence, physical, subUni, net;
    std::size_t length;
};
void PrintTo(const DmxCase& c, std::ostream* os) {
    *os << c.name;
}

const DmxCase dmxCases[] = {
    {"Length0", 1, 0, 0x00, 0x00, 0},
    {"Length1", 2, 0, 0x01, 0x00, 1},
    {"Length5Odd", 3, 0, 0x02, 0x00, 5},
    {"Length511", 4, 0, 0x03, 0x00, 511},
    {"Length512", 5, 0, 0x04, 0x00, 512},
    {"PortAddress0x0123", 6, 0, 0x23, 0x01, 512},
    {"SubUni0x80", 7, 0, 0x80, 0x00, 2},
    {"SubUni0xFFNet0x7F", 8, 0, 0xFF, 0x7F, 24},
    {"Sequence255Physical3", 255, 3, 0x10, 0x02, 16},
    {"Net0x80ReservedBitSet", 9, 0, 0x05, 0x80, 2},
};

class DmxWire : public ::testing::TestWithParam<DmxCase> {};

TEST_P(DmxWire, WritesTheWireTable) {
    const DmxCase& c = GetParam();
    const Bytes channels = pattern(c.length, static_cast<unsigned>(c.length) + 7);

    PacketArtOutput packet;
    packet.sequence = c.sequence;
    packet.physical = c.physical;
    packet.subUni = c.subUni;
    packet.net = c.net;
    packet.data.fill(0xEE);  // channels past Length must not go out
    std::copy(channels.begin(), channels.end(), packet.data.begin());
    packet.setLength(c.length);
    const PacketArtOutput before = packet;

    const Written w = writeOut(packet);
    EXPECT_TRUE(w.withinLimit);
    EXPECT_TRUE(w.guardIntact);
    EXPECT_EQ(w.bytes.size(), 18 + c.length);
    EXPECT_EQ(w.bytes, dmxDatagram(c.sequence, c.physical, c.subUni, c.net, c.length, channels));
    EXPECT_TRUE(sameFields(packet, before)) << "write changed the packet";
}

TEST_P(DmxWire, ReadsTheWireTable) {
    const DmxCase& c = GetParam();
    const Bytes channels = pattern(c.length, static_cast<unsigned>(c.length) + 11);
    const Bytes datagram = dmxDatagram(c.sequence, c.physical, c.subUni, c.net, c.length, channels);

    PacketArtOutput packet;
    packet.data.fill(0xEE);
    std::size_t consumed = 0;
    ASSERT_EQ(readFrom(packet, datagram, &consumed), Ok);
    EXPECT_EQ(consumed, datagram.size());
    EXPECT_EQ(packet.opCode, OpOutput);
    EXPECT_EQ(packet.sequence, c.sequence);
    EXPECT_EQ(packet.physical, c.physical);
    EXPECT_EQ(packet.subUni, c.subUni);
    EXPECT_EQ(packet.net, c.net);
    EXPECT_EQ(packet.length(), c.length);
    EXPECT_EQ(packet.portAddress(), c.net * 256 + c.subUni);
    // Net's top bit is reserved: with it set, the packet names no Port-Address.
    ASSERT_EQ(packet.address().has_value(), c.net < 0x80);
    if (packet.address()) {
        EXPECT_EQ(packet.address()->value(), c.net * 256 + c.subUni);
    }
    EXPECT_TRUE(std::equal(channels.begin(), channels.end(), packet.data.begin()));
    EXPECT_TRUE(std::all_of(packet.data.begin() + static_cast<std::ptrdiff_t>(c.length), packet.data.end(),
                            [](std::uint8_t b) { return b == 0xEE; }))
        << "channels past Length were overwritten";

    // Read back and written again, the datagram comes out unchanged.
    EXPECT_EQ(writeOut(packet).bytes, datagram);
}

INSTANTIATE_TEST_SUITE_P(Cases, DmxWire, ::testing::ValuesIn(dmxCases),
                         [](const auto& param) { return param.param.name; });

// A packet as constructed is an ArtDmx of no channels to Port-Address 0.
TEST(DmxWire, DefaultPacketWritesAnEmptyArtDmx) {
    EXPECT_EQ(writeOut(PacketArtOutput()).bytes, dmxDatagram(0, 0, 0, 0, 0, {}));
}

TEST(DmxWire, SetLengthSplitsHighAndLowAndKeepsAtMost512) {
    const struct {
        std::size_t requested;
        std::uint8_t hi, lo;
    } cases[] = {{0, 0, 0},      {5, 0, 5},   {255, 0, 0xFF}, {256, 1, 0},
                 {511, 1, 0xFF}, {512, 2, 0}, {513, 2, 0},    {70000, 2, 0}};
    for (const auto& c : cases) {
        PacketArtOutput packet;
        packet.setLength(c.requested);
        EXPECT_EQ(packet.lengthHi, c.hi) << c.requested;
        EXPECT_EQ(packet.lengthLo, c.lo) << c.requested;
        EXPECT_EQ(packet.length(), std::size_t{c.hi} * 256 + c.lo) << c.requested;
    }
}

TEST(DmxWire, LengthBytesSetAbove512ByHandStillWriteAConsistent512ChannelPacket) {
    PacketArtOutput packet;
    const Bytes channels = pattern(512, 3);
    std::copy(channels.begin(), channels.end(), packet.data.begin());
    packet.lengthHi = 0xFF;
    packet.lengthLo = 0xFF;
    const Written w = writeOut(packet);
    EXPECT_TRUE(w.withinLimit);
    EXPECT_TRUE(w.guardIntact);
    EXPECT_EQ(w.bytes, dmxDatagram(0, 0, 0, 0, 512, channels));
}

// Datagrams refused with BadPacket; the packet and cursor must stay as they were.
struct Refused {
    std::string name;
    Bytes datagram;
};
void PrintTo(const Refused& r, std::ostream* os) {
    *os << r.name;
}

std::vector<Refused> refusedDatagrams() {
    std::vector<Refused> out = {
        {"ProtocolVersion0x000D", dmxDatagram(1, 0, 0, 0, 2, {9, 9}, 0x00, 0x0D)},
        {"ProtocolVersion0x0000", dmxDatagram(1, 0, 0, 0, 2, {9, 9}, 0x00, 0x00)},
        {"Length513WithAllBytesPresent", dmxDatagram(1, 0, 0, 0, 513, pattern(513))},
        {"Length0xFFFF", dmxDatagram(1, 0, 0, 0, 0xFFFF, pattern(1006))},
        {"Length5ButFourBytes", dmxDatagram(1, 0, 0, 0, 5, {1, 2, 3, 4})},
        {"Length512But511Bytes", dmxDatagram(1, 0, 0, 0, 512, pattern(511))},
        {"Length1ButNoBytes", dmxDatagram(1, 0, 0, 0, 1, {})},
        {"OpCodeOfArtPoll", Builder().id().run({0x00, 0x20, 0x00, 0x0E, 1, 0, 0, 0, 0, 0}).bytes()},
    };
    Bytes eighthByte = dmxDatagram(1, 0, 0, 0, 2, {9, 9});
    eighthByte[7] = 0x01;
    out.push_back({"IdEighthByteNotZero", eighthByte});
    Bytes lowerCase = dmxDatagram(1, 0, 0, 0, 2, {9, 9});
    lowerCase[0] = 'a';
    out.push_back({"IdFirstByteDiffers", lowerCase});
    // Every length short of the 18 fixed bytes.
    const Bytes whole = dmxDatagram(1, 0, 0, 0, 0, {});
    for (std::size_t n = 0; n < 18; ++n) {
        out.push_back({"TruncatedTo" + std::to_string(n),
                       Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n))});
    }
    return out;
}

class DmxRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(DmxRefused, ReturnsBadPacketAndLeavesThePacketAsItWas) {
    PacketArtOutput packet;
    packet.sequence = 0x42;
    packet.net = 0x07;
    packet.subUni = 0x08;
    packet.setLength(3);
    packet.data.fill(0x5A);
    const PacketArtOutput before = packet;

    std::size_t consumed = 99;
    EXPECT_EQ(readFrom(packet, GetParam().datagram, &consumed), BadPacket);
    EXPECT_EQ(consumed, 0u) << "cursor moved on failure";
    EXPECT_TRUE(sameFields(packet, before)) << "packet changed on failure";
}

INSTANTIATE_TEST_SUITE_P(Cases, DmxRefused, ::testing::ValuesIn(refusedDatagrams()),
                         [](const auto& param) { return param.param.name; });

// Art-Net asks receivers to take any version from 14 on; the layout stays.
TEST(DmxWire, LaterProtocolVersionsAreRead) {
    const struct {
        unsigned hi, lo;
    } versions[] = {{0x00, 0x0E}, {0x00, 0x0F}, {0x00, 0xFF}, {0x01, 0x0E}, {0x01, 0x00}, {0xFF, 0xFF}};
    for (const auto& v : versions) {
        const Bytes datagram = dmxDatagram(7, 0, 0x45, 0x03, 4, {1, 2, 3, 4}, v.hi, v.lo);
        PacketArtOutput packet;
        std::size_t consumed = 0;
        ASSERT_EQ(readFrom(packet, datagram, &consumed), Ok) << v.hi << "/" << v.lo;
        EXPECT_EQ(consumed, 22u);
        EXPECT_EQ(packet.sequence, 7);
        EXPECT_EQ(packet.portAddress(), 0x0345);
        EXPECT_EQ(packet.length(), 4u);
        EXPECT_EQ(packet.data[3], 4);
    }
}

TEST(DmxWire, BytesAfterTheChannelsAreAcceptedAndNotConsumed) {
    Bytes datagram = dmxDatagram(9, 0, 0x01, 0x00, 5, {10, 20, 30, 40, 50});
    datagram.insert(datagram.end(), {0xDE, 0xAD, 0xBE});
    PacketArtOutput packet;
    std::size_t consumed = 0;
    ASSERT_EQ(readFrom(packet, datagram, &consumed), Ok);
    EXPECT_EQ(consumed, 23u);
    EXPECT_EQ(packet.length(), 5u);
    EXPECT_EQ(packet.data[4], 50);
}

TEST(DmxWire, Length0DecodesWithNoDataAndWritesBackAs18Bytes) {
    const Bytes datagram = dmxDatagram(1, 0, 0, 0, 0, {});
    PacketArtOutput packet;
    packet.data.fill(0x33);
    ASSERT_EQ(readFrom(packet, datagram), Ok);
    EXPECT_EQ(packet.length(), 0u);
    EXPECT_TRUE(
        std::all_of(packet.data.begin(), packet.data.end(), [](std::uint8_t b) { return b == 0x33; }));
    EXPECT_EQ(writeOut(packet).bytes, datagram);
}

}  // namespace
}  // namespace zelartnet::test
