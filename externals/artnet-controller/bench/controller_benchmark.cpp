// Frame rate and load of zel.artnet.controller boxes in mode 4 ("Forced
// Framerate") at 44 fps, on the stand-in host's real-time scheduler.
//
// 1. One box with 1, 64 and 1000 universes: the achieved output rate against
//    44, the spread of the intervals between outputs, and the time each output
//    costs the scheduler thread (its CPU time over the run divided by the
//    outputs, which includes the host's own scheduling and this program's
//    outlet observer, and the wall time of single outputs driven on that
//    thread at the same pace).
//    Also the CPU of the whole process over the run (the engine's I/O thread
//    does most of the sending work), without this program's receiver thread.
// 2. Load: 64 boxes at once, each on its own Port-Address: outputs counted
//    against what 44 fps gives over each box's lifetime, and every datagram
//    accounted for at the receiver (per Port-Address sequence gaps).
// 3. Overload: one box of 4096 and one of 32512 universes at 44 fps, more than
//    one sending thread manages: frames delivered per second per universe, how
//    far the delivered frames lag behind the output that made them (median and
//    p99, from the end of that output's call), the whole process's CPU and its
//    peak memory over the run.
//
// Every box sends by unicast to 127.0.0.2:6454, where a receiver thread counts
// the datagrams. Binds UDP 6454: run it through scripts/in-netns.sh.
//
// Usage: artnet_controller_benchmark [seconds per run, default 10]

#include <maxhost/host.h>

#include "artnet/testing/capture_socket.h"
#include "artnet/wire/port_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using maxhost::Box;
using maxhost::Host;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double threadCpuSeconds() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}
double processCpuSeconds() {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// Peak resident memory since the last resetPeakMemory, in MiB.
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return -1;
}

// Counts ArtDmx datagrams arriving at 127.0.0.2:6454, with sequence gaps per
// Port-Address (a gap is an output whose datagram for that address never came).
// A datagram's arrival is the time the kernel received it (SO_TIMESTAMPNS), not
// the time this thread got round to reading it: the figures are the engine's,
// whatever this thread's own backlog.
class Receiver {
public:
    Receiver() {
        fd_ = zelartnet::testkit::openCaptureSocket("127.0.0.2", 256 * 1024 * 1024);
        int on = 1;
        if (fd_ < 0 || ::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0) {
            std::perror("receiver: bind 127.0.0.2:6454 with kernel timestamps");
            std::exit(2);
        }
        // The kernel stamps with the real-time clock; the benchmark's times are
        // steady ones. One reading of both, taken together, converts.
        const auto before = Clock::now();
        timespec real{};
        clock_gettime(CLOCK_REALTIME, &real);
        steadyAtReal_ = before + (Clock::now() - before) / 2;
        realAtSteady_ = std::chrono::seconds(real.tv_sec) + std::chrono::nanoseconds(real.tv_nsec);
        thread_ = std::thread([this] { run(); });
    }
    ~Receiver() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

    // One datagram of every 64th Port-Address, as it arrived.
    struct Sample {
        Clock::time_point arrival;
        std::uint8_t sequence;
    };

