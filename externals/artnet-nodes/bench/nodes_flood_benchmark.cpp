// zel.artnet.nodes under a flood of spoofed ArtPollReply, next to a controller
// in "Forced Framerate" at 44 fps in the same process, on the stand-in host in
// real time, with the main thread running the host's queue as Max's event loop
// does (it sleeps until main-thread work arrives).
//
// Two nodes boxes: one with `auto` 1, one banged every 1.5 s. A thread sends the
// replies, each from its own source address on the loopback (127.1.0.0 on,
// through IP_PKTINFO) and naming that address, at a steady rate. Printed:
//  - the controller's outputs (outlet bangs) in each second of wall-clock time
//    from one second before the flood to two seconds after its end, the fewest
//    and the most, the fewest in any second that starts at an output, and the
//    longest gap between two outputs;
//  - the process's resident memory before the flood, its highest reading while
//    the run lasted (sampled every 50 ms) and at the end;
//  - the lines the nodes boxes put out, on which threads, and the longest run of
//    the main thread's queue.
//
// Sends only to 127.0.0.1 and binds UDP 6454: run it through scripts/in-netns.sh.
// Usage: artnet_nodes_flood_benchmark [replies, default 100000] [per second, default 20000]

#include <maxhost/host.h>

#include "artnet/testing/spoofed_senders.h"
#include "artnet/wire/packet_art_poll_reply.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using maxhost::Box;
using maxhost::Host;

using zelartnet::testkit::residentMegabytes;
using zelartnet::testkit::spoofedAddress;

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

std::vector<std::uint8_t> reply(std::uint32_t address, int i) {
    zelartnet::PacketArtPollReply r;
    r.ipAddress = {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                   static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    const std::string name = "spoof-" + std::to_string(i);
    std::memcpy(r.shortName.data(), name.data(), std::min<std::size_t>(name.size(), 17));
    std::memcpy(r.longName.data(), name.data(), std::min<std::size_t>(name.size(), 63));
    r.numPortsLo = 1;
    r.portTypes[0] = 0x80;
    r.swOut[0] = static_cast<std::uint8_t>(i & 0x0F);
    r.bindIp = r.ipAddress;
    r.bindIndex = 1;
    std::uint8_t buffer[zelartnet::maxPacketSize];
    std::uint8_t *cursor = buffer;
    r.write(cursor);
    return std::vector<std::uint8_t>(buffer, cursor);
}

// Sends `count` replies to 127.0.0.1:6454 at `rate` per second, each from its
// own source address; counts those the kernel refused.
class Flood {
public:
    Flood(int count, double rate) : count_(count), rate_(rate) {}
    void start() {
        thread_ = std::thread([this] { run(); });
    }
    void join() { thread_.join(); }
    bool done() const { return done_.load(); }
    int refused() const { return refused_.load(); }
    Clock::time_point end() const { return end_; }

private:
    void run() {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const Clock::time_point begin = Clock::now();
        for (int i = 0; i < count_; ++i) {
            if (i % 100 == 0) {
                std::this_thread::sleep_until(begin + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(i / rate_)));
            }
            const std::vector<std::uint8_t> bytes = reply(spoofedAddress(i), i);
            if (zelartnet::testkit::sendFrom(fd, spoofedAddress(i), bytes.data(), bytes.size()) < 0)
                ++refused_;
        }
        ::close(fd);
        end_ = Clock::now();
        done_ = true;
    }

    const int count_;
    const double rate_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<int> refused_{0};
    Clock::time_point end_;
};

}  // namespace

