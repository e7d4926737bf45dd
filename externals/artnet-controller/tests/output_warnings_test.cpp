// The console warnings about outputs that did not wholly go out: the
// bookkeeping on its own (with host times chosen by the test), then through a
// box on the console.

#include "../output_warnings.h"
#include "controller_test_support.h"

#if defined(__linux__)
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/art_net_udp_service.h"
#include "artnet/testing/netns_support.h"
#include "artnet/testing/own_namespace.h"

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <regex>
#endif

namespace zelartnet_controller {
inline void PrintTo(const OutputWarnings::HealthLine &line, std::ostream *os) {
    *os << (line.error ? "error \"" : "post \"") << line.text << '"';
}
}  // namespace zelartnet_controller

namespace controller_test {
namespace {

using maxhost::testing::runMainWorkUntil;

using zelartnet::Controller;
using zelartnet_controller::OutputWarnings;

Controller::SendReport report(std::size_t queued, std::size_t dropped, std::size_t unaddressable = 0,
                              std::size_t superseded = 0) {
    Controller::SendReport r;
    r.queued = queued;
    r.superseded = superseded;
    r.dropped = dropped;
    r.unaddressable = unaddressable;
    r.universes = queued + dropped + unaddressable;
    return r;
}

std::string dropLine(unsigned long long dropped, unsigned long long sent) {
    return std::to_string(dropped) + " ArtDmx packets dropped and " + std::to_string(sent) +
           " sent since the last warning: the engine has no memory left for its send queue";
}

std::string skipLine(unsigned long long sent, unsigned long long superseded) {
    return "sent " + std::to_string(sent) + ", skipped " + std::to_string(superseded) +
           " superseded frames in the last second: the network does not take the output as fast "
           "as it is made";
}

// While datagrams are dropped: one warning at once, then at most one a second,
// each with what was dropped and sent since the one before (the first of a
// spell of drops: since the spell began). Outputs without drops say nothing.
TEST(OutputWarningsBookkeeping, DropsWarnAtMostOnceASecondWithCountsSinceTheLastWarning) {
    const std::string onePacket =
        "1 ArtDmx packet dropped and 39 sent since the last warning: the engine has no memory left for its "
        "send queue";
    const struct {
        double timeMs;
        std::size_t queued, dropped;
        std::vector<std::string> lines;
    } steps[] = {
        {0, 40, 0, {}},
        {10, 40, 0, {}},
        {20, 30, 10, {dropLine(10, 30)}},  // the first drop: at once
        {40, 20, 20, {}},                  // within the second
        {900, 40, 0, {}},
        {1019, 35, 5, {}},
        {1020, 40, 0, {dropLine(25, 135)}},  // a second later: all since the last one
        {1500, 40, 0, {}},
        {5000, 40, 0, {}},           // no drops pending: silence
        {5001, 39, 1, {onePacket}},  // a new spell, of one packet
    };
    OutputWarnings warnings;
    for (const auto &s : steps) {
        EXPECT_EQ(warnings.afterOutput(report(s.queued, s.dropped), 0, s.timeMs), s.lines)
            << "at " << s.timeMs << " ms";
    }
}

// Frames a newer output replaced in the queue follow the same rhythm, in words
// of their own: what went out is what was queued less what was replaced.
TEST(OutputWarningsBookkeeping, SupersededFramesWarnAtMostOnceASecondInTheirOwnWords) {
    const struct {
        double timeMs;
        std::size_t queued, superseded, dropped;
        std::vector<std::string> lines;
    } steps[] = {
        {0, 40, 0, 0, {}},
        {25, 40, 30, 0, {skipLine(10, 30)}},  // the first skip: at once
        {50, 40, 40, 0, {}},
        {75, 40, 10, 0, {}},
        {1025, 40, 40, 0, {skipLine(30, 90)}},  // a second later: all since the last one
        {1050, 40, 0, 2, {}},
        {2050, 40, 5, 0, {skipLine(75, 5), dropLine(2, 75)}},
        {4000, 40, 0, 0, {}},
        {4025, 40, 0, 0, {}},  // a quiet spell: nothing to say
    };
    OutputWarnings warnings;
    for (const auto &s : steps) {
        EXPECT_EQ(warnings.afterOutput(report(s.queued, s.dropped, 0, s.superseded), 0, s.timeMs), s.lines)
            << "at " << s.timeMs << " ms";
    }
}

// Once per setting (start address and universe count) that leaves universes
// out, naming the first one left out; again after a setting that fits.
TEST(OutputWarningsBookkeeping, PortAddressLimitWarnsOncePerSetting) {
    const std::string two = "universes 2 to 2 are not sent: Art-Net has no Port-Address above 32767";
    const std::string threeToFive = "universes 3 to 5 are not sent: Art-Net has no Port-Address above 32767";
    const struct {
        std::uint32_t first;
        std::size_t universes, unaddressable;
        std::vector<std::string> lines;
    } steps[] = {
        {32767, 2, 1, {two}}, {32767, 2, 1, {}}, {32766, 5, 3, {threeToFive}}, {32766, 5, 3, {}},
        {32767, 2, 1, {two}}, {0, 2, 0, {}},     {32767, 2, 1, {two}},         {32767, 2, 1, {}},
    };
    OutputWarnings warnings;
    double time = 0;
    for (const auto &s : steps) {
        Controller::SendReport r = report(s.universes - s.unaddressable, 0, s.unaddressable);
        EXPECT_EQ(warnings.afterOutput(r, s.first, time += 10), s.lines)
            << s.first << " with " << s.universes;
    }
}

// Refused sends: one error at once, then at most one a second while refusals
// go on, and one line when a datagram gets through again. Another destination
// starts afresh: refusals it had and got over are not this box's to report.
TEST(OutputWarningsBookkeeping, RefusedSendsAreReportedAtMostOnceASecondAndTheirEndOnce) {
    using Line = OutputWarnings::HealthLine;
    const std::string b = "2.255.255.255", u = "10.1.2.3";
    const Line refused{true, "cannot send to 2.255.255.255: Network is unreachable"};
    const Line works{false, "sending to 2.255.255.255 works again"};
    const struct {
        double timeMs;
        const std::string &destination;
        std::uint64_t failures;
        bool recovered;
        std::vector<Line> lines;
    } steps[] = {
        {0, b, 0, false, {}},
        {10, b, 4, false, {refused}},
        {500, b, 50, false, {}},  // within the second
        {1010, b, 90, false, {refused}},
        {1020, b, 90, false, {}},      // nothing new
        {1500, b, 95, true, {works}},  // within the second, but over
        {1600, b, 95, true, {}},
        {2600, b, 96, false, {refused}},
        {2700, b, 96, true, {works}},
        {3000, u, 7, true, {}},   // refused before, and got over it
        {3100, u, 9, false, {}},  // within a second of the box's last report
        {3700, u, 10, false, {{true, "cannot send to 10.1.2.3: Network is unreachable"}}},
        {3800, b, 96, true, {}},
        // Refused and recovered before the box looked: both said.
        {5000, b, 97, true, {refused, works}},
    };
    OutputWarnings w;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.timeMs);
        Controller::SendHealth health;
        health.destination = step.destination;
        health.failures = step.failures;
        health.error = "Network is unreachable";
        health.recovered = step.recovered;
        EXPECT_EQ(w.afterSendHealth(health, step.timeMs), step.lines);
    }
    // Before the first output there is nothing to watch.
    EXPECT_TRUE(w.afterSendHealth(Controller::SendHealth{}, 6000).empty());
}