    // Forgets what came so far (call while nothing is sending).
    void reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        datagrams_ = 0;
        arrivedByCutoff_ = 0;
        cutoff_ = Clock::time_point::max();
        gaps_ = 0;
        last_.fill(0);
        samples_.clear();
        firstSequence_ = 0;
    }
    // From now on, datagrams()' share that arrived after `t` is not counted by
    // arrivedBy().
    void cutOffAt(Clock::time_point t) {
        std::lock_guard<std::mutex> lock(mutex_);
        cutoff_ = t;
    }
    std::uint64_t arrivedBy() {
        std::lock_guard<std::mutex> lock(mutex_);
        return arrivedByCutoff_;
    }
    std::vector<Sample> samples() {
        std::lock_guard<std::mutex> lock(mutex_);
        return samples_;
    }
    // Sequence of the first datagram for Port-Address 0 since the reset.
    std::uint8_t firstSequence() {
        std::lock_guard<std::mutex> lock(mutex_);
        return firstSequence_;
    }
    double cpuSeconds() {
        clockid_t clock;
        if (pthread_getcpuclockid(thread_.native_handle(), &clock) != 0) return 0;
        return ::cpuSeconds(clock);
    }
    std::uint64_t datagrams() {
        std::lock_guard<std::mutex> lock(mutex_);
        return datagrams_;
    }
    std::uint64_t gaps() {
        std::lock_guard<std::mutex> lock(mutex_);
        return gaps_;
    }
    // Waits until the count stops moving.
    void settle() {
        std::uint64_t before = ~0ull;
        while (datagrams() != before) {
            before = datagrams();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

private:
    static constexpr unsigned batch = 256;

    void run() {
        static std::uint8_t buffers[batch][2048];
        union Control {
            cmsghdr header;
            unsigned char bytes[CMSG_SPACE(sizeof(timespec))];
        };
        static Control controls[batch];
        mmsghdr messages[batch];
        iovec vectors[batch];
        while (!stop_) {
            for (unsigned i = 0; i < batch; ++i) {
                vectors[i] = {buffers[i], sizeof buffers[i]};
                messages[i] = {};
                messages[i].msg_hdr.msg_iov = &vectors[i];
                messages[i].msg_hdr.msg_iovlen = 1;
                messages[i].msg_hdr.msg_control = controls[i].bytes;
                messages[i].msg_hdr.msg_controllen = sizeof controls[i].bytes;
            }
            const int n = ::recvmmsg(fd_, messages, batch, MSG_WAITFORONE, nullptr);
            if (n <= 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            for (int i = 0; i < n; ++i) take(buffers[i], messages[i]);
        }
    }

    // `mutex_` held.
    void take(const std::uint8_t *buffer, const mmsghdr &message) {
        if (message.msg_len < 18) return;
        Clock::time_point arrival = Clock::now();
        for (const cmsghdr *c = CMSG_FIRSTHDR(&message.msg_hdr); c != nullptr;
             c = CMSG_NXTHDR(const_cast<msghdr *>(&message.msg_hdr), const_cast<cmsghdr *>(c))) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            const auto real = std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec);
            arrival = steadyAtReal_ + std::chrono::duration_cast<Clock::duration>(real - realAtSteady_);
        }
        const unsigned port = zelartnet::PortAddress::wireValue(buffer[15], buffer[14]);
        const std::uint8_t sequence = buffer[12];
        ++datagrams_;
        if (arrival <= cutoff_) ++arrivedByCutoff_;
        if (port % 64 == 0) samples_.push_back(Sample{arrival, sequence});
        if (port == 0 && firstSequence_ == 0) firstSequence_ = sequence;
        const std::uint8_t last = last_[port];
        if (last != 0) {
            const unsigned step = (sequence + 255u - last) % 255u;  // 1 when in order
            if (step > 1) gaps_ += step - 1;
        }
        last_[port] = sequence;
    }

    int fd_ = -1;
    Clock::time_point steadyAtReal_;
    std::chrono::nanoseconds realAtSteady_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::uint64_t datagrams_ = 0;
    std::uint64_t arrivedByCutoff_ = 0;
    Clock::time_point cutoff_ = Clock::time_point::max();
    std::uint64_t gaps_ = 0;
    std::array<std::uint8_t, 65536> last_{};
    std::vector<Sample> samples_;
    std::uint8_t firstSequence_ = 0;
};

