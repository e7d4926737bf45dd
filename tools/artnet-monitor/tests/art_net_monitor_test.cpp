#include "art_net_monitor.h"

#include "artnet/wire/packet_art_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace {

using zelmonitor::ArtNetMonitor;
using zelmonitor::MonitorClock;
using namespace std::chrono_literals;

struct FakeTime {
    MonitorClock::time_point t{MonitorClock::duration{1'000'000'000}};
    MonitorClock::time_point operator()() const { return t; }
};

zelartnet::PacketArtOutput packet(std::uint16_t portAddress, std::uint8_t sequence, std::size_t length,
                                  std::uint8_t fill) {
    const zelartnet::PortAddress address = zelartnet::PortAddress::fromValue(portAddress).value();
    zelartnet::PacketArtOutput p;
    p.net = address.net();
    p.subUni = address.subUni();
    p.sequence = sequence;
    p.setLength(length);
    p.data.fill(0xEE);  // bytes past Length must not show up in the record
    for (std::size_t i = 0; i < length; ++i) {
        p.data[i] = static_cast<std::uint8_t>(fill + i);
    }
    return p;
}

TEST(ArtNetMonitor, WindowIsReportedInTheCoresTerms) {
    struct Case {
        std::uint16_t first;
        int universes;
        unsigned net, subnet, universe;
    };
    const Case cases[] = {{0, 1, 0, 0, 0}, {0x0123, 4, 1, 2, 3}, {0x7FFF, 1, 0x7F, 15, 15}};
    for (const Case& c : cases) {
        ArtNetMonitor m(c.first, c.universes);
        const zelartnet::PortWindow window = m.window();
        EXPECT_EQ(window.first(), c.first);
        // All of it is addressable: the core hands the monitor every universe it keeps.
        EXPECT_EQ(window.addressable(), static_cast<std::uint64_t>(c.universes));
        EXPECT_EQ(window.skipped(), 0u);
        EXPECT_EQ(window.at(0).net(), c.net);
        EXPECT_EQ(window.at(0).subnet(), c.subnet);
        EXPECT_EQ(window.at(0).universe(), c.universe);
    }
    EXPECT_THROW(ArtNetMonitor(0, 0), std::invalid_argument);
    EXPECT_THROW(ArtNetMonitor(0x7FFF, 2), std::invalid_argument);
}

TEST(ArtNetMonitor, CountsPerUniverseAndIgnoresOthers) {
    FakeTime clock;
    ArtNetMonitor m(16, 3, [&] { return clock(); });
    m.deliver(packet(16, 1, 512, 0), {});
    m.deliver(packet(18, 1, 3, 7), {});
    m.deliver(packet(15, 1, 512, 0), {});  // below the window
    m.deliver(packet(19, 1, 512, 0), {});  // above the window
    m.deliver(packet(16, 2, 100, 50), {});

    const auto s = m.snapshot();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].portAddress, 16);
    EXPECT_EQ(s[0].datagrams, 2u);
    EXPECT_EQ(s[0].lastSequence, 2);
    EXPECT_EQ(s[0].lastLength, 100u);
    EXPECT_EQ(s[0].lastData[0], 50);
    EXPECT_EQ(s[0].lastData[99], 149);
    EXPECT_EQ(s[0].lastData[100], 0) << "the earlier, longer packet must not leak into the record";
    EXPECT_EQ(s[1].datagrams, 0u);
    EXPECT_EQ(s[2].datagrams, 1u);
    EXPECT_EQ(s[2].lastLength, 3u);
    EXPECT_EQ(s[2].lastData[2], 9);
    EXPECT_EQ(s[2].lastData[3], 0);
    EXPECT_EQ(m.totalDatagrams(), 3u);
}

TEST(ArtNetMonitor, SequenceBreaksCountLossRepeatsAndNotWrapOrZero) {
    struct Case {
        std::vector<std::uint8_t> sequences;
        std::uint64_t breaks;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 0}, {{254, 255, 1, 2}, 0},  // 255 wraps to 1, skipping 0
        {{0, 0, 0}, 0},                            // sequencing off
        {{1, 3}, 1},                               // one lost
        {{5, 5}, 1},                               // repeated
        {{3, 2, 3}, 1},                            // reordered: 2 breaks, 3 follows 2
        {{255, 0, 7}, 1},                          // 0 is never a break; 7 after 0 is
    };
    for (const Case& c : cases) {
        ArtNetMonitor m(0, 1);
        for (std::uint8_t seq : c.sequences) {
            m.deliver(packet(0, seq, 512, 0), {});
        }
        EXPECT_EQ(m.snapshot()[0].sequenceBreaks, c.breaks) << "sequence case of " << c.sequences.size();
    }
}

TEST(ArtNetMonitor, RatesFromArrivalTimes) {
    FakeTime clock;
    ArtNetMonitor m(0, 2, [&] { return clock(); });
    // 45 arrivals 25 ms apart: 44 intervals in 1.1 s.
    for (int i = 0; i < 45; ++i) {
        m.deliver(packet(0, static_cast<std::uint8_t>(i % 255 + 1), 512, 0), {});
        clock.t += 25ms;
    }
    clock.t -= 25ms;
    auto s = m.snapshot();
    EXPECT_NEAR(s[0].meanRate, 40.0, 1e-9);
    EXPECT_EQ(s[0].recentRate, 41.0) << "arrivals within the last second, the ends included";
    EXPECT_EQ(s[1].meanRate, 0.0);
    EXPECT_EQ(s[1].recentRate, 0.0);

    // Silence: the recent rate falls to 0, the mean stays what the traffic was.
    clock.t += 2s;
    s = m.snapshot();
    EXPECT_EQ(s[0].recentRate, 0.0);
    EXPECT_NEAR(s[0].meanRate, 40.0, 1e-9);
    EXPECT_EQ(s[0].datagrams, 45u);
}

}  // namespace
