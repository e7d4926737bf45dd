// Another Art-Net program on this computer, for the tests of port sharing:
// binds UDP 6454 on the address given (IPv4, or IPv6 taking IPv4 as well) with
// address reuse, as such programs do, writes "bound" on its standard output
// (or what failed), and holds the port until it is ended.
//
//   artnet_port_sharer ADDRESS

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>

namespace {

int fail(const char* step) {
    std::printf("%s failed\n", step);
    std::fflush(stdout);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: artnet_port_sharer ADDRESS;");
#ifdef _WIN32
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return fail("WSAStartup");
    using Socket = SOCKET;
    const Socket invalid = INVALID_SOCKET;
#else
    using Socket = int;
    const Socket invalid = -1;
#endif
    const bool v6 = std::strchr(argv[1], ':') != nullptr;
    sockaddr_storage address{};
    socklen_t length = 0;
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(6454);
        if (::inet_pton(AF_INET6, argv[1], &a->sin6_addr) != 1) return fail("address");
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&address);
        a->sin_family = AF_INET;
        a->sin_port = htons(6454);
        if (::inet_pton(AF_INET, argv[1], &a->sin_addr) != 1) return fail("address");
        length = sizeof *a;
    }
    const Socket s = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
    if (s == invalid) return fail("socket");
    const int one = 1;
    const int zero = 0;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
    if (v6) ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&zero), sizeof zero);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), length) != 0) return fail("bind");
    // One receive that finds nothing, as a program that reads the port does:
    // Wine names the owner of a socket only once the program has used it.
    char scratch;
#ifdef _WIN32
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    ::recv(s, &scratch, 1, 0);
#else
    ::recv(s, &scratch, 1, MSG_DONTWAIT);
#endif
    std::printf("bound\n");
    std::fflush(stdout);
    // Held until the test ends the process.
    for (;;) {
#ifdef _WIN32
        ::Sleep(INFINITE);
#else
        ::pause();
#endif
    }
}
