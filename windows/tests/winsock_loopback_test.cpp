// What the Windows test suites take for granted when they run under Wine in a
// private network namespace: UDP on port 6454 over loopback behaves as the
// engine and its tests expect (a capture socket on 127.0.0.2 next to the
// engine's wildcard socket, the engine hearing its own unicast to 127.0.0.1).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t artNetPort = 6454;

class WinsockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA data{};
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    static void TearDownTestSuite() { WSACleanup(); }

    void TearDown() override {
        for (SOCKET s : sockets_) closesocket(s);
    }

    static sockaddr_in endpoint(const char* address, std::uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        EXPECT_EQ(inet_pton(AF_INET, address, &a.sin_addr), 1) << address;
        return a;
    }

    // A UDP socket with the options the engine's socket has (address reuse,
    // broadcast), bound to address:port.
    SOCKET bound(const char* address, std::uint16_t port) {
        SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        EXPECT_NE(s, INVALID_SOCKET);
        sockets_.push_back(s);
        BOOL on = TRUE;
        EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on), 0);
        EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on), 0);
        sockaddr_in a = endpoint(address, port);
        EXPECT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0)
            << address << ":" << port << " error " << WSAGetLastError();
        return s;
    }

    static void sendTo(SOCKET s, const std::vector<char>& payload, const char* address) {
        sockaddr_in to = endpoint(address, artNetPort);
        int sent = sendto(s, payload.data(), static_cast<int>(payload.size()), 0,
                          reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ASSERT_EQ(sent, static_cast<int>(payload.size())) << "error " << WSAGetLastError();
    }

    // The next datagram on s, or nothing after timeoutMs.
    static std::vector<char> receive(SOCKET s, long timeoutMs) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        if (select(0, &readable, nullptr, nullptr, &timeout) != 1) return {};
        std::vector<char> buffer(2048);
        int n = recv(s, buffer.data(), static_cast<int>(buffer.size()), 0);
        if (n < 0) return {};
        buffer.resize(static_cast<std::size_t>(n));
        return buffer;
    }

    static std::vector<char> payload(std::size_t size, char seed) {
        std::vector<char> p(size);
        for (std::size_t i = 0; i < size; ++i) p[i] = static_cast<char>(seed + static_cast<char>(i * 7));
        return p;
    }

private:
    std::vector<SOCKET> sockets_;
};

struct Route {
    const char* name;
    const char* bindAddress;
    const char* destination;
};

void PrintTo(const Route& route, std::ostream* os) {
    *os << route.bindAddress << " <- " << route.destination;
}

class WinsockRouteTest : public WinsockTest, public ::testing::WithParamInterface<Route> {};

TEST_P(WinsockRouteTest, FullSizeDatagramArrivesWhole) {
    const Route route = GetParam();
    SOCKET receiver = bound(route.bindAddress, artNetPort);
    SOCKET sender = bound("127.0.0.1", 0);
    // 530 bytes: the largest ArtDmx packet.
    const std::vector<char> sent = payload(530, 'a');
    sendTo(sender, sent, route.destination);
    EXPECT_EQ(receive(receiver, 2000), sent);
}

INSTANTIATE_TEST_SUITE_P(Loopback, WinsockRouteTest,
                         ::testing::Values(Route{"CaptureAddress", "127.0.0.2", "127.0.0.2"},
                                           Route{"WildcardFromSelf", "0.0.0.0", "127.0.0.1"},
                                           Route{"WildcardFromOtherLoopback", "0.0.0.0", "127.0.0.77"}),
                         [](const ::testing::TestParamInfo<Route>& p) { return std::string(p.param.name); });

TEST_F(WinsockTest, CaptureNextToEngineSocketGetsItsUnicast) {
    // The engine's socket is 0.0.0.0:6454; a test captures what the engine sends
    // to 127.0.0.2 with its own socket on 127.0.0.2:6454, opened after the engine's.
    // (Wine 8 binds a UDP socket asked for 127.0.0.2 to 0.0.0.0, so under Wine the
    // capture also takes what is sent to 127.0.0.1; only this order is portable.)
    SOCKET engine = bound("0.0.0.0", artNetPort);
    SOCKET capture = bound("127.0.0.2", artNetPort);
    const std::vector<char> toCapture = payload(18, 'c');
    sendTo(engine, toCapture, "127.0.0.2");
    EXPECT_EQ(receive(capture, 2000), toCapture);
    EXPECT_TRUE(receive(engine, 200).empty());
}

TEST_F(WinsockTest, SocketOnLoopbackAddressTakesItsUnicastFromWildcard) {
    // A socket bound to 127.0.0.1:6454 is more specific than the engine's
    // 0.0.0.0:6454 wherever it was opened, under Wine too.
    SOCKET specific = bound("127.0.0.1", artNetPort);
    SOCKET engine = bound("0.0.0.0", artNetPort);
    const std::vector<char> sent = payload(18, 's');
    sendTo(engine, sent, "127.0.0.1");
    EXPECT_EQ(receive(specific, 2000), sent);
    EXPECT_TRUE(receive(engine, 200).empty());
}

}  // namespace
