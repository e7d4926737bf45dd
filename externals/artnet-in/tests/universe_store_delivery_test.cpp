// The frame store's deliveries on their own, without a socket: in which order
// due universes go out and how many per take, which frame a waiting universe
// keeps, the bounds of the window and of the senders per universe, the
// counters, the wake, snapshots, and the edges of the Sequence window.

#include "../universe_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace in_test {
namespace {

using namespace std::chrono_literals;
using zelartnet_in::Arrival;
using zelartnet_in::Delivery;
using zelartnet_in::Statistics;
using zelartnet_in::UniverseStore;
using Clock = std::chrono::steady_clock;

// Senders by letter: 'A' is 10.0.0.1, 'B' 10.0.0.2, ...
std::uint32_t sender(char name) {
    return 0x0A000000u + static_cast<std::uint32_t>(name - 'A' + 1);
}
char nameOf(std::uint32_t address) {
    return static_cast<char>('A' + (address - 0x0A000001u));
}

// Offers an ArtDmx from `from` for `portAddress` whose channels are `length`
// copies of `value`, at 1 h + `at` on the store's clock.
void offer(UniverseStore &store, char from, std::uint16_t portAddress, std::uint8_t value,
           std::chrono::milliseconds at = 0ms, std::size_t length = 2, std::uint8_t sequence = 0) {
    const std::vector<std::uint8_t> data(length, value);
    Arrival a;
    a.portAddress = portAddress;
    a.sequence = sequence;
    a.data = data.data();
    a.length = data.size();
    a.sourceAddress = sender(from);
    a.time = Clock::time_point{} + 1h + at;
    store.offer(a);
}

// One delivery as the box would put it out: "5 +AB =7" is Port-Address 5, with
// senders A and B new on it, and channel values 7 (two of them; "=7/512" for
// 512). Deliveries are joined by ", ".
std::string describe(const std::vector<Delivery> &out) {
    std::string text;
    for (const Delivery &d : out) {
        if (!text.empty()) text += ", ";
        text += std::to_string(d.portAddress);
        if (d.newSourceCount > 0) {
            text += " +";
            for (std::size_t i = 0; i < d.newSourceCount; ++i) text += nameOf(d.newSources[i]);
        }
        if (d.hasData) {
            text += " =" + std::to_string(d.data[0]);
            if (d.length != 2) text += "/" + std::to_string(d.length);
            for (std::size_t i = 1; i < d.length; ++i) {
                if (d.data[i] != d.data[0]) text += " mixed";
            }
        }
    }
    return text;
}

// One step of a script: an ArtDmx, or a take of at most `limit` universes that
// must put out `taken` and say `more` or not.
struct Step {
    enum Kind { dmx, take } kind;
    char from = 'A';
    std::uint16_t portAddress = 0;
    std::uint8_t value = 0;
    std::size_t length = 2;
    std::size_t limit = 0;
    std::string taken;
    bool more = false;
};
Step dmx(std::uint16_t portAddress, std::uint8_t value, char from = 'A', std::size_t length = 2) {
    Step s{Step::dmx, from, portAddress, value, length, 0, "", false};
    return s;
}
Step take(std::string taken, std::size_t limit = 256, bool more = false) {
    return Step{Step::take, 'A', 0, 0, 0, limit, std::move(taken), more};
}

struct Script {
    const char *name;
    std::int32_t first, count;  // the window
    bool changesOnly;
    std::vector<Step> steps;
    std::uint64_t coalesced;
};

void run(const Script &script) {
    SCOPED_TRACE(script.name);
    UniverseStore store;
    store.setWindow(zelartnet::PortWindow(script.first, static_cast<std::uint64_t>(script.count)));
    store.setChangesOnly(script.changesOnly);
    std::uint64_t offered = 0;
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        const Step &s = script.steps[i];
        if (s.kind == Step::dmx) {
            // 1 ms apart: far from every silence of the store.
            offer(store, s.from, s.portAddress, s.value, std::chrono::milliseconds(i), s.length);
            ++offered;
            continue;
        }
        std::vector<Delivery> out;
        const bool more = store.take(out, s.limit);
        EXPECT_EQ(describe(out), s.taken) << "take at step " << i + 1;
        EXPECT_EQ(more, s.more) << "take at step " << i + 1;
    }
    const Statistics stats = store.statistics();
    EXPECT_EQ(stats.received, offered);
    EXPECT_EQ(stats.coalesced, script.coalesced);
    EXPECT_EQ(stats.outOfOrder, 0u);
}

