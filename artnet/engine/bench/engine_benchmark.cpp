// Datagram rate of Controller::send against three loops on this machine that
// send the same datagrams to the same loopback destination: one sendto(2) per
// datagram; sendmmsg(2) in bursts of 512, one message per datagram; and
// sendmmsg(2) in the same bursts with every 64 datagrams in one message that the
// kernel cuts back into them (UDP_SEGMENT), as the engine sends runs for one
// destination. The last is the limit of what a single sending thread can do.
//
// Destination: a receiver socket bound to 127.0.0.2:6454 that a thread drains
// with recvmmsg(2), so every way pays the same kernel path. Every trial waits
// for the receiver to drain and counts what arrived; datagrams the kernel
// refused are counted too and nothing is left out of the figures. Each output
// of a trial goes to Port-Addresses of its own, so the engine never has a
// waiting frame to replace and all four send exactly the same datagrams.
// Binds port 6454: run it through scripts/in-netns.sh.
//
// For 1, 64, 4096 and 32512 universes it prints: datagrams per second of the
// loops and of the engine (first byte handed in to last datagram accepted by
// the kernel), the engine's ratios to them, what arrived of what was sent, the
// time the calling thread spends inside Controller::send per universe, and the
// heap allocations per datagram in steady state; then the peak memory of one
// output at 32512 universes.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/art_net_udp_service.h"
#include "artnet/engine/controller.h"
#include "artnet/wire/packet_art_output.h"
#include "artnet/testing/capture_socket.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

// ---- heap accounting: every operator new of the process, on every thread ----
namespace {
std::atomic<std::uint64_t> allocationCount{0};
std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void* allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    const auto now =
        liveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed) +
        static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {}
    return p;
}
void release(void* p) {
    if (p == nullptr) return;
    liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

sockaddr_in destination() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(6454);
    ::inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
    return a;
}

// Every way sends from the same core (the plain loop's thread, the engine's I/O
// thread), the receiver and the calling thread on two others, so that both meet
// the same neighbours on a shared machine.
int sendCpu = -1, receiveCpu = -1, callerCpu = -1;

void pin(pid_t tid, int cpu) {
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    ::sched_setaffinity(tid, sizeof set, &set);
}
pid_t currentTid() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

void chooseCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return;
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    }
    if (cpus.size() < 3) return;
    callerCpu = cpus[cpus.size() - 3];
    sendCpu = cpus[cpus.size() - 2];
    receiveCpu = cpus[cpus.size() - 1];
}

// Every thread of the process that is not yet known goes to the sending core:
// the engine's I/O thread (and its idle core thread).
void pinNewThreads(const std::vector<pid_t>& known) {
    DIR* dir = ::opendir("/proc/self/task");
    while (dir != nullptr) {
        dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        if (entry->d_name[0] == '.') continue;
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (std::find(known.begin(), known.end(), tid) == known.end()) pin(tid, sendCpu);
    }
    if (dir != nullptr) ::closedir(dir);
}

