#include "sacn/wire/cid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <unordered_set>

namespace zelsacn {
namespace {

Cid::Bytes sequenceBytes(std::uint8_t first) {
    Cid::Bytes b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(first + i);
    return b;
}

// RFC 4122's text form: the bytes in wire order, hex, hyphens after bytes 4, 6,
// 8 and 10.
TEST(Cid, TextFormIsLowercase8_4_4_4_12InWireOrder) {
    const struct {
        Cid::Bytes bytes;
        const char* text;
    } cases[] = {
        {Cid::Bytes{}, "00000000-0000-0000-0000-000000000000"},
        {sequenceBytes(0x10), "10111213-1415-1617-1819-1a1b1c1d1e1f"},
        {sequenceBytes(0xF0), "f0f1f2f3-f4f5-f6f7-f8f9-fafbfcfdfeff"},
        {Cid::Bytes{0xEF, 0x07, 0xC8, 0xDD, 0x00, 0x64, 0x44, 0x01, 0xA3, 0xA2, 0x45, 0x9E, 0xF8, 0xE6, 0x14,
                    0x3E},
         "ef07c8dd-0064-4401-a3a2-459ef8e6143e"},
    };
    for (const auto& c : cases) {
        const Cid cid(c.bytes);
        EXPECT_EQ(cid.text(), c.text);
        char out[Cid::textSize + 1];
        out[Cid::textSize] = '#';
        cid.writeText(out);
        EXPECT_EQ(std::string(out, Cid::textSize), c.text);
        EXPECT_EQ(out[Cid::textSize], '#') << "wrote past the text";
        const std::optional<Cid> back = Cid::fromText(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(*back, cid);
        EXPECT_EQ(back->bytes(), c.bytes);
    }
}

TEST(Cid, ReadsEitherCaseAndRefusesAnythingElse) {
    EXPECT_EQ(Cid::fromText("EF07C8DD-0064-4401-A3A2-459EF8E6143E"),
              Cid::fromText("ef07c8dd-0064-4401-a3a2-459ef8e6143e"));
    EXPECT_EQ(Cid::fromText("Ef07c8dD-0064-4401-a3A2-459ef8e6143e"),
              Cid::fromText("ef07c8dd-0064-4401-a3a2-459ef8e6143e"));
    const char* refused[] = {
        "",
        "ef07c8dd-0064-4401-a3a2-459ef8e6143",    // one digit short
        "ef07c8dd-0064-4401-a3a2-459ef8e6143e0",  // one digit long
        "{ef07c8dd-0064-4401-a3a2-459ef8e6143e}",
        "urn:uuid:ef07c8dd-0064-4401-a3a2-459ef8e6143e",
        "ef07c8dd00064-4401-a3a2-459ef8e6143e",  // a digit where a hyphen goes
        "ef07c8dd-0064-4401-a3a2-459ef8e6143g",
        "ef07c8d--0064-4401-a3a2-459ef8e6143e",  // a hyphen where a digit goes
        "ef07c8dd-00644-401-a3a2-459ef8e6143e",
        " ef07c8dd-0064-4401-a3a2-459ef8e6143",
        "ef07c8dd-0064-4401-a3a2-459ef8e614 e",
        "ef07c8dd0064-4401-a3a2-459ef8e6143e00",
        "ef07c8dd-0064-4401-a3a2-459ef8e6143\xC3",
    };
    for (const char* text : refused) EXPECT_FALSE(Cid::fromText(text)) << text;
}

TEST(Cid, FromRandomBytesSetsVersion4AndTheRfc4122VariantAndKeepsTheRest) {
    const Cid::Bytes inputs[] = {Cid::Bytes{}, sequenceBytes(0xF0), sequenceBytes(0x33)};
    for (const Cid::Bytes& in : inputs) {
        const Cid cid = Cid::fromRandomBytes(in);
        const Cid::Bytes& out = cid.bytes();
        EXPECT_EQ(out[6] >> 4, 4);
        EXPECT_EQ(out[6] & 0x0F, in[6] & 0x0F);
        EXPECT_EQ(out[8] >> 6, 2);
        EXPECT_EQ(out[8] & 0x3F, in[8] & 0x3F);
        for (std::size_t i = 0; i < Cid::size; ++i) {
            if (i != 6 && i != 8) {
                EXPECT_EQ(out[i], in[i]) << i;
            }
        }
        const std::string text = cid.text();
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    }
    EXPECT_FALSE(Cid::fromRandomBytes(Cid::Bytes{}).isNil());
}

TEST(Cid, RandomDrawsItsBytesFromTheGenerator) {
    std::mt19937 first(7);
    std::mt19937 again(7);
    std::mt19937 other(8);
    const Cid a = Cid::random(first);
    EXPECT_EQ(Cid::random(again), a);
    EXPECT_NE(Cid::random(other), a);
    EXPECT_NE(Cid::random(first), a);

    std::random_device device;
    std::set<Cid> seen;
    for (int i = 0; i < 64; ++i) {
        const Cid cid = Cid::random(device);
        EXPECT_EQ(cid.bytes()[6] >> 4, 4);
        EXPECT_EQ(cid.bytes()[8] >> 6, 2);
        seen.insert(cid);
    }
    EXPECT_EQ(seen.size(), 64u) << "std::random_device repeats itself";
}

TEST(Cid, OrdersBytewiseInWireOrderAndHashesAllBytes) {
    Cid::Bytes low{};
    Cid::Bytes high{};
    high[0] = 1;
    Cid::Bytes lastByte{};
    lastByte[15] = 0xFF;
    EXPECT_LT(Cid(low), Cid(lastByte));
    EXPECT_LT(Cid(lastByte), Cid(high));
    EXPECT_TRUE(Cid(high) > Cid(lastByte) && Cid(high) >= Cid(high) && Cid(low) <= Cid(low));
    EXPECT_TRUE(Cid(low).isNil());
    EXPECT_FALSE(Cid(lastByte).isNil());

    // Text order is byte order: a sorted list of CIDs reads sorted.
    std::vector<Cid> cids{Cid(sequenceBytes(9)), Cid(sequenceBytes(0xA0)), Cid(sequenceBytes(0)),
                          Cid(lastByte)};
    std::sort(cids.begin(), cids.end());
    for (std::size_t i = 1; i < cids.size(); ++i) EXPECT_LT(cids[i - 1].text(), cids[i].text());

    std::unordered_set<Cid> set;
    for (std::size_t i = 0; i < Cid::size; ++i) {
        Cid::Bytes b{};
        b[i] = 1;
        set.insert(Cid(b));
    }
    set.insert(Cid(low));
    EXPECT_EQ(set.size(), Cid::size + 1);
}

TEST(Cid, FromWireTakesSixteenBytesInOrder) {
    const Cid::Bytes b = sequenceBytes(0x40);
    std::uint8_t wire[20] = {};
    std::copy(b.begin(), b.end(), wire + 2);
    EXPECT_EQ(Cid::fromWire(wire + 2), Cid(b));
}

}  // namespace
}  // namespace zelsacn
