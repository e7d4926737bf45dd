/*
 * Checks the text a MonitorView produces from UniverseStats rows, without a terminal or network.
 * The helper universe() builds rows with a fixed sequence and rate, so expected lines can be
 * spelled out exactly. The static formatters are compared directly; draw() writes to a string
 * stream, whose contents are searched for line counts and escape sequences.
 */
#include "monitor_view.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using zelmonitor::MonitorView;
using zelmonitor::UniverseStats;
using zelmonitor::ViewStyle;

UniverseStats universe(std::uint16_t pa, std::uint64_t datagrams,
                       std::initializer_list<std::uint8_t> values) {
    UniverseStats u;
    u.portAddress = pa;
    u.datagrams = datagrams;
    u.lastSequence = 42;
    u.recentRate = 44.0;
    u.lastLength = values.size();
    std::size_t i = 0;
    // Nothing here checks the index, so the list must fit in lastData.
    for (std::uint8_t v : values) {
        u.lastData[i++] = v;
    }
    return u;
}

std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    // Resuming after the whole match counts non-overlapping hits; an empty search string would
    // loop forever.
    for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + what.size())) {
        ++n;
    }
    return n;
}

TEST(MonitorView, PortAddressText) {
    const struct {
        std::uint16_t value;
        // 0x0123 splits into 1, 2 and 3: the top seven bits, then two groups of four.
        const char* text;
    } cases[] = {{0, "0:0:0"}, {0x0123, "1:2:3"}, {0x7FFF, "127:15:15"}};
    for (const auto& c : cases) {
        EXPECT_EQ(MonitorView::portAddressText(*zelartnet::PortAddress::fromValue(c.value)), c.text)
            << c.value;
    }
}

TEST(MonitorView, BarLevelsAndChannelsPastLength) {
    const UniverseStats u = universe(0, 1, {0, 1, 64, 128, 255});
    // Five values in a width of 7 leave two trailing blanks; value 1 already shows a mark, unlike
    // 0.
    EXPECT_EQ(MonitorView::bar(u, 7, false), " .:=@  ");
    EXPECT_EQ(MonitorView::bar(u, 5, true), " \u2581\u2582\u2584\u2588");
    EXPECT_EQ(MonitorView::bar(universe(0, 0, {255}), 2, false), "  ") << "nothing received yet";
}

TEST(MonitorView, PlainModeAppendsOneLinePerUniverseWithoutEscapes) {
    std::ostringstream out;
    MonitorView view(out, ViewStyle{false, false, 16});
    const std::vector<UniverseStats> rows{universe(0, 10, {255, 0, 7}), universe(1, 9, {})};
    view.draw(rows, 0.5);
    view.draw(rows, 1.0);
    const std::string s = out.str();
    // Two draws of two rows give four lines, so plain mode prints no headings.
    EXPECT_EQ(count(s, "\n"), 4u);
    EXPECT_EQ(s.find('\x1b'), std::string::npos);
    EXPECT_NE(s.find("monitor 0.50s port-address 0 (0:0:0) datagrams 10 seq 42 rate 44.0/s ch 255 0 7\n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("monitor 1.00s port-address 1 (0:0:1) datagrams 9 seq 42 rate 44.0/s ch\n"),
              std::string::npos)
        << s;
}

TEST(MonitorView, LiveModeRedrawsInPlace) {
    std::ostringstream out;
    MonitorView view(out, ViewStyle{true, false, 4});
    const std::vector<UniverseStats> rows{universe(0, 10, {255}), universe(1, 9, {128})};
    view.draw(rows, 0.5);
    const std::string first = out.str();
    EXPECT_EQ(first.find("\x1b[4A"), std::string::npos) << "nothing to move back over on the first draw";
    EXPECT_EQ(count(first, "\n"), 4u) << "two heading lines and one row per universe";
    view.draw(rows, 1.0);
    // Dropping the first draw's length leaves only what the redraw wrote.
    const std::string second = out.str().substr(first.size());
    // Searching backwards from position 0 can match only at the very start.
    EXPECT_EQ(second.rfind("\x1b[4A", 0), 0u) << "the redraw starts by moving back over the four lines";
    EXPECT_EQ(count(second, "\x1b[2K"), 4u) << "every line is cleared before it is rewritten";
    EXPECT_NE(second.find("|@   |"), std::string::npos);
    EXPECT_NE(second.find("|=   |"), std::string::npos);
    view.finish();
    view.draw(rows, 1.5);
    EXPECT_EQ(out.str().substr(first.size() + second.size()).find("\x1b[4A"), std::string::npos)
        << "after finish the next table starts below the old one";
}

}  // namespace
