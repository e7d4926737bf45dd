// The engine benchmark on Windows: the engine against a plain loop of blocking
// Winsock sendto calls, one per datagram, as a program without an engine would
// send. Windows has no sendmmsg or UDP_SEGMENT, so that loop is the baseline.
// Under Wine every send is a round trip to the Wine server, which bounds both.
#include "bench_platform.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace enginebench {

const char* const destinationAddress = "127.0.0.2";

namespace {

using Clock = std::chrono::steady_clock;

// Winsock is started before the engine, which starts it again for itself.
void startWinsock() {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) {
        std::fprintf(stderr, "WSAStartup failed\n");
        std::exit(1);
    }
}

sockaddr_in destination() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(6454);
    ::inet_pton(AF_INET, destinationAddress, &a.sin_addr);
    return a;
}

Trial sendtoLoop(const Datagrams& datagrams) {
    startWinsock();
    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const sockaddr_in to = destination();
    Trial t;
    const auto start = Clock::now();
    for (const auto& d : datagrams) {
        const int size = static_cast<int>(d.size());
        if (::sendto(s, reinterpret_cast<const char*>(d.data()), size, 0,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to) == size) {
            ++t.sent;
        } else {
            ++t.refused;
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    ::closesocket(s);
    t.rate = static_cast<double>(t.sent) / elapsed;
    return t;
}

void pin(HANDLE thread, int cpu) {
    if (cpu < 0) return;
    ::SetThreadAffinityMask(thread, DWORD_PTR{1} << cpu);
}

}  // namespace

const std::vector<BaselineLoop>& baselineLoops() {
    static const std::vector<BaselineLoop> loops = {{"sendto/s", "/sendto", true, sendtoLoop}};
    return loops;
}

std::uint64_t currentThread() {
    return ::GetCurrentThreadId();
}

namespace system {

std::intptr_t openReceiveSocket() {
    startWinsock();
    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // Beside the engine's socket on 0.0.0.0:6454, as on Linux.
    BOOL one = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
    int queueBytes = 64 * 1024 * 1024;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&queueBytes), sizeof queueBytes);
    DWORD tick = 20;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&tick), sizeof tick);
    const sockaddr_in at = destination();
    if (::bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        std::fprintf(stderr, "bind 127.0.0.2:6454 failed (error %d)\n", ::WSAGetLastError());
        std::exit(1);
    }
    return static_cast<std::intptr_t>(s);
}

unsigned receiveSome(std::intptr_t socket) {
    char buffer[1024];
    return ::recv(static_cast<SOCKET>(socket), buffer, sizeof buffer, 0) > 0 ? 1 : 0;
}

void closeReceiveSocket(std::intptr_t socket) {
    ::closesocket(static_cast<SOCKET>(socket));
}

std::vector<int> allowedCpus() {
    DWORD_PTR process = 0, machine = 0;
    std::vector<int> cpus;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &machine)) return cpus;
    for (int c = 0; c < static_cast<int>(8 * sizeof process); ++c) {
        if (process & (DWORD_PTR{1} << c)) cpus.push_back(c);
    }
    return cpus;
}

void pinCurrentThread(int cpu) {
    pin(::GetCurrentThread(), cpu);
}

void pinThreadsExcept(const std::vector<std::uint64_t>& known, int cpu) {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != ::GetCurrentProcessId()) continue;
        if (std::find(known.begin(), known.end(), entry.th32ThreadID) != known.end()) continue;
        const HANDLE thread =
            ::OpenThread(THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (thread == nullptr) continue;
        pin(thread, cpu);
        ::CloseHandle(thread);
    }
    ::CloseHandle(snapshot);
}

}  // namespace system

std::size_t usableSize(void* block) {
    return _msize(block);
}

long peakMemoryKiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

}  // namespace enginebench
