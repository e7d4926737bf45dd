#include "sacn/wire/sync_packet.h"
#include "sacn/testing/wire_test_support.h"

#include <gtest/gtest.h>

namespace zelsacn::test {
namespace {

const Bytes cidBytes = {0xEF, 0x07, 0xC8, 0xDD, 0x00, 0x64, 0x44, 0x01,
                        0xA3, 0xA2, 0x45, 0x9E, 0xF8, 0xE6, 0x14, 0x3E};

// The synchronization packet as E1.31's table lays it out: 49 bytes.
Bytes standardSyncPacket(unsigned sequence = 0x09, unsigned syncHi = 0x1F, unsigned syncLo = 0x1A) {
    return Builder()
        .run({0x00, 0x10, 0x00, 0x00})  // preamble, postamble
        // ACN packet identifier
        .run({'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0x00, 0x00, 0x00})
        .run({0x70, 0x21})              // flags, length 33
        .run({0x00, 0x00, 0x00, 0x08})  // VECTOR_ROOT_E131_EXTENDED
        .run(cidBytes)                  // CID
        .run({0x70, 0x0B})              // flags, length 11
        .run({0x00, 0x00, 0x00, 0x01})  // VECTOR_E131_EXTENDED_SYNCHRONIZATION
        .u8(sequence)                   // sequence number
        .run({syncHi, syncLo})          // synchronization address
        .run({0x00, 0x00})              // reserved
        .bytes();
}

TEST(SyncPacketWire, OffsetsAreTheStandardsTable) {
    using O = SyncPacket::Offset;
    const struct {
        const char* field;
        std::size_t offset, standard;
    } fields[] = {
        {"framing flags and length", O::framingFlagsLength, 38},
        {"framing vector", O::framingVector, 40},
        {"sequence number", O::sequence, 44},
        {"synchronization address", O::syncAddress, 45},
        {"reserved", O::reserved, 47},
    };
    for (const auto& f : fields) EXPECT_EQ(f.offset, f.standard) << f.field;
    EXPECT_EQ(SyncPacket::wireSize, 49u);
}

TEST(SyncPacketWire, WritesTheStandardsLayoutByteForByte) {
    SyncPacket p;
    p.cid = Cid(Cid::Bytes{0xEF, 0x07, 0xC8, 0xDD, 0x00, 0x64, 0x44, 0x01, 0xA3, 0xA2, 0x45, 0x9E, 0xF8, 0xE6,
                           0x14, 0x3E});
    p.sequence = 9;
    p.syncAddress = *Universe::fromValue(7962);
    const Written w = writeOut(p);
    EXPECT_TRUE(w.guardIntact);
    EXPECT_EQ(w.reported, 49u);
    EXPECT_EQ(w.bytes, standardSyncPacket());

    const Written tooSmall = writeOut(p, 48);
    EXPECT_EQ(tooSmall.reported, 0u);
    EXPECT_TRUE(tooSmall.guardIntact);
}

TEST(SyncPacketWire, ReadsWhatItWritesAndIgnoresTheReservedBytes) {
    Bytes reservedSet = standardSyncPacket(200, 0xF9, 0xFF);
    reservedSet[47] = 0xAB;
    reservedSet[48] = 0xCD;
    Bytes padded = standardSyncPacket(1, 0x00, 0x01);
    padded.push_back(0x00);
    const struct {
        const char* name;
        Bytes datagram;
        unsigned sequence, address;
    } cases[] = {
        {"as written", standardSyncPacket(), 9, 7962},
        {"last universe, reserved bytes set", reservedSet, 200, 63999},
        {"universe 1, a byte after the packet", padded, 1, 1},
    };
    for (const auto& c : cases) {
        SyncPacket p;
        ASSERT_EQ(readFrom(p, c.datagram), ParseResult::Ok) << c.name;
        EXPECT_EQ(p.cid.bytes(), (Cid::Bytes{0xEF, 0x07, 0xC8, 0xDD, 0x00, 0x64, 0x44, 0x01, 0xA3, 0xA2, 0x45,
                                             0x9E, 0xF8, 0xE6, 0x14, 0x3E}))
            << c.name;
        EXPECT_EQ(p.sequence, c.sequence) << c.name;
        EXPECT_EQ(p.syncAddress.value(), c.address) << c.name;
        EXPECT_EQ(writeOut(p).bytes, standardSyncPacket(c.sequence, c.address >> 8, c.address & 0xFF))
            << c.name;
    }
}

}  // namespace
}  // namespace zelsacn::test
