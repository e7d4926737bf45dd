// Outputs over a link slower than the engine: a veth pair in a network
// namespace that each test makes for itself, the sending end shaped by a token
// bucket (tc qdisc tbf). The far end has no address; a permanent neighbour entry
// sends frames for 2.0.0.2 to it without ARP, and its receive counter tells how
// many datagrams crossed the link. Nothing is sent from any other namespace.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/netns_support.h"
#include "artnet/testing/own_namespace.h"

#include <gtest/gtest.h>

#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>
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

// Packets waiting in the token bucket of the sending end vS, from tc's
// statistics ("backlog 0b 0p"); -1 if tc gave none.
long waitingOnLink() {
    FILE* tc = ::popen("tc -s qdisc show dev vS", "r");
    if (!tc) return -1;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, tc)) text += buffer;
    ::pclose(tc);
    const std::size_t at = text.find(" backlog ");
    long bytes = 0, packets = -1;
    if (at == std::string::npos ||
        std::sscanf(text.c_str() + at, " backlog %ldb %ldp", &bytes, &packets) != 2) {
        return -1;
    }
    return packets;
}

// The frames that crossed to vR, once all have: with the engine gone nothing
// more enters the link, and a frame that leaves the bucket is counted at vR as
// veth hands it over. At most `limit`.
unsigned long long framesOnceTheLinkIsEmpty(std::chrono::seconds limit) {
    EXPECT_TRUE(eventually([] { return waitingOnLink() == 0; }, limit)) << "the link's queue did not empty";
    return receivedFrames();
}

void onSlowLink(const std::string& rate, const std::function<void()>& body) {
    if (std::system("tc -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "iproute2 (tc) is not installed";
    inOwnNamespace([&] { return slowLinkTo2002(rate); }, body);
}

// Null, with the reason on stderr, when no engine could be made in this namespace.
std::shared_ptr<Controller> controllerTo2002() {
    auto core = engineInOwnNamespace();
    if (!core) return nullptr;
    auto controller = core->createController();
    controller->unicastAddress = boost::asio::ip::make_address_v4("2.0.0.2");
    return controller;
}

// The last release waits (bounded) for the queue to reach the kernel: an
// output of 4096 universes, about 19 Mbit, made right before the engine goes
// away on a 100 Mbit/s link, arrives whole.
TEST(SlowLink, LastOutputBeforeTheLastReleaseArrivesWhole) {
    onSlowLink("100mbit", [] {
        constexpr std::size_t universes = 4096;
        const Bytes values = pattern(universes * 512);
        const unsigned long long before = receivedFrames();
        std::weak_ptr<ArtNetCore> watch;
        {
            auto controller = controllerTo2002();
            ASSERT_TRUE(controller);
            watch = controller->core;
            const Controller::SendReport report = controller->send(values.data(), values.size());
            EXPECT_EQ(report.queued, universes);
            EXPECT_EQ(report.dropped, 0u);
        }
        EXPECT_TRUE(watch.expired());
        EXPECT_EQ(framesOnceTheLinkIsEmpty(std::chrono::seconds(20)) - before, universes);
    });
}

// Every ArtDmx and ArtSync that crosses to vR, with its time of arrival, read
// from a packet socket on vR (the far end has no address, so nothing else could
// receive it).
class LinkRecorder {
public:
    struct Frame {
        std::chrono::steady_clock::time_point arrival;
        unsigned portAddress;
        unsigned output;    // what the test put into the first two channels
        bool sync = false;  // an ArtSync: no Port-Address, no output
    };

    LinkRecorder() {
        fd_ = ::socket(AF_PACKET, SOCK_DGRAM, htons(ETH_P_IP));
        sockaddr_ll at{};
        at.sll_family = AF_PACKET;
        at.sll_protocol = htons(ETH_P_IP);
        at.sll_ifindex = static_cast<int>(::if_nametoindex("vR"));
        const timeval tick{0, 50000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
        const int room = 64 * 1024 * 1024;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room);
        ok_ =
            fd_ >= 0 && at.sll_ifindex != 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        reader_ = std::thread([this] { read(); });
    }
    ~LinkRecorder() {
        stop();
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return ok_; }
    void stop() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
    }
    // Read only after stop().
    const std::vector<Frame>& frames() const { return frames_; }
    // Frames read so far, from any thread.
    std::size_t count() const { return count_.load(); }

private:
    void read() {
        std::uint8_t buffer[2048];
        while (!stop_ && ok_) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) continue;
            const auto arrival = std::chrono::steady_clock::now();
            // IPv4 header, UDP header, then the ArtDmx.
            const std::size_t ip = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
            const std::uint8_t* dmx = buffer + ip + 8;
            if (static_cast<std::size_t>(n) < ip + 8 + 14 || buffer[9] != IPPROTO_UDP) continue;
            if (std::memcmp(dmx, "Art-Net", 8) != 0 || dmx[8] != 0x00) continue;
            if (dmx[9] == 0x52) {
                frames_.push_back(Frame{arrival, 0, 0, true});
            } else if (dmx[9] == 0x50 && static_cast<std::size_t>(n) >= ip + 8 + 20) {
                frames_.push_back(Frame{arrival, zelartnet::PortAddress::wireValue(dmx[15], dmx[14]),
                                        dmx[18] * 256u + dmx[19]});
            } else {
                continue;
            }
            ++count_;
        }
    }

    int fd_ = -1;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::vector<Frame> frames_;
    std::atomic<std::size_t> count_{0};
    std::thread reader_;
};

