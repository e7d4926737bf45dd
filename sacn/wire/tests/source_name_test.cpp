#include "sacn/wire/source_name.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace zelsacn {
namespace {

TEST(SourceName, KeepsUpTo63BytesAndCutsOnACharacterBoundary) {
    const std::string e = "\xC3\xA9";             // é, two bytes
    const std::string euro = "\xE2\x82\xAC";      // €, three bytes
    const std::string clef = "\xF0\x9D\x84\x9E";  // 𝄞, four bytes
    const struct {
        std::string name;
        std::string text;
        std::string kept;
    } cases[] = {
        {"empty", "", ""},
        {"short", "zel.sacn on stage-left", "zel.sacn on stage-left"},
        {"63 ASCII", std::string(63, 'a'), std::string(63, 'a')},
        {"64 ASCII", std::string(64, 'a'), std::string(63, 'a')},
        {"200 ASCII", std::string(200, 'b'), std::string(63, 'b')},
        {"two-byte char ends at 63", std::string(61, 'a') + e, std::string(61, 'a') + e},
        {"two-byte char across 63", std::string(62, 'a') + e, std::string(62, 'a')},
        {"three-byte char across 63 (1 in)", std::string(62, 'a') + euro, std::string(62, 'a')},
        {"three-byte char across 63 (2 in)", std::string(61, 'a') + euro, std::string(61, 'a')},
        {"three-byte char ends at 63", std::string(60, 'a') + euro + "z", std::string(60, 'a') + euro},
        {"four-byte char across 63", std::string(60, 'a') + clef, std::string(60, 'a')},
        {"four-byte chars only",
         clef + clef + clef + clef + clef + clef + clef + clef + clef + clef + clef + clef + clef + clef +
             clef + clef + clef,
         clef + clef + clef + clef + clef + clef + clef + clef + clef + clef + clef + clef + clef + clef +
             clef},
        {"stops at a zero byte", std::string("abc\0def", 7), "abc"},
    };
    for (const auto& c : cases) {
        const SourceName name = SourceName::fromText(c.text);
        EXPECT_EQ(name.view(), c.kept) << c.name;
        EXPECT_EQ(name.size(), c.kept.size()) << c.name;
        EXPECT_EQ(SourceName::fits(c.text), c.kept == c.text) << c.name;
    }
}

TEST(SourceName, FieldIsTheNameThenZeroBytes) {
    std::array<std::uint8_t, 66> field;
    field.fill(0xEE);
    SourceName::fromText("ab\xC3\xA9").writeField(field.data() + 1);
    EXPECT_EQ(field[0], 0xEE);
    EXPECT_EQ(field[1], 'a');
    EXPECT_EQ(field[2], 'b');
    EXPECT_EQ(field[3], 0xC3);
    EXPECT_EQ(field[4], 0xA9);
    for (std::size_t i = 5; i <= 64; ++i) EXPECT_EQ(field[i], 0) << i;
    EXPECT_EQ(field[65], 0xEE) << "wrote past the field";

    field.fill(0xEE);
    SourceName::fromText(std::string(100, 'x')).writeField(field.data());
    EXPECT_EQ(field[62], 'x');
    EXPECT_EQ(field[63], 0) << "the 64th byte ends the name";
}

TEST(SourceName, ReadsAFieldUpToItsZeroByteOrWhole) {
    std::array<std::uint8_t, 64> field{};
    const std::string text = "console";
    std::copy(text.begin(), text.end(), field.begin());
    field[10] = 'x';  // after the zero byte: not part of the name
    EXPECT_EQ(SourceName::fromField(field.data()).view(), "console");

    field.fill('y');  // a source that filled all 64 bytes
    EXPECT_EQ(SourceName::fromField(field.data()).view(), std::string(63, 'y'));
    field.fill(0);
    EXPECT_TRUE(SourceName::fromField(field.data()).empty());
}

}  // namespace
}  // namespace zelsacn
