#include "sacn/wire/universe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_set>

namespace zelsacn {
namespace {

TEST(Universe, TakesTheDataUniversesAndNothingElse) {
    const struct {
        std::int64_t value;
        bool data;
    } cases[] = {
        {-1, false},    {0, false},     {1, true},      {2, true},      {512, true},    {63999, true},
        {64000, false}, {64214, false}, {65535, false}, {65536, false}, {65537, false}, {-65535, false},
    };
    for (const auto& c : cases) {
        const std::optional<Universe> u = Universe::fromValue(c.value);
        ASSERT_EQ(u.has_value(), c.data) << c.value;
        if (u) {
            EXPECT_EQ(u->value(), c.value);
            EXPECT_FALSE(u->isDiscovery());
        }
    }
    EXPECT_EQ(Universe().value(), 1);
    EXPECT_EQ(Universe::count, 63999u);
}

TEST(Universe, DiscoveryUniverseIsApartFromTheDataUniverses) {
    const Universe discovery = Universe::discovery();
    EXPECT_EQ(discovery.value(), 64214);
    EXPECT_TRUE(discovery.isDiscovery());
    EXPECT_FALSE(Universe::fromValue(64214));
    EXPECT_LT(*Universe::fromValue(63999), discovery);
}

// 239.255.hi.lo, the universe's two bytes as the last two of the group.
TEST(Universe, MulticastGroupIs239_255_HiLo) {
    const struct {
        Universe universe;
        unsigned a, b, c, d;
    } cases[] = {
        {*Universe::fromValue(1), 239, 255, 0, 1},         {*Universe::fromValue(255), 239, 255, 0, 255},
        {*Universe::fromValue(256), 239, 255, 1, 0},       {*Universe::fromValue(7962), 239, 255, 31, 26},
        {*Universe::fromValue(63999), 239, 255, 249, 255}, {Universe::discovery(), 239, 255, 250, 214},
    };
    for (const auto& c : cases) {
        const std::uint32_t expected = c.a << 24 | c.b << 16 | c.c << 8 | c.d;
        EXPECT_EQ(c.universe.multicastGroup(), expected) << c.universe.value();
    }
}

TEST(Universe, OrdersAndHashesByValue) {
    const Universe a = *Universe::fromValue(7);
    const Universe b = *Universe::fromValue(300);
    EXPECT_TRUE(a < b && a <= b && b > a && b >= a && a != b);
    EXPECT_FALSE(a == b || b < a || a > b);
    EXPECT_TRUE(a <= a && a >= a && a == *Universe::fromValue(7));
    std::unordered_set<Universe> set{a, b, *Universe::fromValue(7)};
    EXPECT_EQ(set.size(), 2u);
}

TEST(UniverseWindow, ClipsAtTheLastDataUniverse) {
    const struct {
        const char* name;
        UniverseWindow window;
        std::uint64_t addressable, skipped;
    } cases[] = {
        {"empty", UniverseWindow(1, 0), 0, 0},
        {"one", UniverseWindow(1, 1), 1, 0},
        {"four from 1", UniverseWindow(1, 4), 4, 0},
        {"all", UniverseWindow(1, 63999), 63999, 0},
        {"one past all", UniverseWindow(1, 64000), 63999, 1},
        {"ends on the last", UniverseWindow(63996, 4), 4, 0},
        {"crosses the last", UniverseWindow(63998, 4), 2, 2},
        {"starts on the last", UniverseWindow(63999, 3), 1, 2},
        {"starts past the last", UniverseWindow(64000, 3), 0, 3},
        {"starts on discovery", UniverseWindow(64214, 1), 0, 1},
        {"starts at 0", UniverseWindow(0, 5), 0, 5},
        {"starts below 0", UniverseWindow(-3, 5), 0, 5},
        {"huge count", UniverseWindow(10, ~std::uint64_t{0}), 63990, ~std::uint64_t{0} - 63990},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.window.addressable(), c.addressable) << c.name;
        EXPECT_EQ(c.window.skipped(), c.skipped) << c.name;
        EXPECT_EQ(c.window.addressable() + c.window.skipped(), c.window.universes()) << c.name;
    }
}

TEST(UniverseWindow, NamesItsUniversesInOrderAndContainsOnlyThose) {
    const UniverseWindow window(63997, 5);  // 63997, 63998, 63999, then two skipped
    ASSERT_EQ(window.addressable(), 3u);
    for (std::uint64_t k = 0; k < window.addressable(); ++k) {
        const Universe u = window.at(k);
        EXPECT_EQ(u.value(), 63997 + k);
        EXPECT_TRUE(window.contains(u));
        EXPECT_EQ(window.indexOf(u), k);
    }
    EXPECT_FALSE(window.contains(*Universe::fromValue(63996)));
    EXPECT_FALSE(window.contains(*Universe::fromValue(1)));
    EXPECT_FALSE(window.contains(Universe::discovery()));

    const UniverseWindow low(1, 2);
    EXPECT_TRUE(low.contains(*Universe::fromValue(1)));
    EXPECT_TRUE(low.contains(*Universe::fromValue(2)));
    EXPECT_FALSE(low.contains(*Universe::fromValue(3)));
    EXPECT_FALSE(UniverseWindow(0, 3).contains(*Universe::fromValue(1)));
    EXPECT_FALSE(UniverseWindow(5, 0).contains(*Universe::fromValue(5)));
}

TEST(UniverseWindow, UniversesForChannelsAt512AUniverse) {
    const struct {
        std::int64_t channels;
        std::uint64_t universes;
    } cases[] = {
        {-1, 0}, {0, 0}, {1, 1}, {511, 1}, {512, 1}, {513, 2}, {1024, 2}, {1025, 3}, {512 * 63999, 63999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UniverseWindow::universesFor(c.channels), c.universes) << c.channels;
}

TEST(UniverseWindow, EqualWhenFirstAndCountAre) {
    EXPECT_EQ(UniverseWindow(3, 4), UniverseWindow(3, 4));
    EXPECT_NE(UniverseWindow(3, 4), UniverseWindow(3, 5));
    EXPECT_NE(UniverseWindow(3, 4), UniverseWindow(4, 4));
}

}  // namespace
}  // namespace zelsacn
