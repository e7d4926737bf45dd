// The IP address in the engine's ArtPollReply is that of the interface the poll
// came in on: a veth pair between two network namespaces that this test makes
// for itself, with two networks on it (ours 2.0.0.1/8 and 10.0.0.1/8, the
// poller's 2.0.0.2/8 and 10.0.0.2/8). The poller polls from each of its
// addresses and reads the replies. Nothing here is sent from a namespace the
// test did not create.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/wire/packet_art_poll.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/parse_packet.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/netns_support.h"
#include "artnet/testing/own_namespace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace zelartnet::testkit;

// The poller's namespace: polls from each address, checks the replies' IP field.
int poller(int, int fromEngine) {
    if (!run("ip addr add 2.0.0.2/8 dev vP") || !run("ip addr add 10.0.0.2/8 dev vP") ||
        !run("ip link set vP up")) {
        return 2;
    }
    if (!hear(fromEngine, 'r')) return 2;
    int failures = 0;
    for (const char* from : {"2.0.0.2", "10.0.0.2"}) {
        RawSocket socket;
        socket.reuseAddress();
        const timeval wait{5, 0};
        setOption(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, wait);
        socket.bind(from, 6454);
        zelartnet::PacketArtPoll poll;
        std::uint8_t buffer[1024];
        std::uint8_t* cursor = buffer;
        poll.write(cursor);
        const std::string engine = std::string(from).substr(0, std::string(from).size() - 1) + "1";
        socket.sendTo(Bytes(buffer, cursor), engine.c_str());
        const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        std::unique_ptr<zelartnet::Packet> packet;
        if (n <= 0 || zelartnet::parsePacket(buffer, static_cast<std::size_t>(n), packet) != zelartnet::Ok) {
            std::fprintf(stderr, "no ArtPollReply for the poll from %s\n", from);
            ++failures;
            continue;
        }
        const auto* reply = dynamic_cast<const zelartnet::PacketArtPollReply*>(packet.get());
        char got[32] = "?";
        if (reply) {
            std::snprintf(got, sizeof got, "%u.%u.%u.%u", reply->ipAddress[0], reply->ipAddress[1],
                          reply->ipAddress[2], reply->ipAddress[3]);
        }
        if (!reply || engine != got) {
            std::fprintf(stderr, "the reply to the poll from %s names %s, not %s\n", from, got,
                         engine.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

// The engine's namespace.
int engineSide() {
    FarNamespace far(poller);
    if (!far.link("vE", "vP", {"2.0.0.1/8", "10.0.0.1/8"}) || !linkIsUp("vE")) return far.finish(2);
    auto core = engineInOwnNamespace();
    if (!core) return far.finish(2);
    auto controller = core->createController();
    far.tell('r');
    return far.finish(0);
}

TEST(PollInterface, TheReplyNamesTheAddressOfTheNetworkThePollCameFrom) {
    if (std::system("ip -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "iproute2 (ip) is not installed";
    inOwnNamespace([] { return true; },
                   [] { EXPECT_EQ(engineSide(), 0) << "see the poller's messages above"; });
}

}  // namespace
