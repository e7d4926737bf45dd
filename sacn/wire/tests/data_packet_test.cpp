#include "sacn/wire/data_packet.h"
#include "sacn/testing/wire_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace zelsacn::test {
namespace {

Cid testCid() {
    return *Cid::fromText("10111213-1415-4617-9819-1a1b1c1d1e1f");
}

const Bytes cidBytes = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x46, 0x17,
                        0x98, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};

// A data packet as E1.31's table of the data packet lays it out, with its
// lengths spelled out: three slots, 129 bytes.
Bytes smallDataPacket() {
    return Builder()
        // Root layer.
        .run({0x00, 0x10})  // preamble size
        .run({0x00, 0x00})  // postamble size
        // ACN packet identifier
        .run({'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0x00, 0x00, 0x00})
        .run({0x70, 0x71})              // flags, length 113
        .run({0x00, 0x00, 0x00, 0x04})  // VECTOR_ROOT_E131_DATA
        .run(cidBytes)                  // CID
        // Framing layer.
        .run({0x70, 0x5B})              // flags, length 91
        .run({0x00, 0x00, 0x00, 0x02})  // VECTOR_E131_DATA_PACKET
        // source name, 64 bytes
        .run({'z', 'e', 'l', ' ', 0xC3, 0xA9})
        .fill(58, 0x00)
        .run({150})         // priority
        .run({0x1F, 0x1A})  // synchronization address 7962
        .run({0x2A})        // sequence number 42
        .run({0x80})        // options: preview
        .run({0x04, 0xD2})  // universe 1234
        // DMP layer.
        .run({0x70, 0x0E})        // flags, length 14
        .run({0x02})              // VECTOR_DMP_SET_PROPERTY
        .run({0xA1})              // address type and data type
        .run({0x00, 0x00})        // first property address
        .run({0x00, 0x01})        // address increment
        .run({0x00, 0x04})        // property value count: START code + 3
        .run({0x00})              // START code
        .run({0x01, 0xFF, 0x80})  // the slots
        .bytes();
}

DataPacket smallPacket() {
    DataPacket p;
    p.cid = testCid();
    p.sourceName = SourceName::fromText("zel \xC3\xA9");
    p.priority = 150;
    p.syncAddress = Universe::fromValue(7962);
    p.sequence = 42;
    p.options = option::preview;
    p.universe = *Universe::fromValue(1234);
    p.slots[0] = 0x01;
    p.slots[1] = 0xFF;
    p.slots[2] = 0x80;
    p.slotCount = 3;
    return p;
}

TEST(DataPacketWire, OffsetsAreTheStandardsTable) {
    using O = DataPacket::Offset;
    using R = RootLayer::Offset;
    const struct {
        const char* field;
        std::size_t offset, standard;
    } fields[] = {
        {"preamble size", R::preambleSize, 0},
        {"postamble size", R::postambleSize, 2},
        {"ACN packet identifier", R::identifier, 4},
        {"root flags and length", R::flagsLength, 16},
        {"root vector", R::vector, 18},
        {"CID", R::cid, 22},
        {"framing flags and length", O::framingFlagsLength, 38},
        {"framing vector", O::framingVector, 40},
        {"source name", O::sourceName, 44},
        {"priority", O::priority, 108},
        {"synchronization address", O::syncAddress, 109},
        {"sequence number", O::sequence, 111},
        {"options", O::options, 112},
        {"universe", O::universe, 113},
        {"DMP flags and length", O::dmpFlagsLength, 115},
        {"DMP vector", O::dmpVector, 117},
        {"address type and data type", O::addressDataType, 118},
        {"first property address", O::firstPropertyAddress, 119},
        {"address increment", O::addressIncrement, 121},
        {"property value count", O::propertyValueCount, 123},
        {"START code", O::startCode, 125},
        {"property values", O::slots, 126},
    };
    for (const auto& f : fields) EXPECT_EQ(f.offset, f.standard) << f.field;
    EXPECT_EQ(RootLayer::size, 38u);
    EXPECT_EQ(DataPacket::headerSize, 126u);
    EXPECT_EQ(DataPacket::maxWireSize, 638u);
}

TEST(DataPacketWire, WritesTheStandardsLayoutByteForByte) {
    const DataPacket packet = smallPacket();
    EXPECT_EQ(packet.wireSize(), 129u);
    const Written w = writeOut(packet);
    EXPECT_TRUE(w.guardIntact);
    EXPECT_EQ(w.reported, 129u);
    EXPECT_EQ(w.bytes, smallDataPacket());

    DataPacket decoded;
    ASSERT_EQ(readFrom(decoded, smallDataPacket()), ParseResult::Ok);
    EXPECT_EQ(decoded.cid, packet.cid);
    EXPECT_EQ(decoded.sourceName.view(), "zel \xC3\xA9");
    EXPECT_EQ(decoded.priority, 150);
    EXPECT_EQ(decoded.syncAddress, Universe::fromValue(7962));
    EXPECT_EQ(decoded.sequence, 42);
    EXPECT_TRUE(decoded.preview());
    EXPECT_FALSE(decoded.streamTerminated());
    EXPECT_FALSE(decoded.forceSynchronization());
    EXPECT_EQ(decoded.universe.value(), 1234);
    EXPECT_EQ(decoded.startCode, 0);
    ASSERT_EQ(decoded.slotCount, 3u);
    EXPECT_EQ(Bytes(decoded.slots.begin(), decoded.slots.begin() + 3), (Bytes{0x01, 0xFF, 0x80}));
}

// A full universe: 638 bytes, the lengths E1.31 gives for it (622, 600, 523
// and 513 property values).
TEST(DataPacketWire, FullUniverseIs638BytesWithTheStandardsLengths) {
    DataPacket packet = smallPacket();
    const Bytes values = pattern(512, 3);
    std::copy(values.begin(), values.end(), packet.slots.begin());
    packet.slotCount = 512;
    const Written w = writeOut(packet);
    ASSERT_EQ(w.bytes.size(), 638u);
    EXPECT_TRUE(w.guardIntact);
    EXPECT_EQ((Bytes{w.bytes[16], w.bytes[17]}), (Bytes{0x72, 0x6E}));
    EXPECT_EQ((Bytes{w.bytes[38], w.bytes[39]}), (Bytes{0x72, 0x58}));
    EXPECT_EQ((Bytes{w.bytes[115], w.bytes[116]}), (Bytes{0x72, 0x0B}));
    EXPECT_EQ((Bytes{w.bytes[123], w.bytes[124]}), (Bytes{0x02, 0x01}));
    EXPECT_EQ(w.bytes, dataDatagram({"zel \xC3\xA9", 150, 7962, 42, 0x80, 1234, 0, values}));
}

TEST(DataPacketWire, WritesEveryFieldWhereItBelongs) {
    const struct {
        const char* name;
        std::string sourceName;
        unsigned priority, sync, sequence, options, universe, startCode;
        std::size_t slots;
    } cases[] = {
        {"no slots", "a", 100, 0, 0, 0x00, 1, 0x00, 0},
        {"one slot", "", 0, 1, 1, 0x40, 2, 0x00, 1},
        {"stream terminated", "console", 200, 63999, 255, 0x40, 63999, 0x00, 24},
        {"force synchronization", "x", 7, 2, 128, 0x20, 256, 0x00, 511},
        {"every option bit", "b", 1, 0, 17, 0xFF, 513, 0x00, 100},
        {"per-address priority", "c", 100, 0, 3, 0x00, 5, 0xDD, 512},
        {"63-byte name", std::string(63, 'n'), 99, 4, 9, 0x00, 6, 0x17, 2},
    };
    for (const auto& c : cases) {
        DataPacket p;
        p.cid = testCid();
        p.sourceName = SourceName::fromText(c.sourceName);
        p.priority = static_cast<std::uint8_t>(c.priority);
        p.syncAddress = c.sync == 0 ? std::nullopt : Universe::fromValue(c.sync);
        p.sequence = static_cast<std::uint8_t>(c.sequence);
        p.options = static_cast<std::uint8_t>(c.options);
        p.universe = *Universe::fromValue(c.universe);
        p.startCode = static_cast<std::uint8_t>(c.startCode);
        const Bytes values = pattern(c.slots, c.sequence);
        std::copy(values.begin(), values.end(), p.slots.begin());
        p.slotCount = c.slots;
        const Bytes expected = dataDatagram(
            {c.sourceName, c.priority, c.sync, c.sequence, c.options, c.universe, c.startCode, values});
        const Written w = writeOut(p);
        EXPECT_TRUE(w.guardIntact) << c.name;
        EXPECT_EQ(w.bytes, expected) << c.name;

        DataPacket back;
        ASSERT_EQ(readFrom(back, expected), ParseResult::Ok) << c.name;
        EXPECT_EQ(writeOut(back).bytes, expected) << c.name;
        EXPECT_EQ(back.priority, c.priority) << c.name;
        EXPECT_EQ(back.options, c.options) << c.name;
        EXPECT_EQ(back.startCode, c.startCode) << c.name;
        EXPECT_EQ(back.slotCount, c.slots) << c.name;
    }
}

// What no valid packet can carry goes out as the nearest valid one, so that a
// receiver never refuses what this layer writes.
TEST(DataPacketWire, WritesOutOfRangeFieldsAsTheNearestValidPacket) {
    DataPacket p = smallPacket();
    p.priority = 255;
    p.slotCount = 9999;
    const Written w = writeOut(p);
    ASSERT_EQ(w.bytes.size(), 638u);
    EXPECT_EQ(w.bytes[108], 200);
    DataPacket back;
    ASSERT_EQ(readFrom(back, w.bytes), ParseResult::Ok);
    EXPECT_EQ(back.priority, 200);
    EXPECT_EQ(back.slotCount, 512u);
}

TEST(DataPacketWire, WritesNothingIntoTooSmallABuffer) {
    const DataPacket p = smallPacket();
    const Written shortBy1 = writeOut(p, 128);
    EXPECT_EQ(shortBy1.reported, 0u);
    EXPECT_TRUE(shortBy1.guardIntact) << "wrote into a buffer it was told is too small";
    EXPECT_EQ(writeOut(p, 129).reported, 129u);
}

TEST(DataPacketWire, ReadLeavesSlotsPastTheCountAndIgnoresBytesAfterThePacket) {
    Bytes datagram = smallDataPacket();
    datagram.insert(datagram.end(), {0xEE, 0xEE, 0xEE});  // padding after the root PDU
    DataPacket p;
    p.slots.fill(0x55);
    ASSERT_EQ(readFrom(p, datagram), ParseResult::Ok);
    EXPECT_EQ(p.slotCount, 3u);
    EXPECT_EQ(p.slots[2], 0x80);
    EXPECT_EQ(p.slots[3], 0x55);
    EXPECT_EQ(p.slots[511], 0x55);
}

TEST(DataPacketTemplate, WritesWhatDataPacketWritesForTheSameFields) {
    const struct {
        const char* name;
        unsigned priority, sync;
        std::string sourceName;
        unsigned universe, sequence, options, startCode;
        std::size_t slots;
    } cases[] = {
        {"defaults", 100, 0, "", 1, 0, 0x00, 0x00, 512},
        {"short universe", 150, 7, "zel.sacn", 42, 9, 0x00, 0x00, 24},
        {"no slots", 0, 0, "z", 63999, 255, 0x40, 0x00, 0},
        {"terminated, preview", 200, 63999, std::string(70, 'q'), 300, 17, 0xC0, 0x00, 1},
        {"per-address priority", 120, 0, "p", 2, 3, 0x00, 0xDD, 512},
        {"priority above 200", 201, 0, "p", 2, 3, 0x00, 0x00, 10},
    };
    for (const auto& c : cases) {
        const Bytes values = pattern(c.slots, c.universe);
        const std::optional<Universe> sync = c.sync == 0 ? std::nullopt : Universe::fromValue(c.sync);
        const DataPacketTemplate tmpl(testCid(), SourceName::fromText(c.sourceName),
                                      static_cast<std::uint8_t>(c.priority), sync);
        const Written fromTemplate = writeGuarded([&](std::uint8_t* out, std::size_t room) {
            return tmpl.write(out, room, *Universe::fromValue(c.universe),
                              static_cast<std::uint8_t>(c.sequence), static_cast<std::uint8_t>(c.options),
                              values.empty() ? nullptr : values.data(), values.size(),
                              static_cast<std::uint8_t>(c.startCode));
        });
        DataPacket p;
        p.cid = testCid();
        p.sourceName = SourceName::fromText(c.sourceName);
        p.priority = static_cast<std::uint8_t>(c.priority);
        p.syncAddress = sync;
        p.universe = *Universe::fromValue(c.universe);
        p.sequence = static_cast<std::uint8_t>(c.sequence);
        p.options = static_cast<std::uint8_t>(c.options);
        p.startCode = static_cast<std::uint8_t>(c.startCode);
        std::copy(values.begin(), values.end(), p.slots.begin());
        p.slotCount = c.slots;
        EXPECT_TRUE(fromTemplate.guardIntact) << c.name;
        EXPECT_EQ(fromTemplate.reported, 126 + c.slots) << c.name;
        EXPECT_EQ(fromTemplate.bytes, writeOut(p).bytes) << c.name;
    }
}

// One template, many universes and frames: nothing of one packet stays in the
// next, and the setters change exactly their field.
TEST(DataPacketTemplate, EachWriteStandsAloneAndSettersPatchTheirField) {
    DataPacketTemplate tmpl(testCid(), SourceName::fromText("first"), 100, std::nullopt);
    const Bytes full = pattern(512, 1);
    const Bytes few = pattern(5, 2);
    std::vector<std::uint8_t> buffer(638, 0xCC);
    ASSERT_EQ(
        tmpl.write(buffer.data(), buffer.size(), *Universe::fromValue(1), 1, 0, full.data(), full.size()),
        638u);
    ASSERT_EQ(
        tmpl.write(buffer.data(), buffer.size(), *Universe::fromValue(2), 2, 0x40, few.data(), few.size()),
        131u);
    buffer.resize(131);
    EXPECT_EQ(buffer, dataDatagram({"first", 100, 0, 2, 0x40, 2, 0, few}));

    tmpl.setPriority(250);
    tmpl.setSyncAddress(Universe::fromValue(9));
    tmpl.setSourceName(SourceName::fromText("second"));
    const Cid other = *Cid::fromText("ffffffff-0000-4000-8000-000000000001");
    tmpl.setCid(other);
    const Written w = writeGuarded([&](std::uint8_t* out, std::size_t room) {
        return tmpl.write(out, room, *Universe::fromValue(3), 3, 0, few.data(), few.size());
    });
    DataPacket p;
    ASSERT_EQ(readFrom(p, w.bytes), ParseResult::Ok);
    EXPECT_EQ(p.cid, other);
    EXPECT_EQ(p.sourceName.view(), "second");
    EXPECT_EQ(p.priority, 200);
    EXPECT_EQ(p.syncAddress, Universe::fromValue(9));
    EXPECT_EQ(p.universe.value(), 3);
    tmpl.setSyncAddress(std::nullopt);
    std::uint8_t again[DataPacket::maxWireSize];
    ASSERT_EQ(tmpl.write(again, sizeof again, *Universe::fromValue(3), 3, 0, nullptr, 0), 126u);
    EXPECT_EQ(again[109], 0);
    EXPECT_EQ(again[110], 0);
}

TEST(DataPacketTemplate, WritesNothingIntoTooSmallABufferAndCutsAt512Slots) {
    const DataPacketTemplate tmpl(testCid());
    const Bytes values = pattern(600, 4);
    const Written tooSmall = writeGuarded(
        [&](std::uint8_t* out, std::size_t) {
            return tmpl.write(out, 637, *Universe::fromValue(1), 0, 0, values.data(), 512);
        },
        637);
    EXPECT_EQ(tooSmall.reported, 0u);
    EXPECT_TRUE(tooSmall.guardIntact);
    const Written cut = writeGuarded([&](std::uint8_t* out, std::size_t room) {
        return tmpl.write(out, room, *Universe::fromValue(1), 0, 0, values.data(), values.size());
    });
    EXPECT_EQ(cut.reported, 638u);
    EXPECT_TRUE(cut.guardIntact);
    EXPECT_EQ(Bytes(cut.bytes.begin() + 126, cut.bytes.end()), Bytes(values.begin(), values.begin() + 512));
}

}  // namespace
}  // namespace zelsacn::test