int main(int argc, char **argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const double rate = argc > 2 ? std::atof(argv[2]) : 20000;
    Host &host = Host::instance();
    host.set_time_mode(maxhost::TimeMode::real_time);
    for (const char *path : {ZEL_CONTROLLER_EXTERNAL, ZEL_NODES_EXTERNAL}) {
        const maxhost::LoadResult load = host.load(path);
        if (!load.ok) {
            std::fprintf(stderr, "cannot load %s: %s\n", path, load.error.c_str());
            return 2;
        }
    }

    std::mutex mutex;
    std::vector<Clock::time_point> outputs;
    std::atomic<long long> nodeLines{0}, nodeLinesOffMain{0};
    Box *controller = host.create("zel.artnet.controller @mode 4 @framerate 44", "controller");
    Box *follow = host.create("zel.artnet.nodes @auto 1", "auto");
    Box *gather = host.create("zel.artnet.nodes @timeout 1000", "bang");
    if (!controller || !follow || !gather) {
        std::fprintf(stderr, "cannot create the boxes\n");
        return 2;
    }
    host.set_outlet_observer([&](const maxhost::OutletEvent &e) {
        if (e.box == "controller") {
            std::lock_guard<std::mutex> lock(mutex);
            outputs.push_back(Clock::now());
        } else {
            ++nodeLines;
            if (!e.on_main) ++nodeLinesOffMain;
        }
    });

    Flood flood(count, rate);
    const Clock::time_point begin = Clock::now();
    const Clock::time_point floodAt = begin + std::chrono::seconds(2);
    bool started = false;
    double rssBefore = 0, rssMost = 0;
    double longestTurnMs = 0;
    Clock::time_point nextBang = begin, nextSample = begin;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (!started && now >= floodAt) {
            rssBefore = residentMegabytes();
            flood.start();
            started = true;
        }
        if (started && flood.done() && now > flood.end() + std::chrono::seconds(3)) break;
        if (now >= nextBang) {
            gather->send_bang();
            nextBang += std::chrono::milliseconds(1500);
        }
        if (now >= nextSample) {
            rssMost = std::max(rssMost, residentMegabytes());
            nextSample += std::chrono::milliseconds(50);
        }
        const Clock::time_point turn = Clock::now();
        host.run_deferred();
        longestTurnMs = std::max(longestTurnMs, msBetween(turn, Clock::now()));
        // The host keeps every outlet call otherwise; Max keeps none.
        controller->clear_events();
        follow->clear_events();
        gather->clear_events();
        host.wait_for_main_work(5);
    }
    flood.join();
    host.set_outlet_observer({});
    const double rssAfter = residentMegabytes();

    // Outputs per second, from one second before the flood to two after it.
    const Clock::time_point from = floodAt - std::chrono::seconds(1);
    const Clock::time_point to = flood.end() + std::chrono::seconds(2);
    std::vector<int> perSecond(static_cast<std::size_t>(msBetween(from, to) / 1000.0), 0);
    double longestGapMs = 0;
    int fewestFromAnOutput = 1 << 30;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            if (outputs[i] < from || outputs[i] >= to) continue;
            const std::size_t second = static_cast<std::size_t>(msBetween(from, outputs[i]) / 1000.0);
            if (second < perSecond.size()) ++perSecond[second];
            if (i > 0 && outputs[i - 1] >= from)
                longestGapMs = std::max(longestGapMs, msBetween(outputs[i - 1], outputs[i]));
        }
        // Seconds that start at an output: a second of wall-clock time cuts a
        // period in two anywhere, and a jitter of a fraction of a millisecond at
        // its edges moves one output into the next.
        for (std::size_t i = 0, j = 0; i < outputs.size(); ++i) {
            if (outputs[i] < from || outputs[i] + std::chrono::seconds(1) > to) continue;
            j = std::max(j, i);
            while (j < outputs.size() && outputs[j] < outputs[i] + std::chrono::seconds(1)) ++j;
            fewestFromAnOutput = std::min(fewestFromAnOutput, static_cast<int>(j - i));
        }
    }
    std::printf("flood: %d spoofed ArtPollReply at %.0f per second over %.2f s (%d refused by the kernel)\n",
                count, rate, msBetween(floodAt, flood.end()) / 1000.0, flood.refused());
    std::printf("controller @mode 4 @framerate 44, outputs in each second:");
    for (int n : perSecond) std::printf(" %d", n);
    std::printf(
        "\n  fewest %d, most %d; fewest in a second that starts at an output %d; longest gap %.1f ms "
        "(2 periods: %.1f ms)\n",
        *std::min_element(perSecond.begin(), perSecond.end()),
        *std::max_element(perSecond.begin(), perSecond.end()), fewestFromAnOutput, longestGapMs, 2000.0 / 44);
    std::printf(
        "resident memory: %.1f MB before the flood, at most %.1f MB, %.1f MB at the end (growth %.1f MB)\n",
        rssBefore, rssMost, rssAfter, std::max(rssMost, rssAfter) - rssBefore);
    std::printf(
        "nodes boxes: %lld lines put out, %lld of them off the main thread; longest run of the main "
        "thread's queue %.1f ms\n",
        nodeLines.load(), nodeLinesOffMain.load(), longestTurnMs);
    host.free_box(gather);
    host.free_box(follow);
    host.free_box(controller);
    Host::quit();
    return 0;
}
