// Which received frames carry their `source` line: every frame of a sender the
// box knows, and new senders within the announcement budget of 10 a second,
// the others counted once per sender for the overflow line.
#include "timecode_sources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using zelartnet_timecode::SourceAnnouncements;

constexpr std::uint32_t sender(std::uint32_t n) {
    return 0x7F000900u + n;  // 127.0.9.n
}

TEST(SourceAnnouncements, KnownSendersKeepTheirLineNewOnesComeTenASecondAndTheRestAreCountedOnce) {
    SourceAnnouncements sources;
    const struct {
        double timeMs;
        std::uint32_t address;
        bool announced;
        std::uint64_t heldBackTaken;  // takeHeldBack at timeMs, before the frame
    } steps[] = {
        // Ten new senders within one second are admitted...
        {0, sender(1), true, 0},
        {10, sender(2), true, 0},
        {20, sender(3), true, 0},
        {30, sender(4), true, 0},
        {40, sender(5), true, 0},
        {50, sender(6), true, 0},
        {60, sender(7), true, 0},
        {70, sender(8), true, 0},
        {80, sender(9), true, 0},
        {90, sender(10), true, 0},
        // ...the eleventh and twelfth are not, and count once each however
        // often they send in that second...
        {100, sender(11), false, 0},
        {133, sender(11), false, 0},
        {166, sender(12), false, 0},
        {200, sender(11), false, 0},
        // ...while a known sender keeps its line with every frame.
        {233, sender(1), true, 0},
        {266, sender(10), true, 0},
        {999, sender(1), true, 0},
        // The second is over: the two are counted, once, and a held-back
        // sender that goes on sending is admitted in the next second.
        {1000, sender(11), true, 2},
        {1033, sender(11), true, 0},
        {1066, sender(12), true, 0},
        {1100, sender(2), true, 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.timeMs);
        EXPECT_EQ(sources.takeHeldBack(s.timeMs), s.heldBackTaken);
        EXPECT_EQ(sources.announce(s.address, s.timeMs), s.announced);
    }
    EXPECT_FALSE(sources.holdsBack());
}

// A flood of new addresses: ten admitted a second, every other one counted,
// and the known senders bounded. A sender that stopped sending long ago has
// made room and is new again; one that kept sending through the flood is
// still known.
TEST(SourceAnnouncements, AFloodAdmitsTenASecondAndForgetsTheLeastRecentlyHeard) {
    SourceAnnouncements sources;
    const std::uint32_t quiet = sender(200), steady = sender(201);
    ASSERT_TRUE(sources.announce(quiet, 0));
    ASSERT_TRUE(sources.announce(steady, 0));
    std::uint64_t admitted = 0, heldBack = 0;
    std::uint32_t next = 0x7F100000u;
    const int seconds = 10, perSecond = 1000;
    for (int second = 0; second < seconds; ++second) {
        for (int i = 0; i < perSecond; ++i) {
            const double now = 1000.0 * (second + 1) + i * (1000.0 / perSecond);
            heldBack += sources.takeHeldBack(now);
            if (sources.announce(next++, now)) ++admitted;
            if (i % 100 == 0) {
                EXPECT_TRUE(sources.announce(steady, now));
            }
        }
    }
    heldBack += sources.takeHeldBack(1000.0 * (seconds + 2));
    EXPECT_EQ(admitted, static_cast<std::uint64_t>(seconds) * 10);
    EXPECT_EQ(admitted + heldBack, static_cast<std::uint64_t>(seconds) * perSecond);
    const double later = 1000.0 * (seconds + 3);
    EXPECT_TRUE(sources.announce(steady, later));
    // quiet was pushed out by the newer admitted senders: it is new again,
    // and the budget of this fresh second takes it.
    EXPECT_GE(admitted, SourceAnnouncements::knownSenders);
    EXPECT_TRUE(sources.announce(quiet, later));
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(sources.announce(next++, later)) << i;
    EXPECT_FALSE(sources.announce(next++, later)) << "the budget of that second is spent";
    EXPECT_TRUE(sources.announce(quiet, later + 1)) << "admitted senders stay known";
}

}  // namespace
