// The engine benchmark on Linux: the engine against three loops that send the
// same datagrams: one sendto(2) per datagram; sendmmsg(2) in bursts of 512, one
// message per datagram; and sendmmsg(2) in the same bursts with every 64
// datagrams in one message that the kernel cuts back into them (UDP_SEGMENT), as
// the engine sends runs for one destination. The last is the limit of what a
// single sending thread can do. The receiver drains with recvmmsg(2).
#include "bench_platform.h"

#include "artnet/testing/capture_socket.h"
#include "engine/datagram_batch.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace enginebench {

const char* const destinationAddress = "127.0.0.2";

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in destination() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(6454);
    ::inet_pton(AF_INET, destinationAddress, &a.sin_addr);
    return a;
}

void pin(pid_t tid, int cpu) {
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    ::sched_setaffinity(tid, sizeof set, &set);
}

enum class Loop { sendto, sendmmsg, segmented };

Trial loopOn(Loop loop, const Datagrams& datagrams) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = destination();
    Trial t;
    const auto start = Clock::now();
    if (loop == Loop::sendto) {
        for (const auto& d : datagrams) {
            if (::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
                static_cast<ssize_t>(d.size())) {
                ++t.sent;
            } else {
                ++t.refused;
            }
        }
    } else {
        // Bursts of 512 datagrams a call, as the engine takes them; segmented,
        // each 64 of them one message.
        constexpr std::size_t burst = 512;
        const std::size_t perMessage = loop == Loop::segmented ? 64 : 1;
        mmsghdr messages[burst];
        iovec vectors[burst];
        zelengine::batch::SegmentControl controls[burst];
        std::size_t next = 0;
        while (next < datagrams.size()) {
            const std::size_t count = std::min(burst, datagrams.size() - next);
            unsigned built = 0;
            std::size_t segments[burst];
            for (std::size_t i = 0; i < count; ++built) {
                const std::size_t n = std::min(perMessage, count - i);
                for (std::size_t k = 0; k < n; ++k) {
                    const auto& d = datagrams[next + i + k];
                    vectors[i + k] = {const_cast<std::uint8_t*>(d.data()), d.size()};
                }
                messages[built] = {};
                msghdr& h = messages[built].msg_hdr;
                h.msg_name = &to;
                h.msg_namelen = sizeof to;
                h.msg_iov = &vectors[i];
                h.msg_iovlen = n;
                if (n > 1) {
                    zelengine::batch::setSegmentSize(h, controls[built],
                                                     static_cast<std::uint16_t>(datagrams[next + i].size()));
                }
                segments[built] = n;
                i += n;
            }
            const int result = ::sendmmsg(fd, messages, built, 0);
            if (result < 0) {
                if (errno == EINTR) continue;
                // The first message could not go; the rest are retried.
                t.refused += segments[0];
                next += segments[0];
                continue;
            }
            for (int k = 0; k < result; ++k) {
                t.sent += segments[k];
                next += segments[k];
            }
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    t.rate = static_cast<double>(t.sent) / elapsed;
    return t;
}

}  // namespace

const std::vector<BaselineLoop>& baselineLoops() {
    static const std::vector<BaselineLoop> loops = {
        {"sendto/s", "/sendto", false, [](const Datagrams& d) { return loopOn(Loop::sendto, d); }},
        {"sendmmsg/s", "/mmsg", true, [](const Datagrams& d) { return loopOn(Loop::sendmmsg, d); }},
        {"segmented/s", "/segm.", true, [](const Datagrams& d) { return loopOn(Loop::segmented, d); }},
    };
    return loops;
}

std::uint64_t currentThread() {
    return static_cast<std::uint64_t>(::syscall(SYS_gettid));
}

namespace system {

std::intptr_t openReceiveSocket() {
    const int fd = zelartnet::testkit::openCaptureSocket(destinationAddress, 64 * 1024 * 1024);
    if (fd < 0) {
        std::perror("bind 127.0.0.2:6454 (run through scripts/in-netns.sh)");
        std::exit(1);
    }
    return fd;
}

unsigned receiveSome(std::intptr_t socket) {
    // One receiving thread: the buffers are its own.
    constexpr unsigned burst = 256;
    static std::uint8_t buffers[burst][1024];
    static mmsghdr messages[burst];
    static iovec vectors[burst];
    static const bool ready = [] {
        for (unsigned i = 0; i < burst; ++i) {
            vectors[i] = {buffers[i], sizeof buffers[i]};
            messages[i] = {};
            messages[i].msg_hdr.msg_iov = &vectors[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        return true;
    }();
    static_cast<void>(ready);
    const int n = ::recvmmsg(static_cast<int>(socket), messages, burst, 0, nullptr);
    return n > 0 ? static_cast<unsigned>(n) : 0;
}

void closeReceiveSocket(std::intptr_t socket) {
    ::close(static_cast<int>(socket));
}

std::vector<int> allowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    }
    return cpus;
}

void pinCurrentThread(int cpu) {
    pin(static_cast<pid_t>(currentThread()), cpu);
}

void pinThreadsExcept(const std::vector<std::uint64_t>& known, int cpu) {
    DIR* dir = ::opendir("/proc/self/task");
    while (dir != nullptr) {
        dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        if (entry->d_name[0] == '.') continue;
        const auto tid = static_cast<std::uint64_t>(std::atoll(entry->d_name));
        if (std::find(known.begin(), known.end(), tid) == known.end()) pin(static_cast<pid_t>(tid), cpu);
    }
    if (dir != nullptr) ::closedir(dir);
}

}  // namespace system

std::size_t usableSize(void* block) {
    return malloc_usable_size(block);
}

long peakMemoryKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long value = -1;
    while (f != nullptr && std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) value = std::atol(line + 6);
    }
    if (f != nullptr) std::fclose(f);
    return value;
}

}  // namespace enginebench