TEST(UniverseStoreDelivery, PutsOutDueUniversesInPortAddressOrderUpToTheLimit) {
    const Script scripts[] = {
        {"arrival order does not matter",
         0,
         8,
         true,
         {dmx(3, 1), dmx(1, 2), dmx(7, 3), dmx(0, 4), take("0 +A =4, 1 +A =2, 3 +A =1, 7 +A =3")},
         0},
        {"a take stops at its limit and says that more are due",
         0,
         8,
         true,
         {dmx(2, 1), dmx(1, 1), dmx(3, 1), take("1 +A =1, 2 +A =1", 2, true), take("3 +A =1", 2)},
         0},
        {"a take of none leaves them all due",
         0,
         8,
         true,
         {dmx(1, 1), take("", 0, true), take("1 +A =1")},
         0},
        {"those left over and later ones go out together in order",
         0,
         8,
         true,
         {dmx(4, 1), dmx(2, 1), dmx(6, 1), take("2 +A =1", 1, true), dmx(5, 2), dmx(0, 2), dmx(2, 3),
          take("0 +A =2, 2 =3, 4 +A =1, 5 +A =2, 6 +A =1")},
         0},
        {"the window's Port-Addresses, not its indices",
         1000,
         4,
         true,
         {dmx(1003, 1), dmx(1000, 2), take("1000 +A =2, 1003 +A =1")},
         0},
        {"nothing due, nothing more", 0, 8, true, {take(""), dmx(1, 1), take("1 +A =1"), take("")}, 0},
    };
    for (const Script &s : scripts) run(s);
}

TEST(UniverseStoreDelivery, AWaitingUniverseKeepsOnlyItsNewestFrame) {
    const Script scripts[] = {
        {"a newer frame replaces the waiting one",
         0,
         4,
         true,
         {dmx(1, 1), dmx(1, 2), dmx(2, 1), dmx(1, 3), take("1 +A =3, 2 +A =1")},
         2},
        {"once taken, the next frame is due again and replaces nothing",
         0,
         4,
         true,
         {dmx(1, 1), take("1 +A =1"), dmx(1, 2), take("1 =2")},
         0},
        {"changes only: an equal frame is not due again",
         0,
         4,
         true,
         {dmx(1, 1), take("1 +A =1"), dmx(1, 1), take(""), dmx(1, 1, 'A', 3), take("1 =1/3")},
         0},
        {"changes only: an equal frame while one waits replaces nothing",
         0,
         4,
         true,
         {dmx(1, 1), dmx(1, 1), take("1 +A =1")},
         0},
        {"changes only: back to the frame already put out is a change",
         0,
         4,
         true,
         {dmx(1, 1), take("1 +A =1"), dmx(1, 2), dmx(1, 1), take("1 =1")},
         1},
        {"every frame: an equal frame is due again",
         0,
         4,
         false,
         {dmx(1, 1), take("1 +A =1"), dmx(1, 1), take("1 =1"), dmx(1, 1), dmx(1, 1), take("1 =1")},
         1},
        {"a new sender with an equal frame is announced without data",
         0,
         4,
         true,
         {dmx(1, 1), take("1 +A =1"), dmx(1, 1, 'B'), take("1 +B")},
         0},
        {"a frame longer than 512 channels keeps 512; one of none is no frame",
         0,
         4,
         true,
         {dmx(1, 9, 'A', 600), dmx(2, 9, 'A', 0), take("1 +A =9/512")},
         0},
    };
    for (const Script &s : scripts) run(s);
}

TEST(UniverseStoreDelivery, TheWindowIsClippedToThePortAddresses) {
    const struct {
        std::int32_t first, count;
        std::int32_t expectedFirst, expectedCount;
    } cases[] = {
        {0, 1, 0, 1},         {0, 32768, 0, 32768}, {0, 40000, 0, 32768}, {32760, 100, 32760, 8},
        {32767, 5, 32767, 1}, {-5, 10, 0, 10},      {40000, 3, 32767, 1}, {10, 0, 10, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " + " + std::to_string(c.count));
        UniverseStore store;
        store.setWindow(zelartnet::PortWindow(c.first, static_cast<std::uint64_t>(c.count)));
        EXPECT_EQ(store.window().first(), c.expectedFirst);
        EXPECT_EQ(static_cast<std::int32_t>(store.window().universes()), c.expectedCount);
        // Its edges are in it, the Port-Addresses either side are not.
        const std::int32_t last = c.expectedFirst + c.expectedCount - 1;
        for (std::int32_t a : {c.expectedFirst - 1, c.expectedFirst, last, last + 1}) {
            if (a >= 0 && a <= 32767) offer(store, 'A', static_cast<std::uint16_t>(a), 1);
        }
        std::vector<Delivery> out;
        store.take(out, 256);
        const std::string edges = c.expectedCount == 1 ? std::to_string(c.expectedFirst) + " +A =1"
                                                       : std::to_string(c.expectedFirst) + " +A =1, " +
                                                             std::to_string(last) + " +A =1";
        EXPECT_EQ(describe(out), edges);
    }
}

