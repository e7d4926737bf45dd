// The two broadcast destinations, put on a real link: a veth pair between two
// network namespaces that this test creates for itself. The sender side gets
// 2.0.0.1/8 and 10.0.0.1/8, the receiving side 2.0.0.2/8 and 10.0.0.2/8 and a
// socket on 0.0.0.0:6454 that records each datagram's destination address.
// Nothing here is ever sent from a namespace the test did not create.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/netns_support.h"
#include "artnet/testing/own_namespace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace zelartnet::testkit;

struct Expected {
    const char* destination;
    const char* source;
    std::uint8_t sequence;
    unsigned portAddress;
};

// The receiving namespace: checks what arrives and reports through its exit code.
int receiver(int toSender, int) {
    if (!run("ip addr add 2.0.0.2/8 dev vR") || !run("ip addr add 10.0.0.2/8 dev vR") ||
        !run("ip link set vR up")) {
        return 2;
    }
    RawSocket socket;
    socket.reuseAddress();
    int on = 1;
    ::setsockopt(socket.fd(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    timeval wait{5, 0};
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    socket.bind("0.0.0.0", 6454);
    tell(toSender, 'r');

    const Bytes values = pattern(1024);
    const Expected expected[] = {{"2.255.255.255", "2.0.0.1", 1, 0x345},
                                 {"2.255.255.255", "2.0.0.1", 1, 0x346},
                                 {"10.255.255.255", "10.0.0.1", 2, 0x345},
                                 {"10.255.255.255", "10.0.0.1", 2, 0x346}};
    int failures = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint8_t buffer[2048];
        alignas(cmsghdr) char control[256];
        sockaddr_in from{};
        iovec vector{buffer, sizeof buffer};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(socket.fd(), &message, 0);
        if (n < 0) {
            std::fprintf(stderr, "datagram %zu of 4 never arrived\n", i + 1);
            return 1;
        }
        std::string destination = "?";
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                char text[INET_ADDRSTRLEN];
                destination = ::inet_ntop(AF_INET, &info.ipi_addr, text, sizeof text);
            }
        }
        char sourceText[INET_ADDRSTRLEN];
        const std::string source = ::inet_ntop(AF_INET, &from.sin_addr, sourceText, sizeof sourceText);
        const Dmx dmx = decodeDmx(Bytes(buffer, buffer + n));
        const Expected& e = expected[i];
        const bool ok =
            dmx.valid && destination == e.destination && source == e.source && ntohs(from.sin_port) == 6454 &&
            dmx.sequence == e.sequence && dmx.portAddress() == e.portAddress && dmx.length == 512 &&
            std::equal(dmx.data.begin(), dmx.data.end(), values.begin() + (e.portAddress - 0x345) * 512);
        if (!ok) {
            ++failures;
            std::fprintf(stderr,
                         "datagram %zu: to %s from %s:%u, sequence %u, Port-Address %u, "
                         "Length %zu; expected to %s from %s:6454, sequence %u, "
                         "Port-Address %u, Length 512 with the sent values\n",
                         i + 1, destination.c_str(), source.c_str(), ntohs(from.sin_port), dmx.sequence,
                         dmx.portAddress(), dmx.length, e.destination, e.source, e.sequence, e.portAddress);
        }
    }
    return failures == 0 ? 0 : 1;
}

// The sending namespace: the engine under test and one end of the link.
int sender() {
    FarNamespace far(receiver);
    if (!far.link("vS", "vR", {"2.0.0.1/8", "10.0.0.1/8"}) || !far.hear('r') || !linkIsUp("vS")) {
        return far.finish(2);
    }
    {
        const auto core = engineInOwnNamespace();
        if (!core) return far.finish(2);
        auto controller = core->createController();
        controller->unicast = false;
        controller->startNet = 3;
        controller->startSubnet = 4;
        controller->startUniverse = 5;
        const Bytes values = pattern(1024);
        controller->send(values.data(), values.size());
        controller->altBroadcast = true;
        controller->send(values.data(), values.size());
    }
    return far.finish(0);
}

TEST(BroadcastDestinations, PrimaryAndAlternateReachAListenerAcrossALink) {
    if (std::system("ip -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "iproute2 (ip) is not installed";
    inOwnNamespace([] { return true; },
                   [] { EXPECT_EQ(sender(), 0) << "see the sender's and receiver's messages above"; });
}

}  // namespace