// Makes `outputs` outputs of `universes` universes, 44 a second, output i
// carrying i in the first two channels of every universe; `each` sees the
// report of every output. Returns when each output was made.
std::vector<std::chrono::steady_clock::time_point> outputAt44(
    Controller& controller, std::size_t universes, unsigned outputs,
    const std::function<void(const Controller::SendReport&)>& each) {
    const auto period = std::chrono::microseconds(1000000 / 44);
    Bytes values = pattern(universes * 512);
    std::vector<std::chrono::steady_clock::time_point> made(outputs);
    auto next = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < outputs; ++i) {
        for (std::size_t u = 0; u < universes; ++u) {
            values[512 * u] = static_cast<std::uint8_t>(i >> 8);
            values[512 * u + 1] = static_cast<std::uint8_t>(i & 0xFF);
        }
        made[i] = std::chrono::steady_clock::now();
        each(controller.send(values.data(), values.size()));
        next += period;
        std::this_thread::sleep_until(next);
    }
    return made;
}

// Outputs made ten times faster than a 10 Mbit/s link carries them: each
// universe waits at most once in the queue, a newer output replacing the frame
// still waiting, so what arrives is never more than about one output's transfer
// behind the newest output; the queue stays at one output's size; frames of a
// universe arrive in the order of their outputs; and the last output arrives
// whole.
TEST(SlowLink, OutputsFasterThanTheLinkArriveAboutOneOutputBehindTheNewest) {
    onSlowLink("10mbit", [] {
        constexpr std::size_t universes = 512;  // about 0.25 s on this link
        constexpr unsigned outputs = 132;       // 3 s at 44 outputs a second
        const unsigned long long before = receivedFrames();
        LinkRecorder recorder;
        ASSERT_TRUE(recorder.ok()) << "no packet socket on vR";
        std::vector<std::chrono::steady_clock::time_point> made;
        std::size_t superseded = 0;
        std::uint64_t mostWaiting = 0;
        {
            auto controller = controllerTo2002();
            ASSERT_TRUE(controller);
            zelartnet::ArtNetUdpService& service = controller->core->udpService();
            made = outputAt44(*controller, universes, outputs, [&](const Controller::SendReport& report) {
                EXPECT_EQ(report.queued, universes);
                EXPECT_EQ(report.dropped, 0u);
                superseded += report.superseded;
                const auto s = service.statistics();
                mostWaiting = std::max(mostWaiting, s.queued - s.sent - s.failed - s.superseded - s.dropped);
            });
            EXPECT_EQ(service.statistics().superseded, superseded);
        }
        const unsigned long long crossed = framesOnceTheLinkIsEmpty(std::chrono::seconds(20)) - before;
        // The packet socket sees each frame after vR counted it.
        EXPECT_TRUE(eventually([&] { return recorder.count() >= crossed; }));
        recorder.stop();

        EXPECT_GT(superseded, 0u) << "the link kept up; the case was not exercised";
        EXPECT_LE(mostWaiting, 2 * universes) << "the queue grew past the boxes' universes";
        const std::vector<LinkRecorder::Frame>& frames = recorder.frames();
        ASSERT_FALSE(frames.empty());
        std::vector<double> lags;
        std::vector<int> lastOutput(universes, -1);
        for (const LinkRecorder::Frame& f : frames) {
            ASSERT_FALSE(f.sync) << "an ArtSync, which this controller was not asked for";
            ASSERT_LT(f.portAddress, universes);
            ASSERT_LT(f.output, outputs);
            EXPECT_GT(static_cast<int>(f.output), lastOutput[f.portAddress])
                << "universe " << f.portAddress << " went back to an older output";
            lastOutput[f.portAddress] = static_cast<int>(f.output);
            lags.push_back(std::chrono::duration<double>(f.arrival - made[f.output]).count());
        }
        std::sort(lags.begin(), lags.end());
        std::printf(
            "%zu frames of %zu arrived, %zu superseded; lag median %.0f ms, max %.0f ms; "
            "at most %llu waiting\n",
            frames.size(), universes * outputs, superseded, 1000 * lags[lags.size() / 2], 1000 * lags.back(),
            static_cast<unsigned long long>(mostWaiting));
        // One output takes about 0.25 s on the link and the kernel holds a
        // fraction of one more; the whole run lasts 3 s, which a queue that kept
        // every frame would show as lag growing to seconds.
        EXPECT_LT(lags.back(), 1.0);
        for (std::size_t u = 0; u < universes; ++u) {
            EXPECT_EQ(lastOutput[u], static_cast<int>(outputs) - 1) << "universe " << u;
        }
    });
}