TEST(UniverseStoreDelivery, ANewWindowForgetsFramesAndSendersTheSameOneKeepsThem) {
    const struct {
        const char *name;
        std::int32_t first, count;
        std::string taken;
    } cases[] = {
        {"the same window", 0, 4, "1 +A =1, 3 +A =2"},
        {"another first", 1, 4, ""},
        {"another count", 0, 5, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UniverseStore store;
        store.setWindow(zelartnet::PortWindow(0, 4));
        offer(store, 'A', 1, 1);
        offer(store, 'A', 3, 2);
        store.setWindow(zelartnet::PortWindow(c.first, static_cast<std::uint64_t>(c.count)));
        std::vector<Delivery> out;
        EXPECT_FALSE(store.take(out, 256));
        EXPECT_EQ(describe(out), c.taken);
        // Forgotten senders are announced again with their next frame.
        offer(store, 'A', 3, 2, 1ms);
        store.take(out, 256);
        EXPECT_EQ(describe(out), c.taken.empty() ? "3 +A =2" : "");
    }
}

// Eight senders per universe are remembered; a ninth takes the place of the one
// heard from least recently, which is announced again when it comes back.
TEST(UniverseStoreDelivery, KeepsEightSendersPerUniverseAndForgetsTheLeastRecentlyHeard) {
    UniverseStore store;
    store.setWindow(zelartnet::PortWindow(0, 2));
    std::vector<Delivery> out;
    std::chrono::milliseconds at{0};
    for (char from = 'A'; from <= 'H'; ++from) offer(store, from, 0, 1, at += 1ms);
    store.take(out, 256);
    EXPECT_EQ(describe(out), "0 +ABCDEFGH =1");
    offer(store, 'A', 0, 1, at += 1ms);  // A heard again: B is now the least recent
    offer(store, 'I', 0, 1, at += 1ms);
    offer(store, 'A', 1, 1, at += 1ms);  // another universe has senders of its own
    store.take(out, 256);
    EXPECT_EQ(describe(out), "0 +I, 1 +A =1");
    for (char from : {'A', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}) offer(store, from, 0, 1, at += 1ms);
    store.take(out, 256);
    EXPECT_EQ(describe(out), "") << "all eight are known";
    offer(store, 'B', 0, 1, at += 1ms);
    store.take(out, 256);
    EXPECT_EQ(describe(out), "0 +B") << "B was forgotten, and A is now the least recent";
    offer(store, 'A', 0, 1, at += 1ms);
    store.take(out, 256);
    EXPECT_EQ(describe(out), "0 +A");
}

TEST(UniverseStoreDelivery, CountsWhatItReceivesRefusesAndPutsOut) {
    UniverseStore store;
    store.setWindow(zelartnet::PortWindow(0, 4));
    offer(store, 'A', 0, 1);
    offer(store, 'A', 0, 2);  // replaces the waiting frame
    offer(store, 'A', 9, 1);  // outside the window: received, not kept
    store.setSourceFilter(false, sender('B'));
    offer(store, 'A', 1, 1);  // from the wrong sender
    offer(store, 'B', 1, 1);
    store.setSourceFilter(true, 0);
    store.setEnabled(false);
    offer(store, 'A', 2, 1);  // not even counted
    store.setEnabled(true);
    offer(store, 'A', 0, 3, 1ms, 2, 10);
    offer(store, 'A', 0, 4, 2ms, 2, 9);  // one behind: reordered
    std::vector<Delivery> out;
    store.take(out, 256);
    EXPECT_EQ(describe(out), "0 +A =3, 1 +B =1");
    store.countDelivered(2);
    store.countDelivered(5);
    Statistics s = store.statistics();
    EXPECT_EQ(s.received, 7u);
    EXPECT_EQ(s.coalesced, 2u);
    EXPECT_EQ(s.unwantedSource, 1u);
    EXPECT_EQ(s.outOfOrder, 1u);
    EXPECT_EQ(s.delivered, 7u);
    store.clear();
    s = store.statistics();
    EXPECT_EQ(s.received, 7u) << "clear keeps the counters";
    EXPECT_EQ(s.delivered, 7u);
    store.take(out, 256);
    EXPECT_EQ(describe(out), "");
}

// One wake when the first universe becomes due, none while the owner has not
// taken everything, one again after that; none once the wake is unset.
TEST(UniverseStoreDelivery, WakesTheOwnerOncePerRoundOfTakes) {
    UniverseStore store;
    store.setWindow(zelartnet::PortWindow(0, 8));
    int wakes = 0;
    store.setWake([](void *count) { ++*static_cast<int *>(count); }, &wakes);
    std::vector<Delivery> out;
    const struct {
        const char *name;
        std::vector<std::uint16_t> offers;
        std::size_t limit;  // of a take after the offers; 0: no take
        int wakes;          // in all, after the step
        bool more;
    } steps[] = {
        {"the first due universe wakes", {1}, 0, 1, false},
        {"more before a take do not", {2, 3, 1}, 0, 1, false},
        {"a take that leaves some asks for no wake", {}, 2, 1, true},
        {"nor do arrivals while some are left", {4}, 0, 1, false},
        {"the take that empties it", {}, 8, 1, false},
        {"then the next due universe wakes again", {5}, 0, 2, false},
        {"the take that empties it again", {}, 8, 2, false},
        {"an equal frame makes nothing due and wakes nobody", {5}, 0, 2, false},
    };
    std::chrono::milliseconds at{0};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        for (std::uint16_t a : s.offers) offer(store, 'A', a, static_cast<std::uint8_t>(a), at += 1ms);
        if (s.limit > 0) {
            EXPECT_EQ(store.take(out, s.limit), s.more);
        }
        EXPECT_EQ(wakes, s.wakes);
    }
    store.setWake(nullptr, nullptr);
    offer(store, 'A', 6, 1, at += 1ms);
    EXPECT_EQ(wakes, 2);
}

