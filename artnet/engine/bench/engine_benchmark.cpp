// Datagram rate of Controller::send against plain loops on this machine that
// send the same datagrams to the same loopback destination, from one thread:
// on Linux a loop of sendto(2), one of sendmmsg(2) and one of segmented
// sendmmsg(2), the limit of one sending thread; on Windows a loop of blocking
// Winsock sendto (bench_platform_*.cpp).
//
// Destination: a receiver socket bound to 127.0.0.2:6454 that a thread drains,
// so every way pays the same kernel path. Every trial waits for the receiver
// to drain and counts what arrived; datagrams the kernel refused are counted
// too and nothing is left out of the figures. Each output of a trial goes to
// Port-Addresses of its own, so the engine never has a waiting frame to
// replace and every way sends exactly the same datagrams. Binds port 6454: run
// it through scripts/in-netns.sh (scripts/bench.sh runs it natively and under
// Wine).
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

#include "bench_platform.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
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
    const auto now = liveBytes.fetch_add(static_cast<std::int64_t>(enginebench::usableSize(p)),
                                         std::memory_order_relaxed) +
                     static_cast<std::int64_t>(enginebench::usableSize(p));
    std::int64_t peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {}
    return p;
}
void release(void* p) {
    if (p == nullptr) return;
    liveBytes.fetch_sub(static_cast<std::int64_t>(enginebench::usableSize(p)), std::memory_order_relaxed);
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

// The datagrams of one trial: `outputs` outputs of `universes` universes, the
// output o at Port-Addresses o * universes and on.
using enginebench::Datagrams;
using enginebench::Receiver;
using enginebench::Trial;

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

Trial loopRate(const enginebench::BaselineLoop& loop, const Datagrams& datagrams, const Receiver& receiver) {
    const std::uint64_t before = receiver.count();
    Trial t;
    std::thread sender([&] {
        enginebench::pinSender();
        t = loop.run(datagrams);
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

}  // namespace

// Optional argument: the number of interleaved trials per size (default 15).
int main(int argc, char** argv) {
    constexpr std::size_t maxUniverses = 32512;
    std::vector<std::uint8_t> values(maxUniverses * 512);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint8_t>(i * 31 + 7);

    enginebench::chooseCpus();
    enginebench::pinCaller();
    const std::int64_t heapBeforeEngine = liveBytes.load();
    peakBytes.store(heapBeforeEngine);
    const long rssBeforeEngine = enginebench::peakMemoryKiB();

    auto core = zelartnet::ArtNetCore::instance();
    auto controller = core->createController();
    controller->unicastAddress = boost::asio::ip::make_address_v4("127.0.0.2");
    // After the engine's socket on 0.0.0.0:6454: under Wine, of two sockets
    // bound to 6454 with SO_REUSEADDR the later one gets the datagrams, even
    // those to the other's more specific address.
    Receiver receiver;
    enginebench::pinOtherThreads({enginebench::currentThread(), receiver.thread()});

    // Peak memory of one output of the largest size, from a cold engine.
    const std::int64_t heapEngineIdle = liveBytes.load();
    peakBytes.store(heapEngineIdle);
    engineRate(*controller, values.data(), maxUniverses, 1, receiver);
    const double peakOutputMiB = static_cast<double>(peakBytes.load() - heapEngineIdle) / (1 << 20);
    const double retainedMiB = static_cast<double>(liveBytes.load() - heapEngineIdle) / (1 << 20);
    const long rssAfterOutput = enginebench::peakMemoryKiB();

    std::printf(
        "Art-Net engine benchmark: datagrams of 530 bytes to 127.0.0.2:6454, drained by a "
        "receiver thread\n");
    std::printf("%s\n", enginebench::cpuLine().c_str());
    const std::vector<enginebench::BaselineLoop>& loops = enginebench::baselineLoops();
    const std::size_t n = loops.size();
    std::printf("%9s %8s", "universes", "outputs");
    for (const auto& loop : loops) std::printf(" %11s", loop.rateColumn);
    std::printf(" %11s", "engine/s");
    for (const auto& loop : loops) {
        std::printf(" %7s", loop.ratioColumn);
        if (loop.ratioRange) std::printf(" %12s", "range");
    }
    std::printf(" %22s %16s %13s %13s\n", "lost loops/engine", "caller ns/univ.", "idle out. us",
                "allocs/dgram");
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    for (std::size_t universes : {std::size_t{1}, std::size_t{64}, std::size_t{4096}, maxUniverses}) {
        // About 32768 datagrams a trial, each output at Port-Addresses of its
        // own: the same datagrams every way, none for the engine to replace.
        const std::size_t outputs = std::max<std::size_t>(1, 32768 / universes);
        const Datagrams datagrams = datagramsOf(universes, outputs, values.data());
        // Warm every path (queues reach their steady capacity).
        for (const auto& loop : loops) loopRate(loop, datagrams, receiver);
        engineRate(*controller, values.data(), universes, outputs, receiver);
        std::vector<std::vector<double>> rates(n), ratios(n);
        std::vector<double> engine, caller, allocations;
        std::uint64_t lostLoops = 0, lostEngine = 0;
        const std::uint64_t expected = universes * outputs;
        for (int t = 0; t < trials; ++t) {
            std::vector<Trial> loop(n);
            for (std::size_t l = 0; l < n; ++l) loop[l] = loopRate(loops[l], datagrams, receiver);
            const EngineResult e = engineRate(*controller, values.data(), universes, outputs, receiver);
            // Lost: whatever of the trial's datagrams did not reach the receiver,
            // refused by the kernel or dropped on the way.
            for (const Trial& l : loop) lostLoops += expected - std::min(expected, l.arrived);
            lostEngine += expected - std::min(expected, e.trial.arrived);
            for (std::size_t l = 0; l < n; ++l) {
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
        std::printf("%9zu %8zu", universes, outputs);
        for (const auto& r : rates) std::printf(" %11.0f", median(r));
        std::printf(" %11.0f", median(engine));
        for (std::size_t l = 0; l < n; ++l) {
            std::printf(" %7.2f", median(ratios[l]));
            if (loops[l].ratioRange) std::printf(" %5.2f..%5.2f", low(ratios[l]), high(ratios[l]));
        }
        std::printf(" %22s %16.1f %13.1f %13.5f\n", lostText, median(caller), idle, median(allocations));
    }
    // The default destination, 127.0.0.1, comes back to the engine's own socket:
    // what receiving and decoding cost in allocations, per datagram. The
    // receiver closes first, once the last idle output has reached it (nothing
    // more for 200 ms): under Wine it would take these datagrams too.
    arrivedSince(receiver, receiver.count(), std::numeric_limits<std::uint64_t>::max());
    receiver.close();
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
    std::string ratioColumns;
    for (const auto& loop : loops)
        ratioColumns += (ratioColumns.empty() ? "" : ", ") + std::string(loop.ratioColumn);
    std::printf(
        "\n%s: engine against each loop, median (and range) of %d interleaved "
        "trials; lost: datagrams of all those trials that did not reach the receiver, of the "
        "loops together and of the engine; caller ns/univ.: "
        "time inside Controller::send per universe during those back-to-back trials; "
        "idle out. us: one output's time inside Controller::send when the engine was "
        "idle before it (median of 15)\n",
        ratioColumns.c_str(), trials);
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
