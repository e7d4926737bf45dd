// zel.artnet.timecode's `run 1` on the stand-in host in real time: the box
// sends running timecode to 127.0.0.2, where a socket of this program takes
// each datagram and notes when it came. Printed:
//  - the frames that arrived, against the rate times the duration;
//  - frames skipped or repeated, by the numbering of the frames (each one must
//    be the one after the one before, counted here on its own: +1 frame, the
//    second and minute carried, and in drop-frame the numbers 0 and 1 left out
//    at each minute that is not a tenth one), and the drop-frame minutes seen;
//  - the intervals between arrivals: mean, median, 1st and 99th percentile,
//    the extremes, against the type's period, and the drift of the last
//    arrival from the first one's time plus whole periods.
//
// Sends only to 127.0.0.2 and binds UDP 6454: run it through scripts/in-netns.sh.
// Usage: artnet_timecode_run_benchmark [type: film|ebu|df|smpte, default ebu] [seconds, default 60]
//                                      [start "h m s f", default "0 0 0 0"]
// A drop-frame run of 600 s from "0 0 30 0" passes ten minutes, the tenth
// (00:10:00:00, which keeps its frames 0 and 1) among them.
#include <maxhost/host.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Arrival {
    Clock::time_point at;
    int h, m, s, f;
};

struct Rate {
    const char *name;
    int fps;
    double periodMs;
    bool drop;
};

Rate rateOf(const std::string &type) {
    if (type == "film") return {"film", 24, 1000.0 / 24, false};
    if (type == "df") return {"df", 30, 1001.0 / 30, true};
    if (type == "smpte") return {"smpte", 30, 1000.0 / 30, false};
    return {"ebu", 25, 40.0, false};
}

// The frame after h:m:s:f, counted as a timecode reader counts.
Arrival following(Arrival t, const Rate &rate) {
    if (++t.f < rate.fps) return t;
    t.f = 0;
    if (++t.s < 60) return t;
    t.s = 0;
    if (++t.m == 60) {
        t.m = 0;
        t.h = (t.h + 1) % 24;
    }
    if (rate.drop && t.m % 10 != 0) t.f = 2;
    return t;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t i = static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1)));
    return v[i];
}

}  // namespace