// The same with ArtSync: each output queues one ArtSync (to 2.255.255.255,
// the broadcast of the network that holds 2.0.0.2) after its ArtDmx. A newer
// ArtDmx that replaces a waiting one keeps that one's place, ahead of the
// ArtSync, and an ArtSync is never replaced: so every ArtSync crosses, in
// order, and only after each universe of its output has crossed with that
// output's frame or a newer one.
TEST(SlowLink, EachArtSyncCrossesAfterEveryUniverseOfItsOutput) {
    onSlowLink("10mbit", [] {
        constexpr std::size_t universes = 256;  // about 0.12 s on this link
        constexpr unsigned outputs = 44;        // 1 s at 44 outputs a second
        const unsigned long long before = receivedFrames();
        LinkRecorder recorder;
        ASSERT_TRUE(recorder.ok()) << "no packet socket on vR";
        std::size_t superseded = 0;
        {
            auto controller = controllerTo2002();
            ASSERT_TRUE(controller);
            controller->artSync = true;
            outputAt44(*controller, universes, outputs, [&](const Controller::SendReport& report) {
                EXPECT_TRUE(report.synced);
                EXPECT_EQ(report.dropped, 0u);
                superseded += report.superseded;
            });
        }
        const unsigned long long crossed = framesOnceTheLinkIsEmpty(std::chrono::seconds(20)) - before;
        EXPECT_TRUE(eventually([&] { return recorder.count() >= crossed; }));
        recorder.stop();

        EXPECT_GT(superseded, 0u) << "the link kept up; the case was not exercised";
        std::vector<int> newest(universes, -1);
        unsigned syncs = 0;
        for (const LinkRecorder::Frame& f : recorder.frames()) {
            if (!f.sync) {
                ASSERT_LT(f.portAddress, universes);
                newest[f.portAddress] = std::max(newest[f.portAddress], static_cast<int>(f.output));
                continue;
            }
            for (std::size_t u = 0; u < universes; ++u) {
                ASSERT_GE(newest[u], static_cast<int>(syncs))
                    << "ArtSync " << syncs << " crossed before universe " << u << " of its output";
            }
            ++syncs;
        }
        EXPECT_EQ(syncs, outputs) << "every output's ArtSync, once";
    });
}

}  // namespace