// Times of the bangs of each box, recorded from the outlet observer.
class BangLog {
public:
    void record(const maxhost::OutletEvent &e) {
        if (e.selector != "bang" || !e.on_scheduler) return;
        std::lock_guard<std::mutex> lock(mutex_);
        times_[e.box].push_back(Clock::now());
    }
    std::vector<Clock::time_point> times(const std::string &box) {
        std::lock_guard<std::mutex> lock(mutex_);
        return times_[box];
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        times_.clear();
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<Clock::time_point>> times_;
};

Box &create(const std::string &text, const std::string &name) {
    std::string error;
    Box *box = Host::instance().create(text, name, &error);
    if (!box) {
        std::fprintf(stderr, "cannot create %s: %s\n", text.c_str(), error.c_str());
        std::exit(2);
    }
    return *box;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void singleBox(Receiver &receiver, BangLog &log, int universes, double runSeconds) {
    Host &host = Host::instance();
    host.reset();
    host.set_outlet_observer([&](const maxhost::OutletEvent &e) { log.record(e); });
    log.clear();
    Box &box = create("zel.artnet.controller @unicast_ip 127.0.0.2 @num_universes " +
                          std::to_string(universes) + " @mode 0",
                      "box");
    box.send("set", maxhost::atoms(1, 2, 3));
    receiver.settle();
    receiver.reset();

    // The scheduler thread's CPU time over the run, measured on that thread.
    double cpuBefore = 0, cpuAfter = 0;
    host.set_time_mode(maxhost::TimeMode::real_time);
    host.run_on_scheduler([&] { cpuBefore = threadCpuSeconds(); });
    const double processBefore = processCpuSeconds() - receiver.cpuSeconds();
    const auto start = Clock::now();
    box.set_attr("mode", maxhost::atoms(4));  // first output now, then by the clock
    std::this_thread::sleep_for(std::chrono::duration<double>(runSeconds));
    host.run_on_scheduler([&] { cpuAfter = threadCpuSeconds(); });
    const double processCpu = processCpuSeconds() - receiver.cpuSeconds() - processBefore;
    const double runWall = seconds(Clock::now() - start);
    box.set_attr("mode", maxhost::atoms(0));
    const auto stop = Clock::now();
    host.set_time_mode(maxhost::TimeMode::virtual_time);
    receiver.settle();

    const std::vector<Clock::time_point> times = log.times("box");
    const std::size_t timed = times.size();  // outputs made by the clock
    const double elapsed = seconds(stop - start);
    std::vector<double> intervals;
    for (std::size_t i = 1; i < times.size(); ++i) {
        intervals.push_back(seconds(times[i] - times[i - 1]) * 1e3);
    }
    const double rate =
        static_cast<double>(timed) / elapsed;  // the mode setter's output ran on the main thread
    const double cpuPerOutput = timed ? (cpuAfter - cpuBefore) / static_cast<double>(timed) : 0;

    // Wall time of single outputs on the scheduler thread, driven as a timed
    // source would at the same 44 per second: each "bang" sends every universe
    // and bangs once.
    std::vector<double> wall;
    for (int i = 0; i < 100; ++i) {
        host.run_on_scheduler([&] {
            const auto t0 = Clock::now();
            box.send_bang();
            wall.push_back(seconds(Clock::now() - t0) * 1e6);
        });
        std::this_thread::sleep_for(std::chrono::microseconds(22727));
    }
    receiver.settle();
    const std::uint64_t outputs = timed + 1 + wall.size();
    const std::uint64_t expectedDatagrams = outputs * static_cast<std::uint64_t>(universes);

    std::printf("%6d universes: %6zu timed outputs in %.2f s = %6.2f /s (target 44, %.1f%%)\n", universes,
                timed, elapsed, rate, 100.0 * rate / 44.0);
    std::printf("                 interval ms: median %.3f, p1 %.3f, p99 %.3f, max %.3f\n",
                percentile(intervals, 0.5), percentile(intervals, 0.01), percentile(intervals, 0.99),
                percentile(intervals, 1.0));
    std::printf(
        "                 scheduler thread CPU per timed output (host and observer "
        "included): %.1f us\n                 wall of one output on the scheduler "
        "thread: median %.1f us, p99 %.1f us, max %.1f us\n",
        cpuPerOutput * 1e6, percentile(wall, 0.5), percentile(wall, 0.99), percentile(wall, 1.0));
    std::printf(
        "                 CPU over the run: whole process without the receiver %.1f%% of "
        "a core, scheduler thread %.1f%%\n",
        100.0 * processCpu / runWall, 100.0 * (cpuAfter - cpuBefore) / runWall);
    std::printf("                 datagrams received %llu of %llu, sequence gaps %llu\n",
                static_cast<unsigned long long>(receiver.datagrams()),
                static_cast<unsigned long long>(expectedDatagrams),
                static_cast<unsigned long long>(receiver.gaps()));
    host.free_box(&box);
}

void load(Receiver &receiver, BangLog &log, int boxes, double runSeconds) {
    Host &host = Host::instance();
    host.reset();
    host.set_outlet_observer([&](const maxhost::OutletEvent &e) { log.record(e); });
    log.clear();
    receiver.reset();
    host.set_time_mode(maxhost::TimeMode::real_time);

    std::vector<Box *> all;
    std::vector<Clock::time_point> started;
    for (int i = 0; i < boxes; ++i) {
        // Own Port-Address per box: universe i % 16, Sub-Net i / 16.
        const std::string text = "zel.artnet.controller @unicast_ip 127.0.0.2 @universe " +
                                 std::to_string(i % 16) + " @subnet " + std::to_string(i / 16) + " @mode 4";
        started.push_back(Clock::now());
        all.push_back(&create(text, "box" + std::to_string(i)));
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(runSeconds));
    std::vector<Clock::time_point> stopped;
    for (Box *box : all) {
        box->set_attr("mode", maxhost::atoms(0));
        stopped.push_back(Clock::now());
    }
    host.set_time_mode(maxhost::TimeMode::virtual_time);
    receiver.settle();

    std::uint64_t outputs = 0, expected = 0;
    std::size_t fewest = ~std::size_t{0}, most = 0;
    double worstLateMs = 0;
    for (int i = 0; i < boxes; ++i) {
        const std::vector<Clock::time_point> times = log.times("box" + std::to_string(i));
        outputs += times.size();
        // Ticks fall at 22.727 ms steps after the mode setter's output.
        expected += static_cast<std::uint64_t>(std::floor(seconds(stopped[i] - started[i]) * 44.0));
        fewest = std::min(fewest, times.size());
        most = std::max(most, times.size());
        for (std::size_t k = 0; k < times.size(); ++k) {
            const double due = seconds(times[0] - started[i]) * 1e3 + 1000.0 / 44.0 * double(k);
            worstLateMs = std::max(worstLateMs, seconds(times[k] - started[i]) * 1e3 - due);
        }
    }
    // Every output of every box, the mode setter's included, is one datagram.
    const std::uint64_t sent = outputs + static_cast<std::uint64_t>(boxes);
    std::printf("%d boxes, %.0f s: %llu timed outputs, expected %llu (%.2f%%); per box %zu..%zu\n", boxes,
                runSeconds, static_cast<unsigned long long>(outputs),
                static_cast<unsigned long long>(expected),
                expected ? 100.0 * double(outputs) / double(expected) : 0.0, fewest, most);
    std::printf("               latest tick behind its period grid: %.3f ms\n", worstLateMs);
    std::printf("               datagrams received %llu of %llu, sequence gaps %llu\n",
                static_cast<unsigned long long>(receiver.datagrams()), static_cast<unsigned long long>(sent),
                static_cast<unsigned long long>(receiver.gaps()));
    for (Box *box : all) host.free_box(box);
}

void overload(Receiver &receiver, BangLog &log, int universes, double runSeconds) {
    Host &host = Host::instance();
    host.reset();
    host.set_outlet_observer([&](const maxhost::OutletEvent &e) { log.record(e); });
    log.clear();
    Box &box = create("zel.artnet.controller @unicast_ip 127.0.0.2 @num_universes " +
                          std::to_string(universes) + " @mode 0",
                      "box");
    receiver.settle();
    receiver.reset();
    resetPeakMemory();

    host.set_time_mode(maxhost::TimeMode::real_time);
    const double processBefore = processCpuSeconds() - receiver.cpuSeconds();
    const auto start = Clock::now();
    box.set_attr("mode", maxhost::atoms(4));  // first output now, then by the clock
    const auto firstDone = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(runSeconds));
    box.set_attr("mode", maxhost::atoms(0));
    const auto stop = Clock::now();
    const double processCpu = processCpuSeconds() - receiver.cpuSeconds() - processBefore;
    host.set_time_mode(maxhost::TimeMode::virtual_time);
    receiver.cutOffAt(stop);
    receiver.settle();
    const std::uint64_t duringRun = receiver.arrivedBy();
    const double peak = peakMemoryMiB();

    // Output i made Sequence first + i (1..255, 0 skipped): the mode setter's
    // output first, then the timed ones in the order of their bangs.
    std::vector<Clock::time_point> made{firstDone};
    for (const Clock::time_point &t : log.times("box")) made.push_back(t);
    const unsigned first = receiver.firstSequence();
    std::vector<double> lags;
    for (const Receiver::Sample &sample : receiver.samples()) {
        // The latest output of this Sequence made before the datagram arrived;
        // a datagram may arrive before its output's call has returned, so up to
        // a second after is allowed (the same Sequence recurs every 5.8 s).
        const unsigned offset = (sample.sequence + 255u - first) % 255u;
        std::size_t best = made.size();
        for (std::size_t i = offset; i < made.size(); i += 255) {
            if (made[i] <= sample.arrival + std::chrono::seconds(1)) best = i;
        }
        if (best == made.size()) continue;
        lags.push_back(std::max(0.0, seconds(sample.arrival - made[best])) * 1e3);
    }
    const double elapsed = seconds(stop - start);
    const std::uint64_t expected = made.size() * static_cast<std::uint64_t>(universes);
    std::printf(
        "%6d universes: %zu outputs in %.2f s (%.2f /s); datagrams made %llu, delivered "
        "%llu (%.1f%%), %llu of them after the last output\n",
        universes, made.size(), elapsed, static_cast<double>(made.size()) / elapsed,
        static_cast<unsigned long long>(expected), static_cast<unsigned long long>(receiver.datagrams()),
        100.0 * static_cast<double>(receiver.datagrams()) / static_cast<double>(expected),
        static_cast<unsigned long long>(receiver.datagrams() - duringRun));
    std::printf(
        "                 delivered frames per second per universe %.1f (of 44); lag of "
        "delivered frames median %.0f ms, p99 %.0f ms, max %.0f ms (%zu sampled)\n",
        static_cast<double>(duringRun) / elapsed / universes, percentile(lags, 0.5), percentile(lags, 0.99),
        percentile(lags, 1.0), lags.size());
    std::printf(
        "                 CPU of the whole process without the receiver %.1f%% of a core; "
        "peak memory of the process %.0f MiB\n",
        100.0 * processCpu / elapsed, peak);
    host.free_box(&box);
}

}  // namespace

int main(int argc, char **argv) {
    const double runSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    Host &host = Host::instance();
    const maxhost::LoadResult loaded = host.load(ZEL_CONTROLLER_EXTERNAL);
    if (!loaded.ok) {
        std::fprintf(stderr, "cannot load %s: %s\n", ZEL_CONTROLLER_EXTERNAL, loaded.error.c_str());
        return 2;
    }
    Receiver receiver;
    BangLog log;
    std::printf("zel.artnet.controller, mode 4 at 44 fps, %.1f s per run, real-time scheduler\n", runSeconds);
    for (int universes : {1, 64, 1000}) singleBox(receiver, log, universes, runSeconds);
    load(receiver, log, 64, runSeconds);
    std::printf("overload, mode 4 at 44 fps:\n");
    for (int universes : {4096, 32512}) overload(receiver, log, universes, runSeconds);
    host.reset();
    return 0;
}