// A snapshot copies the latest frame of each universe that has one, a page at a
// time, and leaves what is due for the next take.
TEST(UniverseStoreDelivery, SnapshotsPageThroughTheLatestFrames) {
    UniverseStore store;
    store.setWindow(zelartnet::PortWindow(100, 10));
    offer(store, 'A', 101, 1);
    offer(store, 'A', 103, 3);
    std::vector<Delivery> out;
    store.take(out, 256);
    offer(store, 'A', 103, 4, 1ms);
    offer(store, 'A', 105, 5, 2ms);
    offer(store, 'A', 109, 9, 3ms);
    const struct {
        std::int32_t from;
        std::size_t limit;
        std::string copied;
        std::int32_t next;
    } pages[] = {
        {0, 256, "101 =1, 103 =4, 105 =5, 109 =9", 10},
        {0, 2, "101 =1, 103 =4", 4},
        {4, 2, "105 =5, 109 =9", 10},
        {2, 1, "103 =4", 4},
        {6, 3, "109 =9", 10},
        {-3, 1, "101 =1", 2},
        {10, 5, "", 10},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE("from " + std::to_string(p.from) + ", " + std::to_string(p.limit));
        EXPECT_EQ(store.snapshot(p.from, out, p.limit), p.next);
        EXPECT_EQ(describe(out), p.copied);
    }
    store.take(out, 256);
    EXPECT_EQ(describe(out), "103 =4, 105 +A =5, 109 +A =9");
}

// Sequence 1..255 wraps to 1, and 0 orders nothing: a value 1 to 20 behind the
// sender's last is older, however the wrap falls.
TEST(UniverseStoreDelivery, SequenceWindowEdges) {
    const struct {
        std::uint8_t sequence, last;
        bool older;
    } cases[] = {
        {10, 10, false}, {9, 10, true},   {11, 10, false},   {235, 255, true}, {234, 255, false},
        {255, 1, true},  {1, 255, false}, {236, 1, true},    {235, 1, false},  {1, 21, true},
        {1, 22, false},  {255, 19, true}, {254, 19, true},   {253, 19, false}, {0, 5, false},
        {5, 0, false},   {0, 0, false},   {255, 255, false}, {1, 1, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(zelartnet_in::sequenceIsOlder(c.sequence, c.last), c.older)
            << int{c.sequence} << " after " << int{c.last};
    }
}

// The Sequence is kept per sender and per universe: one sender's numbers do not
// order another's, nor those of the same sender on another universe.
TEST(UniverseStoreDelivery, OrdersEachSendersSequenceOnEachUniverseApart) {
    UniverseStore store;
    store.setWindow(zelartnet::PortWindow(0, 2));
    offer(store, 'A', 0, 1, 0ms, 2, 100);
    offer(store, 'B', 0, 2, 1ms, 2, 90);  // another sender
    offer(store, 'A', 1, 3, 2ms, 2, 90);  // another universe
    offer(store, 'A', 0, 4, 3ms, 2, 95);  // A on 0 again: older
    offer(store, 'B', 0, 5, 4ms, 2, 91);
    std::vector<Delivery> out;
    store.take(out, 256);
    EXPECT_EQ(describe(out), "0 +AB =5, 1 +A =3");
    EXPECT_EQ(store.statistics().outOfOrder, 1u);
}

}  // namespace
}  // namespace in_test
