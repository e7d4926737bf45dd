// The receiving end of the benchmarks that put Art-Net on loopback: a UDP socket
// bound to one loopback address on port 6454, with a kernel queue deep enough
// that the benchmark, not the queue, decides what is lost.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace zelartnet::testkit {

// A bound socket, or -1 (with errno set) when the address cannot be bound.
// Receives time out every 20 ms, so a draining thread can see its stop flag.
inline int openCaptureSocket(const char* address, int queueBytes) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Beyond net.core.rmem_max only with privilege; fall back to what is allowed.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &queueBytes, sizeof queueBytes) != 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &queueBytes, sizeof queueBytes);
    }
    timeval tick{0, 20000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(6454);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace zelartnet::testkit