class Warnings : public WireTest {};

// The box posts the Port-Address warning on the console as a warning, once
// for its setting, and goes on banging once per output.
TEST_F(Warnings, BoxPastTheLastPortAddressSaysSoOncePerSetting) {
    auto [box, probe] = createProbed(0, "@net 127 @subnet 15 @universe 15 @num_universes 2", 1);
    EXPECT_TRUE(warningTexts().empty()) << "nothing was left out yet";
    box->send_bang();
    probe.expectOutput();
    box->send_bang();
    probe.expectOutput();
    const std::string line = "universes 2 to 2 are not sent: Art-Net has no Port-Address above 32767";
    EXPECT_EQ(warningTexts(), std::vector<std::string>{line});
    const std::vector<maxhost::ConsoleLine> console = host().console();
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back().object_class, "zel.artnet.controller");

    box->set_attr("num_universes", atoms(4));
    box->send_bang();
    probe.expectOutput();
    box->send_bang();
    probe.expectOutput();
    EXPECT_EQ(warningTexts(),
              (std::vector<std::string>{
                  line, "universes 2 to 4 are not sent: Art-Net has no Port-Address above 32767"}));
}

#if defined(__linux__)
// A box whose outputs outrun a 1 Mbit/s link: its console says so, at most
// once a second, and its outlet still bangs once per output. The link lives in
// a network namespace made for this test; the box runs in a fresh process of
// this test program started inside it (the disabled part below, which also
// wants ZEL_SLOW_LINK_BOX), so that no host of an earlier test is carried along.
TEST(WarningsOnASlowLink, BoxWarnsAboutSkippedFramesAtMostOnceASecond) {
    if (std::system("tc -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "iproute2 (tc) is not installed";
    zelartnet::testkit::rerunInOwnNamespace([] { return zelartnet::testkit::slowLinkTo2002("1mbit"); },
                                            "artnet_controller_tests", "WarningsOnASlowLink",
                                            "ZEL_SLOW_LINK_BOX");
}

TEST(WarningsOnASlowLink, DISABLED_InTheNamespace) {
    if (std::getenv("ZEL_SLOW_LINK_BOX") == nullptr) {
        GTEST_SKIP() << "runs only inside the namespace made by BoxWarnsAboutSkippedFrames...";
    }
    host().reset();
    ASSERT_TRUE(loadExternal().ok) << loadExternal().error;
    std::string error;
    Box *box =
        host().create("zel.artnet.controller @unicast_ip 2.0.0.2 @num_universes 32512 @mode 0", "", &error);
    ASSERT_NE(box, nullptr) << error;
    host().clear_console();
    constexpr std::size_t universes = 32512;
    // On this link one output takes minutes: the second already finds the
    // first waiting and replaces it.
    const int outputs = 3;
    const std::size_t bangs = bangCount(*box);
    for (int i = 0; i < outputs; ++i) box->send_bang();
    // Host time has not moved: one warning so far, for the first output that skipped frames.
    EXPECT_EQ(warningTexts().size(), 1u);
    host().advance(1000);
    box->send_bang();
    EXPECT_EQ(bangCount(*box), bangs + static_cast<std::size_t>(outputs) + 1);

    const std::vector<std::string> lines = warningTexts();
    ASSERT_EQ(lines.size(), 2u);
    const std::regex warning(
        "^sent (\\d+), skipped (\\d+) superseded frames in the last second: the network does "
        "not take the output as fast as it is made$");
    unsigned long long total = 0;
    for (const std::string &line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, warning)) << line;
        const unsigned long long sent = std::stoull(m[1]);
        const unsigned long long skipped = std::stoull(m[2]);
        EXPECT_GT(skipped, 0u) << line;
        total += sent + skipped;
    }
    // Every datagram of the outputs from the first that skipped frames on (all
    // but the first) is either sent or skipped.
    EXPECT_EQ(total, static_cast<unsigned long long>(outputs) * universes);
    host().reset();
}
// A box whose sends the system refuses: broadcast with no route for
// 2.255.255.255 (a namespace with only loopback, made for this test, so that
// nothing leaves it). The console says so from the box, at most once a second,
// the outlet goes on banging, and once the route exists (an address on
// 2.0.0.0/8, on loopback) the box says sending works again. Run in a fresh
// process inside the namespace, like the slow link above.
TEST(SendErrors, BoxReportsRefusedSendsAndWhenSendingWorksAgain) {
    zelartnet::testkit::rerunInOwnNamespace([] { return true; }, "artnet_controller_tests", "SendErrors",
                                            "ZEL_SEND_ERRORS_BOX");
}