int main(int argc, char **argv) {
    const Rate rate = rateOf(argc > 1 ? argv[1] : "ebu");
    const double seconds = argc > 2 ? std::atof(argv[2]) : 60;
    const std::string start = argc > 3 ? argv[3] : "0 0 0 0";

    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const timeval tick{0, 20000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_port = htons(6454);
    self.sin_addr.s_addr = htonl(0x7F000002);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&self), sizeof self) != 0) {
        std::perror("bind 127.0.0.2:6454");
        return 2;
    }
    std::mutex mutex;
    std::vector<Arrival> arrivals;
    arrivals.reserve(static_cast<std::size_t>(seconds * rate.fps * 1.1) + 16);
    // The marker 01:01:01:01, sent after `run 0`, comes behind every frame on
    // the engine's one queue: the reader stops at it. A run from below an hour
    // that lasts less than one never sends that time itself.
    std::atomic<bool> markerSeen{false};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop && !markerSeen) {
            std::uint8_t b[64];
            const ssize_t n = ::recv(fd, b, sizeof b, 0);
            const Clock::time_point at = Clock::now();
            if (n != 19 || std::memcmp(b, "Art-Net", 8) != 0 || b[9] != 0x97) continue;
            if (b[17] == 1 && b[16] == 1 && b[15] == 1 && b[14] == 1) {
                markerSeen = true;
                continue;
            }
            std::lock_guard<std::mutex> guard(mutex);
            arrivals.push_back({at, b[17], b[16], b[15], b[14]});
        }
    });

    maxhost::Host &host = maxhost::Host::instance();
    host.set_time_mode(maxhost::TimeMode::real_time);
    const maxhost::LoadResult load = host.load(ZEL_TIMECODE_EXTERNAL);
    if (!load.ok) {
        std::fprintf(stderr, "cannot load %s: %s\n", ZEL_TIMECODE_EXTERNAL, load.error.c_str());
        return 2;
    }
    maxhost::Box *box = host.create(
        std::string("zel.artnet.timecode @unicast 1 @unicast_ip 127.0.0.2 @type ") + rate.name, "timecode");
    // Stopped half a period before the frame at `seconds` would be due: the
    // frames of [0, seconds) go out, round(seconds * rate) of them.
    const auto started = Clock::now();
    box->send_text("locate " + start);
    box->send_text("run 1");
    const double stopAtMs = seconds * 1000.0 - rate.periodMs / 2;
    // The main thread's work is waited for no longer than the time left, so
    // that `run 0` comes when it is due, not up to a wait later.
    for (;;) {
        const double left =
            stopAtMs - std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        if (left <= 0) break;
        host.wait_for_main_work(std::min(left, 100.0));
        host.run_deferred();
    }
    box->send_text("run 0");
    box->send_text("time 1 1 1 1");
    // A failsafe only: the marker normally arrives within a millisecond.
    const auto failsafe = Clock::now() + std::chrono::seconds(10);
    while (!markerSeen && Clock::now() < failsafe) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!markerSeen)
        std::printf("the marker after the run never arrived: the count may miss the last frames\n");
    stop = true;
    reader.join();
    ::close(fd);

    const double expected = std::round(seconds * 1000.0 / rate.periodMs);
    std::printf(
        "zel.artnet.timecode run 1 from %s, type %s (%d frame numbers a second, period %.4f ms), %.0f s\n",
        start.c_str(), rate.name, rate.fps, rate.periodMs, seconds);
    std::printf("frames arrived: %zu (expected %.0f)\n", arrivals.size(), expected);
    if (arrivals.size() < 2) {
        host.free_box(box);
        maxhost::Host::quit();
        return 1;
    }
    int skipped = 0, repeated = 0, otherwise = 0, minutes = 0, dropMinutesRight = 0;
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        const Arrival &a = arrivals[i - 1];
        const Arrival &b = arrivals[i];
        const Arrival want = following(a, rate);
        if (b.h == want.h && b.m == want.m && b.s == want.s && b.f == want.f) {
            if (b.m != a.m) {
                ++minutes;
                if (!rate.drop || (b.m % 10 == 0 ? b.f == 0 : b.f == 2)) ++dropMinutesRight;
            }
            continue;
        }
        if (b.h == a.h && b.m == a.m && b.s == a.s && b.f == a.f) {
            ++repeated;
        } else if ((b.h * 3600 + b.m * 60 + b.s) * 30 + b.f > (a.h * 3600 + a.m * 60 + a.s) * 30 + a.f) {
            ++skipped;
        } else {
            ++otherwise;
        }
        std::printf("  out of step: %02d:%02d:%02d:%02d after %02d:%02d:%02d:%02d\n", b.h, b.m, b.s, b.f, a.h,
                    a.m, a.s, a.f);
    }
    std::printf("first %02d:%02d:%02d:%02d, last %02d:%02d:%02d:%02d\n", arrivals.front().h,
                arrivals.front().m, arrivals.front().s, arrivals.front().f, arrivals.back().h,
                arrivals.back().m, arrivals.back().s, arrivals.back().f);
    std::printf("steps out of order: %d skipped, %d repeated, %d other\n", skipped, repeated, otherwise);
    std::printf("minutes passed: %d, each numbered right%s: %d\n", minutes, rate.drop ? " (drop-frame)" : "",
                dropMinutesRight);

    std::vector<double> intervals;
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        intervals.push_back(
            std::chrono::duration<double, std::milli>(arrivals[i].at - arrivals[i - 1].at).count());
    }
    double sum = 0;
    for (double v : intervals) sum += v;
    std::vector<double> deviation;
    for (double v : intervals) deviation.push_back(std::fabs(v - rate.periodMs));
    std::printf(
        "intervals (ms): mean %.4f, median %.3f, p1 %.3f, p99 %.3f, min %.3f, max %.3f; |interval - period| "
        "p99 %.3f, max %.3f\n",
        sum / static_cast<double>(intervals.size()), percentile(intervals, 0.5), percentile(intervals, 0.01),
        percentile(intervals, 0.99), *std::min_element(intervals.begin(), intervals.end()),
        *std::max_element(intervals.begin(), intervals.end()), percentile(deviation, 0.99),
        *std::max_element(deviation.begin(), deviation.end()));
    const double span =
        std::chrono::duration<double, std::milli>(arrivals.back().at - arrivals.front().at).count();
    std::printf("last arrival %.3f ms after the first; %zu whole periods are %.3f ms: drift %.3f ms\n", span,
                intervals.size(), static_cast<double>(intervals.size()) * rate.periodMs,
                span - static_cast<double>(intervals.size()) * rate.periodMs);
    host.free_box(box);
    maxhost::Host::quit();
    return 0;
}
