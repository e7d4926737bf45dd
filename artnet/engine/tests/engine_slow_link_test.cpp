// Outputs over a link slower than the engine: a veth pair in a network
// namespace that each test makes for itself, the sending end shaped by a token
// bucket (tc qdisc tbf). The far end has no address; a permanent neighbour entry
// sends frames for 2.0.0.2 to it without ARP, and its receive counter tells how
// many datagrams crossed the link. Nothing is sent from any other namespace.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/netns_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace zelartnet::testkit;
using zelartnet::ArtNetCore;
using zelartnet::Controller;

// Frames the far end vR has received, from this namespace's /proc/net/dev.
unsigned long long receivedFrames() {
    std::ifstream dev("/proc/self/net/dev");
    std::string line;
    while (std::getline(dev, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream name(line.substr(0, colon));
        std::string device;
        name >> device;
        if (device != "vR") continue;
        std::istringstream fields(line.substr(colon + 1));
        unsigned long long bytes = 0, packets = 0;
        fields >> bytes >> packets;
        return packets;
    }
    return 0;
}

// Waits until nothing more has arrived for 300 ms (the bucket drains what the
// kernel took after the engine has gone), at most `limit`.
unsigned long long settledFrames(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    unsigned long long last = receivedFrames();
    for (int quiet = 0; quiet < 3 && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(100ms);
        const unsigned long long now = receivedFrames();
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

// Runs `body` in a child process in a namespace of its own; its gtest failures
// print there and come back as the exit code.
void inOwnNamespace(const std::string& rate, const std::function<void()>& body) {
    if (std::system("tc -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "iproute2 (tc) is not installed";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!isolate()) ::_exit(cannotIsolate);
        if (!slowLinkTo2002(rate)) ::_exit(2);
        body();
        std::fflush(stdout);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == cannotIsolate) {
        GTEST_SKIP() << "network namespaces cannot be created here (needs CAP_SYS_ADMIN); "
                        "slow links are only ever made inside one";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the messages of the child above";
}

std::shared_ptr<Controller> controllerTo2002() {
    auto controller = ArtNetCore::instance()->createController();
    controller->unicastAddress = boost::asio::ip::make_address_v4("2.0.0.2");
    return controller;
}

// The last release waits (bounded) for the queue to reach the kernel: an
// output of 4096 universes, about 19 Mbit, made right before the engine goes
// away on a 100 Mbit/s link, arrives whole.
TEST(SlowLink, LastOutputBeforeTheLastReleaseArrivesWhole) {
    inOwnNamespace("100mbit", [] {
        constexpr std::size_t universes = 4096;
        const Bytes values = pattern(universes * 512);
        const unsigned long long before = receivedFrames();
        std::weak_ptr<ArtNetCore> watch;
        {
            auto controller = controllerTo2002();
            watch = controller->core;
            const Controller::SendReport report = controller->send(values.data(), values.size());
            EXPECT_EQ(report.queued, universes);
            EXPECT_EQ(report.dropped, 0u);
        }
        EXPECT_TRUE(watch.expired());
        EXPECT_EQ(settledFrames(std::chrono::seconds(20)) - before, universes);
    });
}

// Outputs faster than a 1 Mbit/s link takes them fill the queue to its cap;
// what it refuses comes back in each output's report, and the sum agrees with
// the transport's own count. The last release then waits about a second, not
// the quarter of an hour the link would need.
TEST(SlowLink, DatagramsDroppedAtTheQueueCapAreReportedByTheOutput) {
    inOwnNamespace("1mbit", [] {
        constexpr std::size_t universes = 32512;
        // The datagrams queued behind the batch being sent, and that batch,
        // hold at most maxQueuedBytes each: two outputs more than both can
        // hold must meet the cap, however the I/O thread's timing falls.
        constexpr std::size_t outputBytes = universes * 530;
        constexpr int outputs =
            static_cast<int>(2 * zelartnet::ArtNetUdpService::maxQueuedBytes / outputBytes) + 2;
        const Bytes values = pattern(universes * 512);
        std::size_t queued = 0, dropped = 0;
        auto controller = controllerTo2002();
        for (int i = 0; i < outputs; ++i) {
            const Controller::SendReport report = controller->send(values.data(), values.size());
            EXPECT_EQ(report.queued + report.dropped, universes) << "output " << i;
            queued += report.queued;
            dropped += report.dropped;
        }
        EXPECT_GT(dropped, 0u);
        EXPECT_GT(queued, 2 * universes) << "the cap holds several outputs";
        EXPECT_EQ(controller->core->udpService().statistics().dropped, dropped);
        const auto start = std::chrono::steady_clock::now();
        controller.reset();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("last release with %zu datagrams queued on a 1 Mbit/s link: %.2f s\n", queued,
                    seconds);
        EXPECT_LT(seconds, 30.0) << "the wait for the queue is bounded";
    });
}

}  // namespace
