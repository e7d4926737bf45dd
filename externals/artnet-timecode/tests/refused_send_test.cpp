// A box whose sends the system refuses: in a namespace made for this test,
// with only loopback, 10.1.2.3 and 2.255.255.255 have no route. The box says
// so on the console, as the controller does, at most once a second, naming the
// destination and the system's words; once it sends to 127.0.0.1 instead and a
// datagram goes out, it says that sending works again. The box runs in a fresh
// process of this test program started inside the namespace (the disabled
// part below, which also wants ZEL_REFUSED_SENDS_BOX), so that no host or
// engine of an earlier test is carried along. Linux only: the namespace is Linux's.
#include "timecode_test_support.h"

#include "artnet/engine/art_net_core.h"
#if defined(__linux__)
#include "artnet/testing/own_namespace.h"
#endif

#include <cstdlib>
#include <functional>
#include <utility>

namespace timecode_test {
namespace {

using maxhost::testing::runMainWorkUntil;

#if defined(__linux__)

TEST(RefusedSends, TheBoxSaysSoAtMostOnceASecondAndWhenSendingWorksAgain) {
    zelartnet::testkit::rerunInOwnNamespace([] { return true; }, "artnet_timecode_tests", "RefusedSends",
                                            "ZEL_REFUSED_SENDS_BOX");
}

TEST(RefusedSends, DISABLED_InTheNamespace) {
    if (std::getenv("ZEL_REFUSED_SENDS_BOX") == nullptr) {
        GTEST_SKIP() << "runs only inside the namespace made by TheBoxSaysSoAtMostOnceASecond...";
    }
    host().reset();
    ASSERT_TRUE(loadExternal().ok) << loadExternal().error;
    using Kind = maxhost::ConsoleLine::Kind;
    using Line = std::pair<Kind, std::string>;
    const auto lines = [] { return maxhost::testing::consoleLinesOf("zel.artnet.timecode"); };
    const struct {
        const char *box;
        const char *destination;
    } cases[] = {
        {"zel.artnet.timecode @unicast 1 @unicast_ip 10.1.2.3", "10.1.2.3"},
        {"zel.artnet.timecode", "2.255.255.255"},
        {"zel.artnet.timecode @alt_broadcast_ip 1", "10.255.255.255"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        host().reset();
        Box *box = host().create(c.box);
        ASSERT_NE(box, nullptr);
        host().clear_console();
        // The box's engine: natively one shared library, so the one this process sees.
        const auto core = zelartnet::ArtNetCore::instance();
        const auto failed = [&] { return core->udpService().statistics().failed; };
        const auto sent = [&] { return core->udpService().statistics().sent; };
        const Line refused{Kind::error,
                           std::string("cannot send to ") + c.destination + ": Network is unreachable"};

        const std::uint64_t failedBefore = failed();
        for (int i = 0; i < 3; ++i) box->send_text("time 1 0 0 0");
        ASSERT_TRUE(runMainWorkUntil([&] { return failed() == failedBefore + 3 && !lines().empty(); }));
        EXPECT_EQ(lines(), std::vector<Line>{refused});
        // More refusals within the same second of host time: no more lines.
        for (int i = 0; i < 2; ++i) box->send_text("time 1 0 0 1");
        ASSERT_TRUE(runMainWorkUntil([&] { return failed() == failedBefore + 5; }));
        EXPECT_EQ(lines().size(), 1u);
        // A second later, the next refusal is said again.
        host().advance(1000);
        box->send_text("time 1 0 0 2");
        ASSERT_TRUE(runMainWorkUntil([&] { return failed() == failedBefore + 6 && lines().size() == 2; }));
        EXPECT_EQ(lines(), (std::vector<Line>{refused, refused}));

        // To this computer: the next time goes out, and the box says so, once.
        box->send_text("unicast 1");
        box->send_text("unicast_ip 127.0.0.1");
        const std::uint64_t sentBefore = sent();
        box->send_text("time 1 0 0 3");
        ASSERT_TRUE(runMainWorkUntil([&] { return sent() > sentBefore && lines().size() == 3; }));
        EXPECT_EQ(lines().back(), Line(Kind::post, "sending to 127.0.0.1 works again"));
        box->send_text("time 1 0 0 4");
        ASSERT_TRUE(runMainWorkUntil([&] { return sent() > sentBefore + 1; }));
        EXPECT_EQ(lines().size(), 3u);
        EXPECT_EQ(failed(), failedBefore + 6);
    }
    host().reset();
}

#endif

}  // namespace
}  // namespace timecode_test
