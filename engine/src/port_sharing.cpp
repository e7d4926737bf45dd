#include "engine/port_sharing.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>
#elif defined(__linux__)
#include <dirent.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zelengine {

#if defined(__linux__)

namespace {

// The inodes of every socket this process has open: a socket is one of ours
// exactly when its inode is among them, whatever it is bound to.
std::set<unsigned long> ownSocketInodes() {
    std::set<unsigned long> inodes;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return inodes;
    while (const dirent* entry = ::readdir(fds)) {
        char target[64];
        const ssize_t n = ::readlinkat(::dirfd(fds), entry->d_name, target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        unsigned long inode = 0;
        if (std::sscanf(target, "socket:[%lu]", &inode) == 1) inodes.insert(inode);
    }
    ::closedir(fds);
    return inodes;
}

// Whether a table of the kernel's UDP sockets ("udp" or "udp6") has a socket on
// `port` that is not among `own`. The table is that of the calling thread's
// network namespace, where the engine's socket was just made: /proc/net is the
// one of the process's first thread, which a test (or a host) may have left
// in another namespace. Its lines:
// "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...",
// the local address as "<hex address>:<hex port>".
bool tableHasOther(const std::string& name, std::uint16_t port, const std::set<unsigned long>& own) {
    std::ifstream table("/proc/thread-self/net/" + name);
    if (!table) table.open("/proc/net/" + name);  // kernels before 3.17
    std::string line;
    std::getline(table, line);  // the header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::vector<std::string> field;
        for (std::string f; field.size() < 10 && fields >> f;) field.push_back(f);
        if (field.size() < 10) continue;
        const std::string::size_type colon = field[1].rfind(':');
        if (colon == std::string::npos) continue;
        if (std::strtoul(field[1].c_str() + colon + 1, nullptr, 16) != port) continue;
        // Inode 0: a socket that no file refers to any more, on its way out;
        // it receives nothing.
        const unsigned long inode = std::strtoul(field[9].c_str(), nullptr, 10);
        if (inode != 0 && own.count(inode) == 0) return true;
    }
    return false;
}

}  // namespace

bool otherProgramHoldsPort(std::uint16_t port) {
    const std::set<unsigned long> own = ownSocketInodes();
    // Without our own sockets in sight every socket would look foreign.
    if (own.empty()) return false;
    return tableHasOther("udp", port, own) || tableHasOther("udp6", port, own);
}

#elif defined(_WIN32)

namespace {

// The system's table of UDP sockets with their owning processes, for one
// address family; empty when it cannot be had.
template <typename Table>
std::vector<char> udpTable(ULONG family) {
    std::vector<char> buffer;
    ULONG size = 0;
    // The table may grow between asking for its size and reading it.
    for (int attempt = 0; attempt < 4; ++attempt) {
        buffer.resize(size ? size : sizeof(Table));
        size = static_cast<ULONG>(buffer.size());
        const DWORD result =
            ::GetExtendedUdpTable(buffer.data(), &size, FALSE, family, UDP_TABLE_OWNER_PID, 0);
        if (result == NO_ERROR) return buffer;
        if (result != ERROR_INSUFFICIENT_BUFFER) break;
    }
    return {};
}

// An owner of 0 is one the system cannot name. Windows itself names every
// owner (the kernel's sockets are process 4's); Wine names 0 for the sockets
// of programs outside it, and for a socket of a program under it until that
// program first uses it. Counting those would take a socket of this process,
// just made, for another program's, so they do not count.
template <typename Table>
bool tableHasOther(ULONG family, std::uint16_t port) {
    const std::vector<char> buffer = udpTable<Table>(family);
    if (buffer.empty()) return false;
    const Table* table = reinterpret_cast<const Table*>(buffer.data());
    const DWORD self = ::GetCurrentProcessId();
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const auto& row = table->table[i];
        if (::ntohs(static_cast<u_short>(row.dwLocalPort)) != port) continue;
        if (row.dwOwningPid != 0 && row.dwOwningPid != self) return true;
    }
    return false;
}

}  // namespace

bool otherProgramHoldsPort(std::uint16_t port) {
    return tableHasOther<MIB_UDPTABLE_OWNER_PID>(AF_INET, port) ||
           tableHasOther<MIB_UDP6TABLE_OWNER_PID>(AF_INET6, port);
}

#else

// The Art-Net boxes are built for Windows only (and for Linux, where the tests
// run); an engine built anywhere else, macOS among them, does not look.
bool otherProgramHoldsPort(std::uint16_t) {
    return false;
}

#endif

}  // namespace zelengine
