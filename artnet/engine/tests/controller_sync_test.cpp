// ArtSync from a Controller, watched by Wireshark on a real link: a veth pair
// between two network namespaces that this test creates for itself. tshark
// captures on the far end while a 4-universe Controller sends with and without
// ArtSync, to each kind of destination; the capture must show every output as
// its 4 ArtDmx and then one 14-byte ArtSync to the broadcast address that
// reaches that destination, from the engine's address and port 6454. Nothing
// here is ever sent from a namespace the test did not create.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/netns_support.h"
#include "artnet/testing/own_namespace.h"
#include "artnet/testing/sent_capture.h"
#include "artnet/testing/tshark_support.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace zelartnet::testkit;

// One output of the Controller and where its datagrams must go.
struct Step {
    bool artSync;
    bool unicast;
    bool altBroadcast;
    const char* unicastIp;
    const char* dmxTo;
    const char* syncTo;  // null: no ArtSync
    const char* from;    // the engine's address on the link for that destination
};

const Step steps[] = {
    {false, false, false, nullptr, "2.255.255.255", nullptr, "2.0.0.1"},
    {true, false, false, nullptr, "2.255.255.255", "2.255.255.255", "2.0.0.1"},
    {true, false, false, nullptr, "2.255.255.255", "2.255.255.255", "2.0.0.1"},
    {false, false, false, nullptr, "2.255.255.255", nullptr, "2.0.0.1"},
    {true, false, true, nullptr, "10.255.255.255", "10.255.255.255", "10.0.0.1"},
    // Unicast: the directed broadcast of the network that holds the node.
    {true, true, false, "192.168.77.2", "192.168.77.2", "192.168.77.255", "192.168.77.1"},
    // A node behind a router: no local network holds it, so it gets the sync itself.
    {true, true, false, "172.16.0.9", "172.16.0.9", "172.16.0.9", "192.168.77.1"},
    {false, true, false, "192.168.77.2", "192.168.77.2", nullptr, "192.168.77.1"},
};
constexpr std::size_t universes = 4;

std::size_t expectedDatagrams() {
    std::size_t n = 0;
    for (const Step& s : steps) n += universes + (s.syncTo ? 1 : 0);
    return n;
}

std::string capture() {
    static const std::string path = capturePath("sync_link");
    return path;
}

