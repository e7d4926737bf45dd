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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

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

int sendCpu = -1, receiveCpu = -1, callerCpu = -1;

void pin(HANDLE thread, int cpu) {
    if (cpu < 0) return;
    ::SetThreadAffinityMask(thread, DWORD_PTR{1} << cpu);
}

}  // namespace

const std::vector<BaselineLoop>& baselineLoops() {
    static const std::vector<BaselineLoop> loops = {{"sendto/s", "/sendto", true, sendtoLoop}};
    return loops;
}

struct Receiver::State {
    SOCKET socket = INVALID_SOCKET;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> count{0};
    std::atomic<std::uint64_t> tid{0};
    std::thread thread;

    void drain() {
        char buffer[1024];
        while (!stop) {
            if (::recv(socket, buffer, sizeof buffer, 0) > 0) ++count;
        }
    }
};

Receiver::Receiver() : state_(std::make_unique<State>()) {
    startWinsock();
    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // Beside the engine's socket on 0.0.0.0:6454, as on Linux.
    BOOL one = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
    int queueBytes = 64 * 1024 * 1024;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&queueBytes), sizeof queueBytes);
    // Receives time out every 20 ms, so the draining thread sees its stop flag.
    DWORD tick = 20;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&tick), sizeof tick);
    const sockaddr_in at = destination();
    if (::bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        std::fprintf(stderr, "bind 127.0.0.2:6454 failed (error %d)\n", ::WSAGetLastError());
        std::exit(1);
    }
    state_->socket = s;
    state_->thread = std::thread([st = state_.get()] {
        st->tid = currentThread();
        pin(::GetCurrentThread(), receiveCpu);
        st->drain();
    });
    while (state_->tid == 0) std::this_thread::yield();
}

Receiver::~Receiver() {
    close();
}

void Receiver::close() {
    if (!state_->thread.joinable()) return;
    state_->stop = true;
    state_->thread.join();
    ::closesocket(state_->socket);
}

std::uint64_t Receiver::count() const {
    return state_->count.load();
}
std::uint64_t Receiver::thread() const {
    return state_->tid.load();
}

void chooseCpus() {
    DWORD_PTR process = 0, system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return;
    std::vector<int> cpus;
    for (int c = 0; c < static_cast<int>(8 * sizeof process); ++c) {
        if (process & (DWORD_PTR{1} << c)) cpus.push_back(c);
    }
    if (cpus.size() < 3) return;
    callerCpu = cpus[cpus.size() - 3];
    sendCpu = cpus[cpus.size() - 2];
    receiveCpu = cpus[cpus.size() - 1];
}

std::string cpuLine() {
    char line[128];
    std::snprintf(line, sizeof line,
                  "cores: sending (plain loop / engine I/O thread) %d, receiver %d, caller %d", sendCpu,
                  receiveCpu, callerCpu);
    return line;
}

std::uint64_t currentThread() {
    return ::GetCurrentThreadId();
}
void pinCaller() {
    pin(::GetCurrentThread(), callerCpu);
}
void pinSender() {
    pin(::GetCurrentThread(), sendCpu);
}

void pinOtherThreads(const std::vector<std::uint64_t>& known) {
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
        pin(thread, sendCpu);
        ::CloseHandle(thread);
    }
    ::CloseHandle(snapshot);
}

std::size_t usableSize(void* block) {
    return _msize(block);
}

long peakMemoryKiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

}  // namespace enginebench
