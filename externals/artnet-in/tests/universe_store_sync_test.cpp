// The frame store's ArtSync rules on their own, with arrival times chosen by
// the test: which ArtSync is taken, when held frames go out, and the wake that
// lets the owner end synchronous mode for a sender that went quiet.

#include "../universe_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace in_test {
namespace {

using namespace std::chrono_literals;
using zelartnet_in::Arrival;
using zelartnet_in::Delivery;
using zelartnet_in::UniverseStore;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t A = 0x0A000001u;  // 10.0.0.1
constexpr std::uint32_t B = 0x0A000002u;  // 10.0.0.2

// One step of a scenario: an ArtDmx (universe, first channel value), an
// ArtSync, ArtSync switched off, or a take by the owner, which must give
// `taken`: "universe:value" for each universe with data, in order.
struct Event {
    enum Kind { dmx, sync, off, take } kind;
    std::uint32_t source = 0;
    std::chrono::milliseconds at{0};
    std::uint16_t universe = 0;
    std::uint8_t value = 0;
    std::string taken;
};

Event dmx(std::uint32_t source, std::chrono::milliseconds at, std::uint16_t universe, std::uint8_t value) {
    return {Event::dmx, source, at, universe, value, ""};
}
Event sync(std::uint32_t source, std::chrono::milliseconds at) {
    return {Event::sync, source, at, 0, 0, ""};
}
Event off() {
    return {Event::off, 0, 0ms, 0, 0, ""};
}
Event take(std::string taken) {
    return {Event::take, 0, 0ms, 0, 0, std::move(taken)};
}

std::string taken(UniverseStore &store) {
    std::vector<Delivery> out;
    store.take(out, 256);
    std::string text;
    for (const Delivery &d : out) {
        if (!d.hasData) continue;
        if (!text.empty()) text += " ";
        text += std::to_string(d.portAddress) + ":" + std::to_string(d.data[0]);
    }
    return text;
}

struct Scenario {
    const char *name;
    std::vector<Event> events;
    std::uint64_t syncsTaken, syncsIgnored;
};

TEST(UniverseStoreSync, WhichArtSyncIsTakenAndWhenHeldFramesGoOut) {
    const Scenario scenarios[] = {
        {"the first ArtSync starts holding, the next puts out the newest of each universe",
         {dmx(A, 0ms, 0, 1), take("0:1"), sync(A, 10ms), take(""), dmx(A, 20ms, 1, 2), dmx(A, 21ms, 0, 3),
          dmx(A, 22ms, 0, 4), take(""), sync(A, 30ms), take("0:4 1:2")},
         2,
         0},
        {"an ArtSync before any ArtDmx is ignored",
         {sync(A, 0ms), dmx(A, 1ms, 0, 1), take("0:1"), dmx(A, 2ms, 0, 2), take("0:2")},
         0,
         1},
        {"an ArtDmx 4 s after the last ArtSync ends holding and goes out with the held ones",
         {dmx(A, 0ms, 0, 1), sync(A, 0ms), dmx(A, 3999ms, 0, 2), take("0:1"), dmx(A, 4000ms, 1, 3),
          take("0:2 1:3"), dmx(A, 4001ms, 1, 4), take("1:4")},
         1,
         0},
        {"an ArtSync from another address than the last ArtDmx's is ignored",
         {dmx(A, 0ms, 0, 1), sync(A, 0ms), take("0:1"), dmx(A, 10ms, 0, 2), sync(B, 20ms), take(""),
          sync(A, 30ms), take("0:2")},
         2,
         1},
        {"while a second sender fed the window within 10 s, ArtSync is ignored",
         {dmx(A, 0ms, 0, 1), dmx(B, 0ms, 1, 2), take("0:1 1:2"), sync(B, 9999ms), dmx(B, 9999ms, 1, 3),
          take("1:3"), sync(B, 10000ms), dmx(B, 10001ms, 1, 4), take(""), sync(B, 10002ms), take("1:4")},
         2,
         1},
        {"a second sender ends holding: the held frames and its own go out",
         {dmx(A, 0ms, 0, 1), sync(A, 0ms), take("0:1"), dmx(A, 10ms, 0, 2), take(""), dmx(B, 20ms, 1, 3),
          take("0:2 1:3"), sync(A, 30ms), dmx(A, 40ms, 0, 4), take("0:4")},
         1,
         1},
        {"ArtSync switched off puts out what is held and ignores every ArtSync",
         {dmx(A, 0ms, 0, 1), sync(A, 0ms), dmx(A, 10ms, 0, 2), take("0:1"), off(), take("0:2"), sync(A, 20ms),
          dmx(A, 30ms, 0, 3), take("0:3")},
         1,
         1},
    };
    for (const Scenario &s : scenarios) {
        SCOPED_TRACE(s.name);
        UniverseStore store;
        store.setWindow(zelartnet::PortWindow(0, 4));
        for (std::size_t i = 0; i < s.events.size(); ++i) {
            const Event &e = s.events[i];
            const Clock::time_point at = Clock::time_point{} + 1h + e.at;
            const std::uint8_t data[2] = {e.value, 0};
            switch (e.kind) {
            case Event::dmx: {
                Arrival a;
                a.portAddress = e.universe;
                a.data = data;
                a.length = sizeof data;
                a.sourceAddress = e.source;
                a.time = at;
                store.offer(a);
                break;
            }
            case Event::sync:
                store.offerSync(e.source, at);
                break;
            case Event::off:
                store.setSyncEnabled(false);
                break;
            case Event::take:
                EXPECT_EQ(taken(store), e.taken) << "take at step " << i + 1;
                break;
            }
        }
        EXPECT_EQ(store.statistics().syncsTaken, s.syncsTaken);
        EXPECT_EQ(store.statistics().syncsIgnored, s.syncsIgnored);
    }
}

// A sender that sends one ArtSync and then ArtDmx until it stops: no ArtDmx
// comes to end holding, so the owner's timer must, and the ArtSync itself asks
// the owner to arm it, although it made nothing due.
TEST(UniverseStoreSync, ATakenArtSyncWakesTheOwnerToArmItsTimerWhichEndsHolding) {
    UniverseStore store;
    int wakes = 0;
    store.setWake([](void *count) { ++*static_cast<int *>(count); }, &wakes);
    const Clock::time_point t0 = Clock::time_point{} + 1h;
    const std::uint8_t first[1] = {1}, second[1] = {2};
    Arrival a;
    a.data = first;
    a.length = 1;
    a.sourceAddress = A;
    a.time = t0;
    store.offer(a);
    EXPECT_EQ(taken(store), "0:1");
    ASSERT_EQ(wakes, 1);

    store.offerSync(A, t0 + 1ms);
    EXPECT_EQ(wakes, 2) << "the ArtSync made nothing due, and yet the owner must come";
    EXPECT_EQ(taken(store), "");
    EXPECT_TRUE(store.armSyncTimer());
    EXPECT_FALSE(store.armSyncTimer()) << "armed once per taken ArtSync";

    a.data = second;
    a.time = t0 + 2ms;
    store.offer(a);
    EXPECT_EQ(taken(store), "") << "held for the next ArtSync";
    store.syncTimerDue();
    EXPECT_FALSE(store.synchronous());
    EXPECT_EQ(taken(store), "0:2");

    // An ArtSync taken after the timer was armed keeps holding when it runs:
    // that ArtSync asked for a wake of its own, and with it a new timer.
    store.offerSync(A, t0 + 3ms);
    EXPECT_TRUE(store.armSyncTimer());
    store.offerSync(A, t0 + 4ms);
    store.syncTimerDue();
    EXPECT_TRUE(store.synchronous());
    EXPECT_TRUE(store.armSyncTimer());
}

}  // namespace
}  // namespace in_test
