// zel.artnet.in under ArtDmx from a test socket, on the stand-in host in real
// time, with the main thread running the host's queue as Max's event loop does
// (it sleeps until main-thread work arrives).
//
// 1. Main-thread time per delivered universe: the main thread's CPU time inside
//    the host's queue runs over the universes put out (512 channels each; it
//    includes the host recording every outlet call).
// 2. Delay from a frame's send on the test socket (the moment its burst of
//    datagrams starts) to each universe's list at the left outlet: median and
//    99th percentile over every universe put out, at 44 fps with 64 and 1000
//    universes. Frames coalesced on the way have no delay.
// 3. Loss: frames of 64 and 1000 universes sent at 44 fps and then at doubled
//    rates until the box receives fewer datagrams than were sent; the highest
//    rate without any loss is printed, with the rate the sender reached.
//
// Binds UDP 6454: run it through scripts/in-netns.sh.
// Usage: artnet_in_benchmark [seconds per run, default 5]

#include <maxhost/host.h>
#include "artnet/wire/port_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using maxhost::Box;
using maxhost::Host;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The box's counters, from its "stats" answer.
struct Stats {
    long long received = 0, delivered = 0, coalesced = 0;
};
Stats stats(Box &box) {
    box.clear_events();
    box.send_text("stats");
    Stats s;
    for (const maxhost::OutletEvent &e : box.events()) {
        if (e.selector == "stats" && e.args.size() >= 3) {
            s.received = atom_getlong(&e.args[0]);
            s.delivered = atom_getlong(&e.args[1]);
            s.coalesced = atom_getlong(&e.args[2]);
        }
    }
    box.clear_events();
    return s;
}

// Sends `frames` frames of `universes` ArtDmx datagrams (512 channels) to
// 127.0.0.1:6454, one frame every 1/fps seconds, each datagram stamped with its
// frame and universe in channels 1 to 6 and its send time kept for the delay.
class Sender {
public:
    Sender(int universes, int frames, double fps)
        : universes_(universes),
          frames_(frames),
          fps_(fps),
          sentAt_(new std::atomic<std::int64_t>[static_cast<std::size_t>(universes) * frames]) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(6454);
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        int queue = 64 * 1024 * 1024;
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUFFORCE, &queue, sizeof queue);
        if (::connect(fd_, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
            std::perror("connect");
            std::exit(2);
        }
    }
    ~Sender() {
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    void start() {
        thread_ = std::thread([this] { run(); });
    }
    void join() { thread_.join(); }
    bool done() const { return done_; }
    long long sent() const { return sent_; }
    double seconds() const { return seconds_; }
    std::int64_t sentAt(int frame, int universe) const {
        return sentAt_[static_cast<std::size_t>(frame) * universes_ + static_cast<std::size_t>(universe)];
    }

private:
    // A frame leaves as one burst, handed to the kernel many datagrams per call
    // (as a console's network stack sends a frame), so the sender is not the
    // first to give out.
    void run() {
        constexpr std::size_t size = 18 + 512;
        const auto count = static_cast<std::size_t>(universes_);
        std::vector<std::uint8_t> frame(count * size);
        std::vector<iovec> parts(count);
        std::vector<mmsghdr> messages(count);
        for (std::size_t u = 0; u < count; ++u) {
            std::uint8_t *d = &frame[u * size];
            const std::uint8_t head[] = {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x50, 0x00, 14};
            std::copy(std::begin(head), std::end(head), d);
            const zelartnet::PortAddress address =
                *zelartnet::PortAddress::fromValue(static_cast<std::int64_t>(u));
            d[14] = address.subUni();
            d[15] = address.net();
            d[16] = 2;  // Length 512
            d[17] = 0;
            for (std::size_t i = 0; i < 512; ++i) d[18 + i] = static_cast<std::uint8_t>(i);
            d[21] = static_cast<std::uint8_t>(u >> 8);
            d[22] = static_cast<std::uint8_t>(u);
            parts[u] = iovec{d, size};
            messages[u] = mmsghdr{};
            messages[u].msg_hdr.msg_iov = &parts[u];
            messages[u].msg_hdr.msg_iovlen = 1;
        }
        const Clock::time_point start = Clock::now();
        const auto period = std::chrono::duration<double>(1.0 / fps_);
        for (int f = 0; f < frames_; ++f) {
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(period * f));
            for (std::size_t u = 0; u < count; ++u) {
                std::uint8_t *d = &frame[u * size];
                d[12] = static_cast<std::uint8_t>(f % 255 + 1);
                d[18] = static_cast<std::uint8_t>(f >> 16);
                d[19] = static_cast<std::uint8_t>(f >> 8);
                d[20] = static_cast<std::uint8_t>(f);
            }
            const std::int64_t at = nowNs();
            for (std::size_t u = 0; u < count; ++u) sentAt_[static_cast<std::size_t>(f) * count + u] = at;
            for (std::size_t next = 0; next < count;) {
                const unsigned batch = static_cast<unsigned>(std::min<std::size_t>(count - next, 256));
                const int n = ::sendmmsg(fd_, &messages[next], batch, 0);
                if (n <= 0) {
                    std::this_thread::yield();
                    continue;
                }
                next += static_cast<std::size_t>(n);
                sent_ += n;
            }
        }
        seconds_ = std::chrono::duration<double>(Clock::now() - start).count();
        done_ = true;
    }

    const int universes_;
    const int frames_;
    const double fps_;
    std::unique_ptr<std::atomic<std::int64_t>[]> sentAt_;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<long long> sent_{0};
    double seconds_ = 0;
};

