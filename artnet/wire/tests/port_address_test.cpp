#include "artnet/wire/port_address.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zelartnet {
namespace {

TEST(PortAddress, JoinsAndSplitsNetSubNetAndUniverse) {
    const struct {
        int net, subnet, universe;
        std::uint16_t value;
        std::uint8_t subUni;
    } cases[] = {
        {0, 0, 0, 0, 0x00},   {0, 0, 1, 1, 0x01},   {0, 1, 0, 16, 0x10},
        {1, 0, 0, 256, 0x00}, {3, 2, 5, 805, 0x25}, {127, 15, 15, 32767, 0xFF},
    };
    for (const auto& c : cases) {
        const std::string name =
            std::to_string(c.net) + ":" + std::to_string(c.subnet) + ":" + std::to_string(c.universe);
        const std::optional<PortAddress> joined = PortAddress::fromParts(c.net, c.subnet, c.universe);
        ASSERT_TRUE(joined) << name;
        EXPECT_EQ(joined->value(), c.value) << name;
        EXPECT_EQ(joined->net(), c.net) << name;
        EXPECT_EQ(joined->subnet(), c.subnet) << name;
        EXPECT_EQ(joined->universe(), c.universe) << name;
        EXPECT_EQ(joined->subUni(), c.subUni) << name;
        EXPECT_EQ(PortAddress::fromValue(c.value), joined) << name;
        EXPECT_EQ(PortAddress::fromWire(joined->net(), joined->subUni()), joined) << name;
    }
}

TEST(PortAddress, RefusesWhatNamesNoAddress) {
    const struct {
        const char* name;
        std::optional<PortAddress> address;
    } cases[] = {
        {"value -1", PortAddress::fromValue(-1)},
        {"value 32768", PortAddress::fromValue(32768)},
        {"net 128", PortAddress::fromParts(128, 0, 0)},
        {"net -1", PortAddress::fromParts(-1, 0, 0)},
        {"subnet 16", PortAddress::fromParts(0, 16, 0)},
        {"universe 16", PortAddress::fromParts(0, 0, 16)},
        {"universe -1", PortAddress::fromParts(0, 0, -1)},
        {"wire net 0x80", PortAddress::fromWire(0x80, 0x00)},
        {"wire net 0xFF", PortAddress::fromWire(0xFF, 0xFF)},
    };
    for (const auto& c : cases) EXPECT_FALSE(c.address) << c.name;
}

TEST(PortWindow, ClipsAtTheLastPortAddress) {
    const struct {
        const char* name;
        PortWindow window;
        std::uint64_t addressable, skipped;
    } cases[] = {
        {"empty", PortWindow(0, 0), 0, 0},
        {"one at 0", PortWindow(0, 1), 1, 0},
        {"all of them", PortWindow(0, 32768), 32768, 0},
        {"one more than there are", PortWindow(0, 32769), 32768, 1},
        {"ends on the last", PortWindow(32760, 8), 8, 0},
        {"crosses the last", PortWindow(32760, 10), 8, 2},
        {"starts on the last", PortWindow(32767, 3), 1, 2},
        {"starts past the last", PortWindow(32768, 4), 0, 4},
        {"starts below 0", PortWindow(-1, 4), 0, 4},
        {"from parts 127:15:14", PortWindow::fromParts(127, 15, 14, 5), 2, 3},
        {"from unchecked parts 200:0:0", PortWindow::fromParts(200, 0, 0, 2), 0, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.window.addressable(), c.addressable) << c.name;
        EXPECT_EQ(c.window.skipped(), c.skipped) << c.name;
        EXPECT_EQ(c.window.addressable() + c.window.skipped(), c.window.universes()) << c.name;
    }
}

TEST(PortWindow, ContainsExactlyItsAddressableUniverses) {
    const PortWindow window(32765, 5);  // 32765, 32766, 32767; two skipped
    for (std::int64_t v = 32760; v <= 32767; ++v) {
        const PortAddress address = *PortAddress::fromValue(v);
        const bool inside = v >= 32765;
        EXPECT_EQ(window.contains(address), inside) << v;
        if (inside) {
            EXPECT_EQ(window.at(window.indexOf(address)), address) << v;
        }
    }
    EXPECT_FALSE(PortWindow(0, 0).contains(*PortAddress::fromValue(0)));
    EXPECT_FALSE(PortWindow(-3, 5).contains(*PortAddress::fromValue(1)));
}

TEST(PortWindow, CountsTheUniversesThatChannelsFill) {
    const struct {
        std::int64_t channels;
        std::uint64_t universes;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {512, 1}, {513, 2}, {16646144, 32512}};
    for (const auto& c : cases) EXPECT_EQ(PortWindow::universesFor(c.channels), c.universes) << c.channels;
}

}  // namespace
}  // namespace zelartnet
