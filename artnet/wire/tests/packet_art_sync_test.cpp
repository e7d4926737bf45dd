#include "artnet/wire/packet_art_sync.h"
#include "artnet/testing/wire_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace zelartnet::test {
namespace {

Bytes syncDatagram(unsigned aux1 = 0, unsigned aux2 = 0, unsigned verHi = 0x00, unsigned verLo = 0x0E) {
    return Builder().id().run({0x00, 0x52, verHi, verLo, aux1, aux2}).bytes();
}

TEST(SyncWire, WritesFourteenBytesWithProtocolVersion14) {
    PacketArtSync packet;
    EXPECT_EQ(packet.opCode, OpSync);
    const Written w = writeOut(packet);
    EXPECT_TRUE(w.guardIntact);
    EXPECT_TRUE(w.withinLimit);
    EXPECT_EQ(w.bytes,
              (Bytes{0x41, 0x72, 0x74, 0x2D, 0x4E, 0x65, 0x74, 0x00, 0x00, 0x52, 0x00, 0x0E, 0x00, 0x00}));
}

TEST(SyncWire, ReadsVersion14OnWhateverTheAuxBytesAndLength) {
    Bytes longer = syncDatagram();
    longer.insert(longer.end(), {0x01, 0x02, 0x03});
    const struct {
        std::string name;
        Bytes datagram;
        std::uint8_t aux1, aux2;
    } cases[] = {
        {"Version14", syncDatagram(), 0, 0},
        {"Version0x000F", syncDatagram(0, 0, 0x00, 0x0F), 0, 0},
        {"Version0xFF00", syncDatagram(0, 0, 0xFF, 0x00), 0, 0},
        {"AuxBytesSet", syncDatagram(0xAB, 0xCD), 0xAB, 0xCD},
        {"LongerDatagram", longer, 0, 0},
    };
    for (const auto& c : cases) {
        PacketArtSync packet;
        packet.aux1 = 0x11;
        packet.aux2 = 0x22;
        std::size_t consumed = 0;
        ASSERT_EQ(readFrom(packet, c.datagram, &consumed), Ok) << c.name;
        EXPECT_EQ(consumed, 14u) << c.name;
        EXPECT_EQ(packet.opCode, OpSync) << c.name;
        EXPECT_EQ(packet.aux1, c.aux1) << c.name;
        EXPECT_EQ(packet.aux2, c.aux2) << c.name;
    }
}

TEST(SyncWire, RefusesShortForeignOrOlderDatagramsAndLeavesThePacket) {
    std::vector<Bytes> refused;
    const Bytes whole = syncDatagram(0x01, 0x02);
    for (std::size_t n = 0; n < 14; ++n) {
        refused.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    }
    Bytes eighthByte = whole;
    eighthByte[7] = 0x01;
    refused.push_back(eighthByte);
    Bytes otherKind = whole;
    otherKind[8] = 0x01;  // 0x5201
    refused.push_back(otherKind);
    refused.push_back(syncDatagram(0x01, 0x02, 0x00, 0x0D));
    refused.push_back(syncDatagram(0x01, 0x02, 0x00, 0x00));

    for (const Bytes& datagram : refused) {
        PacketArtSync packet;
        packet.aux1 = 0x99;
        packet.aux2 = 0x98;
        std::size_t consumed = 99;
        EXPECT_EQ(readFrom(packet, datagram, &consumed), BadPacket) << datagram.size() << " bytes";
        EXPECT_EQ(consumed, 0u);
        EXPECT_EQ(packet.opCode, OpSync);
        EXPECT_EQ(packet.aux1, 0x99);
        EXPECT_EQ(packet.aux2, 0x98);
    }
}

}  // namespace
}  // namespace zelartnet::test
