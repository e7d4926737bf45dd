#include "sacn/wire/parse_packet.h"
#include "sacn/testing/wire_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zelsacn::test {
namespace {

Bytes dataWith(std::size_t slots) {
    DataFields f;
    f.universe = 7;
    f.slots = pattern(slots, 5);
    return dataDatagram(f);
}
const Bytes validData = dataWith(24);  // 150 bytes
const Bytes validSync = syncDatagram(3, 7);
const Bytes validDiscovery = discoveryDatagram("desk", 1, 2, {1, 256, 63999});  // 126 bytes

// A copy of `base` with one change.
Bytes with(const Bytes& base, const std::function<void(Bytes&)>& change) {
    Bytes b = base;
    change(b);
    return b;
}
void put16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
void put32(Bytes& b, std::size_t at, unsigned long v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
// A layer's Flags & Length word with other flags or another length.
void flagsLength(Bytes& b, std::size_t at, unsigned flags, unsigned length) {
    put16(b, at, flags << 12 | length);
}

struct Case {
    std::string name;
    Bytes datagram;
    ParseResult expected;
};

// Malformed and foreign datagrams, each with the one thing wrong with it. The
// offsets are spelled out as numbers from the standard's tables.
std::vector<Case> refusedDatagrams() {
    const ParseResult bad = ParseResult::BadPacket;
    const ParseResult unsupported = ParseResult::Unsupported;
    std::vector<Case> cases = {
        // Root layer (E1.31 section 5).
        {"empty", {}, bad},
        {"preamble size 0x0011", with(validData, [](Bytes& b) { put16(b, 0, 0x0011); }), bad},
        {"preamble size 0", with(validData, [](Bytes& b) { put16(b, 0, 0x0000); }), bad},
        {"postamble size 1", with(validData, [](Bytes& b) { put16(b, 2, 0x0001); }), bad},
        {"identifier ASC-E1.18", with(validData, [](Bytes& b) { b[12] = '8'; }), bad},
        {"identifier's last byte", with(validData, [](Bytes& b) { b[15] = 0x01; }), bad},
        {"root flags 0x6", with(validData, [](Bytes& b) { flagsLength(b, 16, 0x6, 134); }), bad},
        {"root flags 0xF", with(validData, [](Bytes& b) { flagsLength(b, 16, 0xF, 134); }), bad},
        {"root length past the datagram", with(validData, [](Bytes& b) { flagsLength(b, 16, 0x7, 135); }),
         bad},
        {"root length one short", with(validData, [](Bytes& b) { flagsLength(b, 16, 0x7, 133); }), bad},
        {"root length 0", with(validData, [](Bytes& b) { flagsLength(b, 16, 0x7, 0); }), bad},
        {"root length of the CID alone", with(validData, [](Bytes& b) { flagsLength(b, 16, 0x7, 22); }), bad},
        {"root vector 3 (draft DMX)", with(validData, [](Bytes& b) { put32(b, 18, 3); }), unsupported},
        {"root vector 5 (RPT)", with(validData, [](Bytes& b) { put32(b, 18, 5); }), unsupported},
        {"root vector 0x0A (LLRP)", with(validData, [](Bytes& b) { put32(b, 18, 0x0A); }), unsupported},
        {"root vector 0", with(validData, [](Bytes& b) { put32(b, 18, 0); }), unsupported},
        // Data packet framing layer (6.2).
        {"data framing flags 0x6", with(validData, [](Bytes& b) { flagsLength(b, 38, 0x6, 112); }), bad},
        {"data framing length +1", with(validData, [](Bytes& b) { flagsLength(b, 38, 0x7, 113); }), bad},
        {"data framing length -1", with(validData, [](Bytes& b) { flagsLength(b, 38, 0x7, 111); }), bad},
        {"data root with sync framing vector", with(validData, [](Bytes& b) { put32(b, 40, 1); }), bad},
        {"data framing vector 3", with(validData, [](Bytes& b) { put32(b, 40, 3); }), bad},
        {"priority 201", with(validData, [](Bytes& b) { b[108] = 201; }), bad},
        {"priority 255", with(validData, [](Bytes& b) { b[108] = 255; }), bad},
        {"sync address 64000", with(validData, [](Bytes& b) { put16(b, 109, 64000); }), bad},
        {"sync address 64214", with(validData, [](Bytes& b) { put16(b, 109, 64214); }), bad},
        {"sync address 65535", with(validData, [](Bytes& b) { put16(b, 109, 65535); }), bad},
        {"universe 0", with(validData, [](Bytes& b) { put16(b, 113, 0); }), bad},
        {"universe 64000", with(validData, [](Bytes& b) { put16(b, 113, 64000); }), bad},
        {"universe 64214 (discovery)", with(validData, [](Bytes& b) { put16(b, 113, 64214); }), bad},
        {"universe 65535", with(validData, [](Bytes& b) { put16(b, 113, 65535); }), bad},
        // DMP layer (7).
        {"DMP flags 0x6", with(validData, [](Bytes& b) { flagsLength(b, 115, 0x6, 35); }), bad},
        {"DMP length +1", with(validData, [](Bytes& b) { flagsLength(b, 115, 0x7, 36); }), bad},
        {"DMP length -1", with(validData, [](Bytes& b) { flagsLength(b, 115, 0x7, 34); }), bad},
        {"DMP vector 0x01", with(validData, [](Bytes& b) { b[117] = 0x01; }), bad},
        {"DMP vector 0x03", with(validData, [](Bytes& b) { b[117] = 0x03; }), bad},
        {"address and data type 0xA2", with(validData, [](Bytes& b) { b[118] = 0xA2; }), bad},
        {"address and data type 0x00", with(validData, [](Bytes& b) { b[118] = 0x00; }), bad},
        {"first property address 1", with(validData, [](Bytes& b) { put16(b, 119, 1); }), bad},
        {"address increment 0", with(validData, [](Bytes& b) { put16(b, 121, 0); }), bad},
        {"address increment 2", with(validData, [](Bytes& b) { put16(b, 121, 2); }), bad},
        {"property value count +1", with(validData, [](Bytes& b) { put16(b, 123, 26); }), bad},
        {"property value count -1", with(validData, [](Bytes& b) { put16(b, 123, 24); }), bad},
        {"property value count 0", with(validData, [](Bytes& b) { put16(b, 123, 0); }), bad},
        {"property value count 514 (513 slots)", dataWith(513), bad},
        // Synchronization packet (6.3).
        {"sync framing flags 0x6", with(validSync, [](Bytes& b) { flagsLength(b, 38, 0x6, 11); }), bad},
        {"sync framing length 12", with(validSync, [](Bytes& b) { flagsLength(b, 38, 0x7, 12); }), bad},
        {"sync framing length 10", with(validSync, [](Bytes& b) { flagsLength(b, 38, 0x7, 10); }), bad},
        {"sync one byte longer, lengths to match",
         with(validSync,
              [](Bytes& b) {
                  b.push_back(0);
                  flagsLength(b, 16, 0x7, 34);
                  flagsLength(b, 38, 0x7, 12);
              }),
         bad},
        {"sync root length past the datagram", with(validSync, [](Bytes& b) { flagsLength(b, 16, 0x7, 34); }),
         bad},
        {"sync address 0", with(validSync, [](Bytes& b) { put16(b, 45, 0); }), bad},
        {"sync address 64000", with(validSync, [](Bytes& b) { put16(b, 45, 64000); }), bad},
        {"sync address 64214", with(validSync, [](Bytes& b) { put16(b, 45, 64214); }), bad},
        {"sync framing under the data root vector", with(validSync, [](Bytes& b) { put32(b, 18, 4); }), bad},
        {"extended framing vector 3", with(validSync, [](Bytes& b) { put32(b, 40, 3); }), unsupported},
        {"extended framing vector 0", with(validSync, [](Bytes& b) { put32(b, 40, 0); }), unsupported},
        {"extended root too short for a framing vector",
         with(validSync,
              [](Bytes& b) {
                  b.resize(43);
                  flagsLength(b, 16, 0x7, 27);
              }),
         bad},
        // Universe discovery packet (6.4, 8).
        {"discovery framing flags 0x6", with(validDiscovery, [](Bytes& b) { flagsLength(b, 38, 0x6, 88); }),
         bad},
        {"discovery framing length +1", with(validDiscovery, [](Bytes& b) { flagsLength(b, 38, 0x7, 89); }),
         bad},
        {"discovery list flags 0x6", with(validDiscovery, [](Bytes& b) { flagsLength(b, 112, 0x6, 14); }),
         bad},
        {"discovery list length -1", with(validDiscovery, [](Bytes& b) { flagsLength(b, 112, 0x7, 13); }),
         bad},
        {"discovery list length +2", with(validDiscovery, [](Bytes& b) { flagsLength(b, 112, 0x7, 16); }),
         bad},
        {"discovery list vector 2", with(validDiscovery, [](Bytes& b) { put32(b, 114, 2); }), bad},
        {"discovery list vector 0", with(validDiscovery, [](Bytes& b) { put32(b, 114, 0); }), bad},
        {"discovery list of an odd byte count",
         with(validDiscovery,
              [](Bytes& b) {
                  b.push_back(0x05);
                  flagsLength(b, 16, 0x7, 111);
                  flagsLength(b, 38, 0x7, 89);
                  flagsLength(b, 112, 0x7, 15);
              }),
         bad},
        {"discovery page after the last", with(validDiscovery, [](Bytes& b) { b[118] = 3; }), bad},
        {"discovery lists universe 0", with(validDiscovery, [](Bytes& b) { put16(b, 120, 0); }), bad},
        {"discovery lists universe 64000", with(validDiscovery, [](Bytes& b) { put16(b, 124, 64000); }), bad},
        {"discovery lists the discovery universe",
         with(validDiscovery, [](Bytes& b) { put16(b, 124, 64214); }), bad},
        {"discovery list out of order", with(validDiscovery, [](Bytes& b) { put16(b, 120, 300); }), bad},
        {"discovery list descending", discoveryDatagram("d", 0, 0, {9, 8}), bad},
        {"discovery list repeats a universe", discoveryDatagram("d", 0, 0, {8, 8}), bad},
    };
    std::vector<unsigned> tooMany;
    for (unsigned u = 1; u <= 513; ++u) tooMany.push_back(u);
    cases.push_back({"discovery list of 513 universes", discoveryDatagram("d", 0, 0, tooMany), bad});
    // Every datagram cut short, down to nothing.
    for (const auto& [kind, whole] : {std::pair{"data", validData}, std::pair{"sync", validSync},
                                      std::pair{"discovery", validDiscovery}}) {
        for (std::size_t n = 1; n < whole.size(); ++n) {
            cases.push_back({std::string(kind) + " cut to " + std::to_string(n) + " bytes",
                             Bytes(whole.begin(), whole.begin() + static_cast<long>(n)), bad});
        }
    }
    return cases;
}

ParseResult parseExact(const Bytes& datagram, SacnPacket& packet) {
    Bytes exact(datagram);
    exact.shrink_to_fit();
    return parseSacnPacket(exact.empty() ? nullptr : exact.data(), exact.size(), packet);
}

// What each slot holds before a refused datagram: a decoded packet of each
// kind, and nothing.
std::vector<SacnPacket> heldPackets() {
    SacnPacket data;
    SacnPacket sync;
    SacnPacket discovery;
    EXPECT_EQ(parseExact(dataWith(3), data), ParseResult::Ok);
    EXPECT_EQ(parseExact(syncDatagram(9, 63999), sync), ParseResult::Ok);
    EXPECT_EQ(parseExact(discoveryDatagram("held", 0, 0, {4}), discovery), ParseResult::Ok);
    return {SacnPacket(), data, sync, discovery};
}

std::string wireOf(const SacnPacket& packet) {
    std::uint8_t buffer[maxPacketSize];
    std::size_t n = 0;
    if (const auto* d = std::get_if<DataPacket>(&packet)) n = d->write(buffer, sizeof buffer);
    if (const auto* s = std::get_if<SyncPacket>(&packet)) n = s->write(buffer, sizeof buffer);
    if (const auto* u = std::get_if<DiscoveryPacket>(&packet)) n = u->write(buffer, sizeof buffer);
    return std::to_string(packet.index()) + ":" + std::string(reinterpret_cast<const char*>(buffer), n);
}

TEST(ParseSacnPacket, RefusesEveryMalformedOrForeignDatagramAndKeepsWhatItHeld) {
    const std::vector<SacnPacket> held = heldPackets();
    for (const Case& c : refusedDatagrams()) {
        for (const SacnPacket& before : held) {
            SacnPacket packet = before;
            EXPECT_EQ(parseExact(c.datagram, packet), c.expected) << c.name << ", holding " << before.index();
            EXPECT_EQ(wireOf(packet), wireOf(before)) << c.name << ": refused, but the packet changed";
        }
    }
    SacnPacket packet;
    EXPECT_EQ(parseSacnPacket(nullptr, 0, packet), ParseResult::BadPacket);
}

// Each kind's own reader refuses what parseSacnPacket refuses for it, and what
// is not its kind at all, leaving the packet as it was.
TEST(ParseSacnPacket, EachKindsReaderRefusesTheOthersAndTheMalformed) {
    DataPacket data;
    ASSERT_EQ(readFrom(data, dataWith(2)), ParseResult::Ok);
    SyncPacket sync;
    ASSERT_EQ(readFrom(sync, syncDatagram(1, 2)), ParseResult::Ok);
    DiscoveryPacket discovery;
    ASSERT_EQ(readFrom(discovery, discoveryDatagram("x", 0, 0, {5})), ParseResult::Ok);
    const Bytes dataBefore = writeOut(data).bytes;
    const Bytes syncBefore = writeOut(sync).bytes;
    const Bytes discoveryBefore = writeOut(discovery).bytes;
    for (const Case& c : refusedDatagrams()) {
        EXPECT_NE(readFrom(data, c.datagram), ParseResult::Ok) << c.name;
        EXPECT_NE(readFrom(sync, c.datagram), ParseResult::Ok) << c.name;
        EXPECT_NE(readFrom(discovery, c.datagram), ParseResult::Ok) << c.name;
    }
    for (const Bytes& other : {validSync, validDiscovery}) EXPECT_NE(readFrom(data, other), ParseResult::Ok);
    for (const Bytes& other : {validData, validDiscovery}) EXPECT_NE(readFrom(sync, other), ParseResult::Ok);
    for (const Bytes& other : {validData, validSync}) EXPECT_NE(readFrom(discovery, other), ParseResult::Ok);
    EXPECT_EQ(writeOut(data).bytes, dataBefore);
    EXPECT_EQ(writeOut(sync).bytes, syncBefore);
    EXPECT_EQ(writeOut(discovery).bytes, discoveryBefore);
}

// The edges of what is accepted, and what a sender may get wrong without the
// packet losing its meaning.
TEST(ParseSacnPacket, AcceptsTheEdgesOfEveryRange) {
    const struct {
        std::string name;
        Bytes datagram;
        std::size_t kind;  // index in SacnPacket
    } cases[] = {
        {"data", validData, 1},
        {"no slots", dataWith(0), 1},
        {"512 slots", dataWith(512), 1},
        {"priority 0", with(validData, [](Bytes& b) { b[108] = 0; }), 1},
        {"priority 200", with(validData, [](Bytes& b) { b[108] = 200; }), 1},
        {"sync address 1", with(validData, [](Bytes& b) { put16(b, 109, 1); }), 1},
        {"sync address 63999", with(validData, [](Bytes& b) { put16(b, 109, 63999); }), 1},
        {"universe 1", with(validData, [](Bytes& b) { put16(b, 113, 1); }), 1},
        {"universe 63999", with(validData, [](Bytes& b) { put16(b, 113, 63999); }), 1},
        {"reserved option bits", with(validData, [](Bytes& b) { b[112] = 0x1F; }), 1},
        {"alternate START code", with(validData, [](Bytes& b) { b[125] = 0xCC; }), 1},
        {"name of 64 bytes without its zero",
         with(validData, [](Bytes& b) { std::fill_n(b.begin() + 44, 64, 'n'); }), 1},
        {"bytes after the data packet", with(validData, [](Bytes& b) { b.insert(b.end(), 60, 0xEE); }), 1},
        {"sync", validSync, 2},
        {"sync address 1", syncDatagram(0, 1), 2},
        {"sync address 63999", syncDatagram(255, 63999), 2},
        {"sync reserved bytes set", with(validSync, [](Bytes& b) { b[47] = b[48] = 0xFF; }), 2},
        {"bytes after the sync packet", with(validSync, [](Bytes& b) { b.push_back(0); }), 2},
        {"discovery", validDiscovery, 3},
        {"discovery of none", discoveryDatagram("d", 0, 0, {}), 3},
        {"discovery page 255 of 255", discoveryDatagram("d", 255, 255, {63999}), 3},
        {"discovery reserved bytes set", with(validDiscovery, [](Bytes& b) { b[108] = b[111] = 0x77; }), 3},
        {"bytes after the discovery packet", with(validDiscovery, [](Bytes& b) { b.push_back(7); }), 3},
    };
    for (const auto& c : cases) {
        SacnPacket packet;
        ASSERT_EQ(parseExact(c.datagram, packet), ParseResult::Ok) << c.name;
        EXPECT_EQ(packet.index(), c.kind) << c.name;
    }
}

TEST(ParseSacnPacket, DecodesEachKindIntoWhateverTheSlotHeld) {
    DataFields f;
    f.name = "console";
    f.priority = 150;
    f.sequence = 77;
    f.universe = 42;
    f.slots = pattern(512, 9);
    const Bytes data = dataDatagram(f);
    SacnPacket packet;
    for (const Bytes* datagram : {&validSync, &data, &data, &validDiscovery, &data, &validSync, &validSync}) {
        ASSERT_EQ(parseExact(*datagram, packet), ParseResult::Ok);
        if (datagram == &data) {
            const DataPacket* p = std::get_if<DataPacket>(&packet);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->cid, Cid::fromWire(testCidBytes().data()));
            EXPECT_EQ(p->sourceName.view(), "console");
            EXPECT_EQ(p->priority, 150);
            EXPECT_EQ(p->sequence, 77);
            EXPECT_EQ(p->universe.value(), 42);
            EXPECT_EQ(Bytes(p->slots.begin(), p->slots.end()), f.slots);
            EXPECT_EQ(writeOut(*p).bytes, data);
        } else if (datagram == &validSync) {
            const SyncPacket* p = std::get_if<SyncPacket>(&packet);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->syncAddress.value(), 7);
            EXPECT_EQ(writeOut(*p).bytes, validSync);
        } else {
            const DiscoveryPacket* p = std::get_if<DiscoveryPacket>(&packet);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->page, 1);
            EXPECT_EQ(writeOut(*p).bytes, validDiscovery);
        }
    }
}

TEST(ParseSacnPacket, DescribesItsResults) {
    EXPECT_STREQ(describe(ParseResult::Ok), "ok");
    EXPECT_STREQ(describe(ParseResult::BadPacket), "bad packet");
    EXPECT_STREQ(describe(ParseResult::Unsupported), "unsupported");
}

}  // namespace
}  // namespace zelsacn::test
