// The frame store's ordering rules on their own, with arrival times chosen by
// the test: which Sequence values a sender's datagram is dropped for, and how
// long a silence makes a sender start afresh.

#include "../universe_store.h"

#include <gtest/gtest.h>

#include <vector>

namespace in_test {
namespace {

using namespace std::chrono_literals;
using zelartnet_in::Arrival;
using zelartnet_in::UniverseStore;
using Clock = std::chrono::steady_clock;

struct Step {
    std::uint8_t sequence;
    Clock::duration after;  // since the step before
    bool taken;
};

// Offers each step from one sender on universe 0, each with other data, and
// says after which steps the frame changed.
std::vector<bool> offer(const std::vector<Step> &steps) {
    UniverseStore store;
    std::vector<bool> taken;
    Clock::time_point now{};
    std::uint64_t dropped = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        now += steps[i].after;
        const std::uint8_t data[2] = {static_cast<std::uint8_t>(i), 1};
        Arrival a;
        a.portAddress = 0;
        a.sequence = steps[i].sequence;
        a.data = data;
        a.length = sizeof data;
        a.sourceAddress = 0x7F000005u;
        a.time = now;
        store.offer(a);
        const std::uint64_t outOfOrder = store.statistics().outOfOrder;
        taken.push_back(outOfOrder == dropped);
        dropped = outOfOrder;
    }
    return taken;
}

TEST(UniverseStoreOrdering, OnlyASequenceOneToTwentyBehindTheSendersLastIsDropped) {
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"one behind", {{10, 0ms, true}, {9, 1ms, false}, {11, 1ms, true}}},
        {"twenty behind", {{30, 0ms, true}, {10, 1ms, false}}},
        {"twenty-one behind: a sender that started again", {{31, 0ms, true}, {10, 1ms, true}}},
        {"twenty behind across the wrap", {{5, 0ms, true}, {240, 1ms, false}}},
        {"twenty-one behind across the wrap", {{5, 0ms, true}, {239, 1ms, true}}},
        {"a repeat is not behind", {{10, 0ms, true}, {10, 1ms, true}}},
        {"0 is always taken", {{100, 0ms, true}, {0, 1ms, true}, {99, 1ms, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> expected;
        for (const Step &s : c.steps) expected.push_back(s.taken);
        EXPECT_EQ(offer(c.steps), expected);
    }
}

TEST(UniverseStoreOrdering, ASenderSilentForTwoSecondsStartsAfresh) {
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"restart at 1 after 2.001 s of silence", {{10, 0ms, true}, {1, 2001ms, true}, {2, 25ms, true}}},
        {"restart at 1 after exactly 2 s", {{10, 0ms, true}, {1, 2000ms, true}}},
        {"a late datagram within the 2 s", {{10, 0ms, true}, {9, 1999ms, false}}},
        // The silence is counted from the last datagram, dropped or not.
        {"dropped datagrams keep the sender heard",
         {{10, 0ms, true}, {9, 1500ms, false}, {8, 1500ms, false}, {1, 2001ms, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> expected;
        for (const Step &s : c.steps) expected.push_back(s.taken);
        EXPECT_EQ(offer(c.steps), expected);
    }
}

}  // namespace
}  // namespace in_test
