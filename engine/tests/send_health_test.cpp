// The lines every box that sends posts about refused sends: the system's words
// with the destination, the Local Network hint on macOS, and when a box that
// moved away from a destination that refused hears that its sends go out again.
// No socket: the health is given as the engine would read it.
#include "engine/send_health.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using zelengine::Platform;
using zelengine::SendHealth;
using zelengine::SendHealthLines;

SendHealth health(const std::string &destination, std::uint64_t failures, bool recovered,
                  const std::string &error = "Network is unreachable", int code = ENETUNREACH) {
    SendHealth h;
    h.destination = destination;
    h.failures = failures;
    h.recovered = recovered;
    h.error = error;
    h.errorCode = code;
    return h;
}

// macOS 15 refuses the sends of an app that may not reach the local network
// with EHOSTUNREACH or EPERM: only then, and only on macOS, the line says where
// the user allows Max.
TEST(SendHealth, TheRefusalLineNamesTheLocalNetworkSettingForWhatMacosRefusesSo) {
    const std::string hint =
        " (on macOS 15 and later, allow Max in System Settings \u203A Privacy & Security \u203A Local "
        "Network)";
    const struct {
        Platform platform;
        const char *error;
        int code;
        bool hinted;
    } cases[] = {
        {Platform::macos, "No route to host", EHOSTUNREACH, true},
        {Platform::macos, "Operation not permitted", EPERM, true},
        {Platform::macos, "Network is unreachable", ENETUNREACH, false},
        {Platform::macos, "Permission denied", EACCES, false},
        {Platform::macos, "something else", 0, false},
        {Platform::other, "No route to host", EHOSTUNREACH, false},
        {Platform::other, "Operation not permitted", EPERM, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        const std::string plain = std::string("cannot send to 192.168.1.20: ") + c.error;
        EXPECT_EQ(zelengine::refusalText(health("192.168.1.20", 1, false, c.error, c.code), c.platform),
                  c.hinted ? plain + hint : plain);
    }
#ifdef __APPLE__
    EXPECT_EQ(zelengine::buildPlatform, Platform::macos);
#else
    EXPECT_EQ(zelengine::buildPlatform, Platform::other);
#endif
}

// A box that said its sends were refused and then sends elsewhere: to a
// destination that never refused, "works again" once the engine marks its first
// datagram there as gone out; to one that recovered from refusals of its own
// before, nothing (that recovery is not the box's news); to one that refuses,
// that refusal. A box that had said nothing says nothing when it moves.
TEST(SendHealth, ABoxThatMovedAwayFromARefusingDestinationHearsWhenItsSendsGoOutAgain) {
    using Line = SendHealthLines::Line;
    const Line refused{true, "cannot send to 10.1.2.3: Network is unreachable"};
    const struct {
        double timeMs;
        SendHealth health;
        std::vector<Line> lines;
    } steps[] = {
        {0, health("10.1.2.3", 3, false), {refused}},
        // Moved to 127.0.0.1: nothing gone out there yet, then its first datagram.
        {100, health("127.0.0.1", 0, false), {}},
        {110, health("127.0.0.1", 0, true), {{false, "sending to 127.0.0.1 works again"}}},
        {120, health("127.0.0.1", 0, true), {}},
        // Back to the refusing one, a second later: said again.
        {1200, health("10.1.2.3", 4, false), {refused}},
        // To one that refused and recovered before the box came.
        {1300, health("2.255.255.255", 9, true), {}},
        {1400, health("127.0.0.2", 0, true), {}},
        // To one that refuses.
        {2500,
         health("10.255.255.255", 2, false),
         {{true, "cannot send to 10.255.255.255: Network is unreachable"}}},
        {2600, health("127.0.0.1", 0, false), {}},
        {2700, health("127.0.0.1", 0, true), {{false, "sending to 127.0.0.1 works again"}}},
    };
    SendHealthLines lines;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.timeMs);
        EXPECT_EQ(lines.after(step.health, step.timeMs), step.lines);
    }
}

}  // namespace