// The far namespace: tshark on its end of the link until it has seen every
// expected datagram. It is started and ended here, by its PID.
int farSide(int toNear, int fromNear) {
    if (!run("ip addr add 2.0.0.2/8 dev vR") || !run("ip addr add 10.0.0.2/8 dev vR") ||
        !run("ip addr add 192.168.77.2/24 dev vR") || !run("ip addr add 172.16.0.9/16 dev vR") ||
        !run("ip link set vR up") || !linkIsUp("vR")) {
        return 2;
    }
    int errPipe[2];
    if (::pipe(errPipe) != 0) return 2;
    const std::string count = std::to_string(expectedDatagrams());
    const pid_t tshark = ::fork();
    if (tshark == 0) {
        ::dup2(errPipe[1], 2);
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        // The autostop ends it even when datagrams never come.
        ::execlp("tshark", "tshark", "-n", "-i", "vR", "-f", "udp port 6454", "-c", count.c_str(), "-a",
                 "duration:30", "-w", capture().c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(errPipe[1]);
    if (tshark < 0) return 2;
    // Ready once it says it captures; what it said stays in `said` for failures.
    std::string said;
    bool capturing = false;
    for (;;) {
        pollfd p{errPipe[0], POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) break;
        char chunk[256];
        const ssize_t n = ::read(errPipe[0], chunk, sizeof chunk);
        if (n <= 0) break;
        said.append(chunk, static_cast<std::size_t>(n));
        // tshark says "Capturing on" when it asks for the capture and
        // "Capture started" once its capture child reports that packets flow.
        if (said.find("Capture started") != std::string::npos) {
            capturing = true;
            break;
        }
    }
    int code = 1;
    if (capturing) {
        tell(toNear, 'r');
        int status = 0;
        ::waitpid(tshark, &status, 0);
        code = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
        char rest[512];
        for (ssize_t n; (n = ::read(errPipe[0], rest, sizeof rest)) > 0;)
            said.append(rest, static_cast<std::size_t>(n));
        if (code != 0) std::fprintf(stderr, "tshark ended with status %d: %s\n", status, said.c_str());
    } else {
        std::fprintf(stderr, "tshark did not start capturing: %s\n", said.c_str());
        ::kill(tshark, SIGTERM);
        ::waitpid(tshark, nullptr, 0);
    }
    ::close(errPipe[0]);
    (void)fromNear;
    return code;
}

// The near namespace: the engine, its end of the link and a route to the
// network behind the far end.
int nearSide() {
    FarNamespace far(farSide);
    // vS takes one segment at a time: a veth pair would hand a segmented
    // message across whole, and tshark would see one packet where a wire
    // carries several (see slowLinkTo2002).
    if (!far.link("vS", "vR", {"2.0.0.1/8", "10.0.0.1/8", "192.168.77.1/24"}) ||
        !run("ip link set dev vS gso_max_segs 1") || !linkIsUp("vS") ||
        !run("ip route add 172.16.0.0/16 via 192.168.77.2") || !far.hear('r')) {
        return far.finish(2);
    }
    {
        auto core = engineInOwnNamespace();
        if (!core) return far.finish(2);
        auto controller = core->createController();
        controller->channelCount = universes * 512;
        const Bytes values = pattern(universes * 512);
        for (const Step& s : steps) {
            controller->artSync = s.artSync;
            controller->unicast = s.unicast;
            controller->altBroadcast = s.altBroadcast;
            if (s.unicastIp) controller->unicastAddress = boost::asio::ip::make_address_v4(s.unicastIp);
            const zelartnet::Controller::SendReport report = controller->send(values.data(), values.size());
            if (report.synced != (s.syncTo != nullptr)) {
                std::fprintf(stderr, "the report says synced %d for a step with artSync %d\n", report.synced,
                             s.artSync);
                return far.finish(1);
            }
        }
        if (!eventually([&] { return sendQueueEmpty(core->udpService()); })) {
            std::fprintf(stderr, "the engine's send queue did not empty\n");
            return far.finish(1);
        }
    }
    return far.finish(0);
}

TEST(ArtSyncOnTheLink, EveryOutputIsItsArtDmxThenOneArtSyncToTheBroadcastThatReachesTheNode) {
    if (std::system("ip -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "iproute2 (ip) is not installed";
    if (!tsharkAvailable()) GTEST_SKIP() << "tshark not found on PATH (Debian package tshark)";
    std::remove(capture().c_str());
    inOwnNamespace([] { return true; },
                   [] { ASSERT_EQ(nearSide(), 0) << "see the messages of both sides above"; });
    if (::testing::Test::HasFailure() || ::testing::Test::IsSkipped()) return;

    const auto rows =
        dissect(capture(), {"ip.src", "ip.dst", "udp.srcport", "udp.dstport", "artnet.header.opcode",
                            "artnet.header.protver", "udp.length", "udp.payload", "artnet.output.universe"});
    std::remove(capture().c_str());
    ASSERT_EQ(rows.size(), expectedDatagrams()) << "tshark did not dissect every datagram";
    const Bytes syncBytes{0x41, 0x72, 0x74, 0x2D, 0x4E, 0x65, 0x74, 0x00, 0x00, 0x52, 0x00, 0x0E, 0x00, 0x00};
    std::size_t i = 0;
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        const Step& s = steps[k];
        SCOPED_TRACE("output " + std::to_string(k + 1));
        for (std::size_t u = 0; u < universes; ++u, ++i) {
            const auto& r = rows[i];
            EXPECT_EQ(number(r[4]), 0x5000) << "datagram " << i;
            EXPECT_EQ(r[0], s.from) << "datagram " << i;
            EXPECT_EQ(r[1], s.dmxTo) << "datagram " << i;
            EXPECT_EQ(number(r[2]), 6454);
            EXPECT_EQ(number(r[8]), static_cast<long>(u)) << "datagram " << i;
        }
        if (s.syncTo == nullptr) continue;
        const auto& r = rows[i++];
        EXPECT_EQ(number(r[4]), 0x5200) << "datagram " << i - 1 << " is not the ArtSync";
        EXPECT_EQ(number(r[5]), 14);
        EXPECT_EQ(number(r[6]), 8 + 14) << "an ArtSync is 14 bytes";
        EXPECT_EQ(hexBytes(r[7]), syncBytes) << "ProtVer 14, Aux1 and Aux2 0";
        EXPECT_EQ(r[0], s.from);
        EXPECT_EQ(r[1], s.syncTo);
        EXPECT_EQ(number(r[2]), 6454);
        EXPECT_EQ(number(r[3]), 6454);
    }
}

}  // namespace
