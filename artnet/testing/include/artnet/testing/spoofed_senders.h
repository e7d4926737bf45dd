// Many Art-Net senders on the loopback through one socket (Linux): the source
// address of each datagram is chosen with IP_PKTINFO, since loopback takes any
// address of 127.0.0.0/8, so that thousands of senders need no socket each.
// And the process's resident memory, which the floods of such senders measure.
#pragma once

#if defined(__linux__)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace zelartnet::testkit {

// Source address i of a flood, host byte order: 127.1.0.0, 127.1.0.1, ...
inline std::uint32_t spoofedAddress(int i) {
    return 0x7F010000u + static_cast<std::uint32_t>(i);
}

// One datagram to 127.0.0.1:`port` from `source` (host byte order), which the
// socket `fd` is not bound to. Returns what sendmsg returned.
inline ssize_t sendFrom(int fd, std::uint32_t source, const std::uint8_t* bytes, std::size_t size,
                        std::uint16_t port = 6454) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    iovec iov{const_cast<std::uint8_t*>(bytes), size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr msg{};
    msg.msg_name = &to;
    msg.msg_namelen = sizeof to;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst.s_addr = htonl(source);
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    return ::sendmsg(fd, &msg, 0);
}

// The process's resident memory in MB, from /proc/self/statm.
inline double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace zelartnet::testkit

#endif