TEST(SendErrors, DISABLED_InTheNamespace) {
    if (std::getenv("ZEL_SEND_ERRORS_BOX") == nullptr) {
        GTEST_SKIP() << "runs only inside the namespace made by BoxReportsRefusedSends...";
    }
    host().reset();
    ASSERT_TRUE(loadExternal().ok) << loadExternal().error;
    std::string error;
    Box *box = host().create("zel.artnet.controller @unicast 0 @mode 0", "", &error);
    ASSERT_NE(box, nullptr) << error;
    host().clear_console();
    // The box's engine: natively one shared library, so the one this process sees.
    const auto core = zelartnet::ArtNetCore::instance();
    const auto failed = [&] { return core->udpService().statistics().failed; };
    const auto sent = [&] { return core->udpService().statistics().sent; };
    const auto lines = [] { return maxhost::testing::consoleLinesOf("zel.artnet.controller"); };
    using Kind = maxhost::ConsoleLine::Kind;
    const std::pair<Kind, std::string> refused{Kind::error,
                                               "cannot send to 2.255.255.255: Network is unreachable"};

    const std::size_t bangs = bangCount(*box);
    const std::uint64_t failedBefore = failed();
    for (int i = 0; i < 3; ++i) box->send_bang();
    EXPECT_EQ(bangCount(*box), bangs + 3);
    ASSERT_TRUE(runMainWorkUntil([&] { return failed() == failedBefore + 3 && !lines().empty(); }));
    EXPECT_EQ(lines(), (std::vector<std::pair<Kind, std::string>>{refused}));

    // More refusals within the same second of host time: no more lines.
    for (int i = 0; i < 3; ++i) box->send_bang();
    ASSERT_TRUE(runMainWorkUntil([&] { return failed() == failedBefore + 6; }));
    EXPECT_EQ(lines().size(), 1u);
    // A second later, the next refusal is reported again.
    host().advance(1000);
    box->send_bang();
    ASSERT_TRUE(runMainWorkUntil([&] { return failed() == failedBefore + 7 && lines().size() == 2; }));
    EXPECT_EQ(lines(), (std::vector<std::pair<Kind, std::string>>{refused, refused}));

    // The route appears: the next output goes out and the box says so.
    ASSERT_EQ(std::system("ip addr add 2.0.0.1/8 broadcast 2.255.255.255 dev lo"), 0);
    const std::uint64_t sentBefore = sent();
    box->send_bang();
    ASSERT_TRUE(runMainWorkUntil([&] { return sent() > sentBefore && lines().size() == 3; }));
    EXPECT_EQ(lines().back(),
              std::make_pair(Kind::post, std::string("sending to 2.255.255.255 works again")));
    EXPECT_EQ(failed(), failedBefore + 7);
    EXPECT_EQ(bangCount(*box), bangs + 8);
    host().reset();
}
#endif

}  // namespace
}  // namespace controller_test
