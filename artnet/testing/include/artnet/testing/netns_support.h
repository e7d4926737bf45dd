// Network namespaces that a test makes for itself, so that what it sends over
// the links it builds there never leaves them. Each helper refuses to go on
// unless the namespace really changed.
#pragma once

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace zelartnet::testkit {

// Exit code of a child that could not make its namespace: the test skips.
constexpr int cannotIsolate = 77;

inline std::string namespaceId() {
    char link[128] = {};
    const ssize_t n = ::readlink("/proc/self/ns/net", link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
}

// A fresh network namespace for this process, with loopback up.
inline bool isolate() {
    const std::string before = namespaceId();
    if (::unshare(CLONE_NEWNET) != 0) return false;
    if (before.empty() || namespaceId() == before) return false;
    return std::system("ip link set lo up") == 0;
}

// One byte over a pipe: how the processes in the two namespaces of a test wait
// for each other's steps.
inline void tell(int fd, char c) {
    (void)!::write(fd, &c, 1);
}
inline bool hear(int fd, char expected) {
    char c = 0;
    return ::read(fd, &c, 1) == 1 && c == expected;
}

inline bool run(const std::string& command) {
    if (std::system(command.c_str()) == 0) return true;
    std::fprintf(stderr, "command failed: %s\n", command.c_str());
    return false;
}

inline bool linkIsUp(const char* device) {
    for (int i = 0; i < 500; ++i) {
        const std::string command = std::string("ip link show ") + device + " | grep -q 'state UP'";
        if (std::system(command.c_str()) == 0) return true;
        ::usleep(10000);
    }
    return false;
}

// A veth pair vS - vR in this namespace, vS with 2.0.0.1/8 and shaped to
// `rate` (tc's notation), vR without an address: frames for 2.0.0.2 go to it
// through a permanent neighbour entry, without ARP, and vR's receive counter
// tells how many crossed. IPv6 goes off first so that neither end sends
// anything of its own. A network card cuts a segmented message into its
// datagrams before they reach the wire, but a veth pair would hand it across
// whole; vS takes one segment at a time, so the kernel cuts it first and vR sees
// the frames that a wire would carry.
inline bool slowLinkTo2002(const std::string& rate) {
    std::ofstream("/proc/sys/net/ipv6/conf/default/disable_ipv6") << "1";
    std::ofstream("/proc/sys/net/ipv6/conf/all/disable_ipv6") << "1";
    return run("ip link add vS type veth peer name vR") && run("ip link set dev vS gso_max_segs 1") &&
           run("ip addr add 2.0.0.1/8 dev vS") && run("ip link set vR up") && run("ip link set vS up") &&
           run("ip neigh replace 2.0.0.2 lladdr 02:00:00:00:00:02 dev vS nud permanent") &&
           // A queue deep enough never to drop: the sending socket's own buffer
           // fills first, so the engine sees the link as slow and waits.
           run("tc qdisc add dev vS root tbf rate " + rate + " burst 16kb limit 64mb") && linkIsUp("vS");
}

}  // namespace zelartnet::testkit