// Drains 127.0.0.2:6454 on its own thread and counts what arrives.
class Receiver {
public:
    Receiver() {
        fd_ = zelartnet::testkit::openCaptureSocket("127.0.0.2", 64 * 1024 * 1024);
        if (fd_ < 0) {
            std::perror("bind 127.0.0.2:6454 (run through scripts/in-netns.sh)");
            std::exit(1);
        }
        thread_ = std::thread([this] {
            tid_ = currentTid();
            pin(tid_, receiveCpu);
            drain();
        });
        while (tid_ == 0) std::this_thread::yield();
    }
    ~Receiver() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::uint64_t count() const { return count_.load(); }
    pid_t tid() const { return tid_; }

private:
    void drain() {
        constexpr unsigned burst = 256;
        static std::uint8_t buffers[burst][1024];
        mmsghdr messages[burst];
        iovec vectors[burst];
        for (unsigned i = 0; i < burst; ++i) {
            vectors[i] = {buffers[i], sizeof buffers[i]};
            messages[i] = {};
            messages[i].msg_hdr.msg_iov = &vectors[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        while (!stop_) {
            const int n = ::recvmmsg(fd_, messages, burst, 0, nullptr);
            if (n > 0) count_ += static_cast<std::uint64_t>(n);
        }
    }
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> count_{0};
    std::atomic<pid_t> tid_{0};
    std::thread thread_;
};

// The datagrams of one trial: `outputs` outputs of `universes` universes, the
// output o at Port-Addresses o * universes and on.
using Datagrams = std::vector<std::vector<std::uint8_t>>;
Datagrams datagramsOf(std::size_t universes, std::size_t outputs, const std::uint8_t* values) {
    Datagrams out;
    zelartnet::PacketArtOutput packet;
    packet.sequence = 1;
    for (std::size_t o = 0; o < outputs; ++o) {
        for (std::size_t k = 0; k < universes; ++k) {
            const auto address = zelartnet::PortAddress::fromValue(o * universes + k).value();
            packet.net = address.net();
            packet.subUni = address.subUni();
            packet.setLength(512);
            std::memcpy(packet.data.data(), values + 512 * k, 512);
            std::vector<std::uint8_t> bytes(zelartnet::maxPacketSize);
            std::uint8_t* cursor = bytes.data();
            packet.write(cursor);
            bytes.resize(static_cast<std::size_t>(cursor - bytes.data()));
            out.push_back(std::move(bytes));
        }
    }
    return out;
}

struct Trial {
    double rate = 0;            // datagrams the kernel took, per second
    std::uint64_t sent = 0;     // datagrams the kernel took
    std::uint64_t refused = 0;  // datagrams the kernel refused
    std::uint64_t arrived = 0;  // datagrams the receiver got
};

// Waits until the receiver has `expected` more than `before`, or nothing more
// came for 200 ms; what arrived since `before`.
std::uint64_t arrivedSince(const Receiver& receiver, std::uint64_t before, std::uint64_t expected) {
    std::uint64_t last = receiver.count();
    auto quietSince = Clock::now();
    while (last - before < expected && Clock::now() - quietSince < std::chrono::milliseconds(200)) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        const std::uint64_t now = receiver.count();
        if (now != last) quietSince = Clock::now();
        last = now;
    }
    return last - before;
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
        union {
            cmsghdr header;
            unsigned char bytes[CMSG_SPACE(sizeof(std::uint16_t))];
        } controls[burst];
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
                    h.msg_control = controls[built].bytes;
                    h.msg_controllen = sizeof controls[built].bytes;
                    cmsghdr* c = CMSG_FIRSTHDR(&h);
                    c->cmsg_level = IPPROTO_UDP;
                    c->cmsg_type = UDP_SEGMENT;
                    c->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
                    const auto size = static_cast<std::uint16_t>(datagrams[next + i].size());
                    std::memcpy(CMSG_DATA(c), &size, sizeof size);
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
    const double elapsed = seconds(Clock::now() - start);
    ::close(fd);
    t.rate = static_cast<double>(t.sent) / elapsed;
    return t;
}

Trial loopRate(Loop loop, const Datagrams& datagrams, const Receiver& receiver) {
    const std::uint64_t before = receiver.count();
    Trial t;
    std::thread sender([&] {
        pin(currentTid(), sendCpu);
        t = loopOn(loop, datagrams);
    });
    sender.join();
    t.arrived = arrivedSince(receiver, before, t.sent);
    return t;
}

struct EngineResult {
    Trial trial;
    double callerNanosPerUniverse;
    double allocationsPerDatagram;
};

std::uint64_t settledCount(const zelartnet::ArtNetUdpService::Statistics& s) {
    return s.sent + s.failed + s.dropped + s.superseded;
}

// `outputs` outputs back to back, output o starting at Port-Address o * universes.
EngineResult engineRate(zelartnet::Controller& controller, const std::uint8_t* values, std::size_t universes,
                        std::size_t outputs, const Receiver& receiver) {
    zelartnet::ArtNetUdpService& service = controller.core->udpService();
    const auto before = service.statistics();
    const std::uint64_t arrivedBefore = receiver.count();
    const std::uint64_t target = settledCount(before) + universes * outputs;
    const std::uint64_t allocationsBefore = allocationCount.load();
    Clock::duration inside{};
    const auto start = Clock::now();
    for (std::size_t r = 0; r < outputs; ++r) {
        const std::size_t first = r * universes;
        controller.startNet = static_cast<std::int32_t>(first / 256);
        controller.startSubnet = static_cast<std::int32_t>(first / 16 % 16);
        controller.startUniverse = static_cast<std::int32_t>(first % 16);
        const auto callStart = Clock::now();
        controller.send(values, universes * 512);
        inside += Clock::now() - callStart;
    }
    // Polled gently: a spinning caller would take a core from the I/O thread.
    while (settledCount(service.statistics()) < target) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const double t = seconds(Clock::now() - start);
    const std::uint64_t allocations = allocationCount.load() - allocationsBefore;
    const auto after = service.statistics();
    EngineResult e{};
    e.trial.sent = after.sent - before.sent;
    e.trial.refused = (after.failed - before.failed) + (after.dropped - before.dropped) +
                      (after.superseded - before.superseded);
    e.trial.rate = static_cast<double>(e.trial.sent) / t;
    e.trial.arrived = arrivedSince(receiver, arrivedBefore, e.trial.sent);
    const double datagrams = static_cast<double>(universes * outputs);
    e.callerNanosPerUniverse = seconds(inside) * 1e9 / datagrams;
    e.allocationsPerDatagram = static_cast<double>(allocations) / datagrams;
    return e;
}

// Time one output holds the calling thread when the engine was idle before it,
// as with a box sending its frames at a normal frame rate.
double idleOutputMicros(zelartnet::Controller& controller, const std::uint8_t* values,
                        std::size_t universes) {
    zelartnet::ArtNetUdpService& service = controller.core->udpService();
    const auto settled = [&service] {
        const auto s = service.statistics();
        return settledCount(s) == s.queued + s.dropped;
    };
    std::vector<double> times;
    for (int i = 0; i < 15; ++i) {
        while (!settled()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto start = Clock::now();
        controller.send(values, universes * 512);
        times.push_back(seconds(Clock::now() - start) * 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long peakRssKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long value = -1;
    while (f != nullptr && std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) value = std::atol(line + 6);
    }
    if (f != nullptr) std::fclose(f);
    return value;
}

}  // namespace

int main() {
    constexpr std::size_t maxUniverses = 32512;
    std::vector<std::uint8_t> values(maxUniverses * 512);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint8_t>(i * 31 + 7);

    chooseCpus();
    pin(currentTid(), callerCpu);
    Receiver receiver;
    const std::int64_t heapBeforeEngine = liveBytes.load();
    peakBytes.store(heapBeforeEngine);
    const long rssBeforeEngine = peakRssKiB();

    auto core = zelartnet::ArtNetCore::instance();
    auto controller = core->createController();
    controller->unicastAddress = boost::asio::ip::make_address_v4("127.0.0.2");
    pinNewThreads({currentTid(), receiver.tid()});

    // Peak memory of one output of the largest size, from a cold engine.
    const std::int64_t heapEngineIdle = liveBytes.load();
    peakBytes.store(heapEngineIdle);
    engineRate(*controller, values.data(), maxUniverses, 1, receiver);
    const double peakOutputMiB = static_cast<double>(peakBytes.load() - heapEngineIdle) / (1 << 20);
    const double retainedMiB = static_cast<double>(liveBytes.load() - heapEngineIdle) / (1 << 20);
    const long rssAfterOutput = peakRssKiB();

    std::printf(
        "Art-Net engine benchmark: datagrams of 530 bytes to 127.0.0.2:6454, drained by a "
        "receiver thread\n");
    std::printf("cores: sending (plain loop / engine I/O thread) %d, receiver %d, caller %d\n", sendCpu,
                receiveCpu, callerCpu);
    std::printf("%9s %8s %11s %11s %11s %11s %7s %7s %12s %7s %12s %22s %16s %13s %13s\n", "universes",
                "outputs", "sendto/s", "sendmmsg/s", "segmented/s", "engine/s", "/sendto", "/mmsg", "range",
                "/segm.", "range", "lost loops/engine", "caller ns/univ.", "idle out. us", "allocs/dgram");
    constexpr int trials = 15;
    const Loop loops[] = {Loop::sendto, Loop::sendmmsg, Loop::segmented};
    for (std::size_t universes : {std::size_t{1}, std::size_t{64}, std::size_t{4096}, maxUniverses}) {
        // About 32768 datagrams a trial, each output at Port-Addresses of its
        // own: the same datagrams every way, none for the engine to replace.
        const std::size_t outputs = std::max<std::size_t>(1, 32768 / universes);
        const Datagrams datagrams = datagramsOf(universes, outputs, values.data());
        // Warm every path (queues reach their steady capacity).
        for (Loop loop : loops) loopRate(loop, datagrams, receiver);
        engineRate(*controller, values.data(), universes, outputs, receiver);
        std::vector<double> rates[3], engine, caller, allocations, ratios[3];
        std::uint64_t lostLoops = 0, lostEngine = 0;
        const std::uint64_t expected = universes * outputs;
        for (int t = 0; t < trials; ++t) {
            Trial loop[3];
            for (int l = 0; l < 3; ++l) loop[l] = loopRate(loops[l], datagrams, receiver);
            const EngineResult e = engineRate(*controller, values.data(), universes, outputs, receiver);
            // Lost: whatever of the trial's datagrams did not reach the receiver,
            // refused by the kernel or dropped on the way.
            for (const Trial& l : loop) lostLoops += expected - std::min(expected, l.arrived);
            lostEngine += expected - std::min(expected, e.trial.arrived);
            for (int l = 0; l < 3; ++l) {
                rates[l].push_back(loop[l].rate);
                ratios[l].push_back(e.trial.rate / loop[l].rate);
            }
            engine.push_back(e.trial.rate);
            caller.push_back(e.callerNanosPerUniverse);
            allocations.push_back(e.allocationsPerDatagram);
        }
        controller->startNet = controller->startSubnet = controller->startUniverse = 0;
        const double idle = idleOutputMicros(*controller, values.data(), universes);
        char lostText[64];
        std::snprintf(lostText, sizeof lostText, "%llu/%llu", static_cast<unsigned long long>(lostLoops),
                      static_cast<unsigned long long>(lostEngine));
        const auto low = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
        const auto high = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
        std::printf(
            "%9zu %8zu %11.0f %11.0f %11.0f %11.0f %7.2f %7.2f %5.2f..%5.2f %7.2f %5.2f..%5.2f %22s "
            "%16.1f %13.1f %13.5f\n",
            universes, outputs, median(rates[0]), median(rates[1]), median(rates[2]), median(engine),
            median(ratios[0]), median(ratios[1]), low(ratios[1]), high(ratios[1]), median(ratios[2]),
            low(ratios[2]), high(ratios[2]), lostText, median(caller), idle, median(allocations));
    }
    // The default destination, 127.0.0.1, comes back to the engine's own socket:
    // what receiving and decoding cost in allocations, per datagram.
    {
        auto local = core->createController();
        zelartnet::ArtNetUdpService& service = core->udpService();
        const std::size_t universes = 4096;
        const std::uint64_t receivedBefore = service.statistics().received;
        const std::uint64_t allocationsBefore = allocationCount.load();
        local->send(values.data(), universes * 512);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (service.statistics().received < receivedBefore + universes && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::uint64_t received = service.statistics().received - receivedBefore;
        std::printf(
            "to 127.0.0.1 (own socket): %llu of %zu datagrams received back, %.2f heap "
            "allocations per datagram sent and received\n",
            static_cast<unsigned long long>(received), universes,
            static_cast<double>(allocationCount.load() - allocationsBefore) / static_cast<double>(universes));
    }
    for (;;) {
        const auto now = core->udpService().statistics();
        if (now.sent + now.failed + now.superseded == now.queued) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto s = core->udpService().statistics();
    std::printf(
        "\n/sendto, /mmsg, /segm.: engine against each loop, median (and range) of %d interleaved "
        "trials; lost: datagrams of all those trials that did not reach the receiver, of the three "
        "loops together and of the engine; caller ns/univ.: "
        "time inside Controller::send per universe during those back-to-back trials; "
        "idle out. us: one output's time inside Controller::send when the engine was "
        "idle before it (median of 15)\n",
        trials);
    std::printf(
        "one output of %zu universes: peak heap %.1f MiB above the idle engine, "
        "%.1f MiB kept for reuse afterwards; peak RSS %ld KiB before the engine, %ld KiB "
        "after that output\n",
        maxUniverses, peakOutputMiB, retainedMiB, rssBeforeEngine, rssAfterOutput);
    std::printf(
        "engine totals: %llu queued, %llu sent, %llu failed, %llu dropped, %llu superseded; "
        "receiver got %llu datagrams\n",
        static_cast<unsigned long long>(s.queued), static_cast<unsigned long long>(s.sent),
        static_cast<unsigned long long>(s.failed), static_cast<unsigned long long>(s.dropped),
        static_cast<unsigned long long>(s.superseded), static_cast<unsigned long long>(receiver.count()));
    (void)heapBeforeEngine;
    return 0;
}