struct Run {
    long long sent = 0, received = 0, delivered = 0, coalesced = 0;
    double sendSeconds = 0;
    double mainCpuSeconds = 0;
    std::vector<double> delaysUs;
};

// One run: a fresh box of `universes`, the sender at `fps` for `frames`
// frames, the main thread running the queue until everything is out.
Run measure(int universes, int frames, double fps, bool keepDelays) {
    Host &host = Host::instance();
    Box &box = *host.create("zel.artnet.in @changes_only 0 @num_universes " + std::to_string(universes));
    Sender sender(universes, frames, fps);
    Run run;
    if (keepDelays) run.delaysUs.reserve(static_cast<std::size_t>(universes) * frames);
    host.set_outlet_observer([&](const maxhost::OutletEvent &e) {
        if (!keepDelays || e.outlet != 0 || e.args.size() < 5) return;
        const std::int64_t at = nowNs();
        auto byte = [&](std::size_t i) { return static_cast<int>(atom_getlong(&e.args[i])); };
        const int f = byte(0) << 16 | byte(1) << 8 | byte(2);
        const int u = byte(3) << 8 | byte(4);
        if (f < frames && u < universes)
            run.delaysUs.push_back(static_cast<double>(at - sender.sentAt(f, u)) / 1000.0);
    });
    const Stats before = stats(box);
    sender.start();
    Clock::time_point quietSince = Clock::now();
    long long lastReceived = -1;
    for (;;) {
        const double cpu0 = threadCpuSeconds();
        host.run_deferred();
        run.mainCpuSeconds += threadCpuSeconds() - cpu0;
        box.clear_events();  // the host keeps every outlet call otherwise
        if (sender.done()) {
            const long long received = stats(box).received;
            if (received != lastReceived) {
                lastReceived = received;
                quietSince = Clock::now();
            } else if (Clock::now() - quietSince > std::chrono::milliseconds(300)) {
                break;
            }
        }
        host.wait_for_main_work(5);
    }
    sender.join();
    host.set_outlet_observer({});
    const Stats after = stats(box);
    run.sent = sender.sent();
    run.sendSeconds = sender.seconds();
    run.received = after.received - before.received;
    run.delivered = after.delivered - before.delivered;
    run.coalesced = after.coalesced - before.coalesced;
    host.free_box(&box);
    return run;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char **argv) {
    const double secondsPerRun = argc > 1 ? std::atof(argv[1]) : 5.0;
    Host &host = Host::instance();
    host.set_time_mode(maxhost::TimeMode::real_time);
    const maxhost::LoadResult load = host.load(ZEL_IN_EXTERNAL);
    if (!load.ok) {
        std::fprintf(stderr, "cannot load %s: %s\n", ZEL_IN_EXTERNAL, load.error.c_str());
        return 2;
    }
    // A box that holds the engine across the runs, so every run meets a warm one.
    Box &keeper = *host.create("zel.artnet.in @universe 15 @net 127 @subnet 15");
    (void)keeper;

    std::printf("zel.artnet.in, 512 channels per universe, %.1f s per run\n\n", secondsPerRun);
    std::printf("%-10s %6s %10s %10s %10s %10s %14s %12s %12s\n", "universes", "fps", "sent", "received",
                "delivered", "coalesced", "main us/univ", "delay p50", "delay p99");
    for (int universes : {64, 1000}) {
        const int frames = static_cast<int>(44 * secondsPerRun);
        const Run r = measure(universes, frames, 44, true);
        std::printf("%-10d %6d %10lld %10lld %10lld %10lld %14.2f %9.0f us %9.0f us\n", universes, 44, r.sent,
                    r.received, r.delivered, r.coalesced,
                    r.delivered ? r.mainCpuSeconds * 1e6 / static_cast<double>(r.delivered) : 0.0,
                    percentile(r.delaysUs, 0.5), percentile(r.delaysUs, 0.99));
    }

    std::printf("\nloss: frames at 44 fps and doubled rates, until a datagram is lost\n");
    std::printf("%-10s %8s %14s %14s %10s\n", "universes", "fps", "sent dgram/s", "sent", "lost");
    for (int universes : {64, 1000}) {
        double bestRate = 0;
        bool lossSeen = false;
        for (double fps = 44; fps <= 44 * 1024; fps *= 2) {
            const int frames = std::max(1, static_cast<int>(fps * secondsPerRun));
            const Run r = measure(universes, frames, fps, false);
            const double rate = static_cast<double>(r.sent) / r.sendSeconds;
            std::printf("%-10d %8.0f %14.0f %14lld %10lld\n", universes, fps, rate, r.sent,
                        r.sent - r.received);
            if (r.sent != r.received) {
                lossSeen = true;
                break;
            }
            bestRate = rate;
            // The sender cannot keep the pace any more: the rate is its limit.
            if (rate < 0.8 * fps * universes) break;
        }
        std::printf("%-10d highest rate without loss: %.0f datagrams/s%s\n", universes, bestRate,
                    lossSeen ? "" : " (the sender's limit; no loss seen)");
    }
    return 0;
}
