#include "sacn/wire/discovery_packet.h"
#include "sacn/testing/wire_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelsacn::test {
namespace {

const Bytes cidBytes = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x46, 0x17,
                        0x98, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};

Cid testCid() {
    return *Cid::fromText("10111213-1415-4617-9819-1a1b1c1d1e1f");
}

// A discovery page of three universes as E1.31's table lays it out: 126 bytes.
Bytes smallDiscoveryPage() {
    return Builder()
        .run({0x00, 0x10, 0x00, 0x00})  // preamble, postamble
        // ACN packet identifier
        .run({'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0x00, 0x00, 0x00})
        .run({0x70, 0x6E})              // flags, length 110
        .run({0x00, 0x00, 0x00, 0x08})  // VECTOR_ROOT_E131_EXTENDED
        .run(cidBytes)                  // CID
        .run({0x70, 0x58})              // flags, length 88
        .run({0x00, 0x00, 0x00, 0x02})  // VECTOR_E131_EXTENDED_DISCOVERY
        .run({'d', 'e', 's', 'k'})
        .fill(60, 0x00)                             // source name, 64 bytes
        .run({0x00, 0x00, 0x00, 0x00})              // reserved
        .run({0x70, 0x0E})                          // flags, length 14
        .run({0x00, 0x00, 0x00, 0x01})              // VECTOR_UNIVERSE_DISCOVERY_UNIVERSE_LIST
        .run({0x01})                                // page
        .run({0x02})                                // last page
        .run({0x00, 0x01, 0x01, 0x00, 0xF9, 0xFF})  // universes 1, 256, 63999
        .bytes();
}

std::vector<Universe> universes(std::initializer_list<unsigned> values) {
    std::vector<Universe> out;
    for (unsigned v : values) out.push_back(*Universe::fromValue(v));
    return out;
}

TEST(DiscoveryPacketWire, OffsetsAreTheStandardsTable) {
    using O = DiscoveryPacket::Offset;
    const struct {
        const char* field;
        std::size_t offset, standard;
    } fields[] = {
        {"framing flags and length", O::framingFlagsLength, 38},
        {"framing vector", O::framingVector, 40},
        {"source name", O::sourceName, 44},
        {"reserved", O::reserved, 108},
        {"universe discovery flags and length", O::listFlagsLength, 112},
        {"universe discovery vector", O::listVector, 114},
        {"page", O::page, 118},
        {"last page", O::lastPage, 119},
        {"list of universes", O::universes, 120},
    };
    for (const auto& f : fields) EXPECT_EQ(f.offset, f.standard) << f.field;
    EXPECT_EQ(DiscoveryPacket::maxWireSize, 1144u);
    EXPECT_EQ(maxPacketSize, 1144u);
}

TEST(DiscoveryPacketWire, WritesTheStandardsLayoutByteForByte) {
    DiscoveryPacket p;
    p.cid = testCid();
    p.sourceName = SourceName::fromText("desk");
    p.page = 1;
    p.lastPage = 2;
    const auto list = universes({1, 256, 63999});
    std::copy(list.begin(), list.end(), p.universes.begin());
    p.universeCount = list.size();
    const Written w = writeOut(p);
    EXPECT_TRUE(w.guardIntact);
    EXPECT_EQ(w.reported, 126u);
    EXPECT_EQ(w.bytes, smallDiscoveryPage());

    const Written tooSmall = writeOut(p, 125);
    EXPECT_EQ(tooSmall.reported, 0u);
    EXPECT_TRUE(tooSmall.guardIntact);

    DiscoveryPacket back;
    ASSERT_EQ(readFrom(back, smallDiscoveryPage()), ParseResult::Ok);
    EXPECT_EQ(back.cid, testCid());
    EXPECT_EQ(back.sourceName.view(), "desk");
    EXPECT_EQ(back.page, 1);
    EXPECT_EQ(back.lastPage, 2);
    ASSERT_EQ(back.universeCount, 3u);
    EXPECT_EQ(std::vector<Universe>(back.universes.begin(), back.universes.begin() + 3), list);
}

// A full page: 1144 bytes, the lengths 1128, 1106 and 1032.
TEST(DiscoveryPacketWire, FullPageIs1144BytesWithTheStandardsLengths) {
    std::vector<unsigned> values;
    std::vector<Universe> list;
    for (unsigned u = 1000; u < 1000 + 512; ++u) {
        values.push_back(u);
        list.push_back(*Universe::fromValue(u));
    }
    DiscoveryPacket p;
    p.cid = testCid();
    p.sourceName = SourceName::fromText("rack");
    ASSERT_TRUE(p.setPage(list.data(), list.size(), 0));
    const Written w = writeOut(p);
    ASSERT_EQ(w.bytes.size(), 1144u);
    EXPECT_TRUE(w.guardIntact);
    EXPECT_EQ((Bytes{w.bytes[16], w.bytes[17]}), (Bytes{0x74, 0x68}));
    EXPECT_EQ((Bytes{w.bytes[38], w.bytes[39]}), (Bytes{0x74, 0x52}));
    EXPECT_EQ((Bytes{w.bytes[112], w.bytes[113]}), (Bytes{0x74, 0x08}));
    EXPECT_EQ(w.bytes, discoveryDatagram("rack", 0, 0, values));

    DiscoveryPacket back;
    ASSERT_EQ(readFrom(back, w.bytes), ParseResult::Ok);
    EXPECT_EQ(back.universeCount, 512u);
    EXPECT_EQ(writeOut(back).bytes, w.bytes);
}

TEST(DiscoveryPacketWire, EmptyListIsAPageOfItsOwn) {
    DiscoveryPacket back;
    back.universeCount = 7;
    ASSERT_EQ(readFrom(back, discoveryDatagram("idle", 0, 0, {})), ParseResult::Ok);
    EXPECT_EQ(back.universeCount, 0u);
    EXPECT_EQ(writeOut(back).bytes, discoveryDatagram("idle", 0, 0, {}));
}

TEST(DiscoveryPages, SplitsASortedListIntoPagesOf512) {
    const struct {
        std::size_t universes, pages;
    } counts[] = {{0, 0}, {1, 1}, {511, 1}, {512, 1}, {513, 2}, {1024, 2}, {1025, 3}, {63999, 125}};
    for (const auto& c : counts) EXPECT_EQ(DiscoveryPacket::pagesFor(c.universes), c.pages) << c.universes;

    // 1200 universes, every other one from 3: pages of 512, 512 and 176.
    std::vector<Universe> list;
    for (unsigned i = 0; i < 1200; ++i) list.push_back(*Universe::fromValue(3 + 2 * i));
    const std::size_t sizes[] = {512, 512, 176};
    std::vector<Universe> joined;
    for (std::size_t page = 0; page < 3; ++page) {
        DiscoveryPacket p;
        ASSERT_TRUE(p.setPage(list.data(), list.size(), page)) << page;
        EXPECT_EQ(p.page, page);
        EXPECT_EQ(p.lastPage, 2);
        ASSERT_EQ(p.universeCount, sizes[page]);
        joined.insert(joined.end(), p.universes.begin(),
                      p.universes.begin() + static_cast<long>(p.universeCount));
        DiscoveryPacket back;
        ASSERT_EQ(readFrom(back, writeOut(p).bytes), ParseResult::Ok) << page;
        EXPECT_EQ(back.universeCount, sizes[page]);
    }
    EXPECT_EQ(joined, list);

    // Every data universe: 125 pages, the last of 511.
    std::vector<Universe> all;
    for (unsigned u = 1; u <= 63999; ++u) all.push_back(*Universe::fromValue(u));
    DiscoveryPacket last;
    ASSERT_TRUE(last.setPage(all.data(), all.size(), 124));
    EXPECT_EQ(last.page, 124);
    EXPECT_EQ(last.lastPage, 124);
    EXPECT_EQ(last.universeCount, 511u);
    EXPECT_EQ(last.universes[0].value(), 63489);
}

TEST(DiscoveryPages, RefusesListsThatAreNotStrictlyAscendingAndPagesPastTheEnd) {
    const struct {
        const char* name;
        std::vector<Universe> list;
        std::size_t page;
    } cases[] = {
        {"descending", universes({5, 4}), 0},
        {"repeated", universes({4, 4}), 0},
        {"out of order late", universes({1, 2, 3, 9, 7}), 0},
        {"holds the discovery universe", {*Universe::fromValue(3), Universe::discovery()}, 0},
        {"page past the last", universes({1, 2}), 1},
        {"no pages of nothing", {}, 0},
    };
    for (const auto& c : cases) {
        DiscoveryPacket p;
        p.page = 9;
        p.lastPage = 9;
        p.universeCount = 1;
        EXPECT_FALSE(p.setPage(c.list.data(), c.list.size(), c.page)) << c.name;
        EXPECT_EQ(p.page, 9) << c.name;
        EXPECT_EQ(p.lastPage, 9) << c.name;
        EXPECT_EQ(p.universeCount, 1u) << c.name;
    }
}

}  // namespace
}  // namespace zelsacn::test
