// Network namespaces that a test makes for itself, so that what it sends over
// the links it builds there never leaves them. Each helper refuses to go on
// unless the namespace really changed.
#pragma once

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace enginetest {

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

}  // namespace enginetest
