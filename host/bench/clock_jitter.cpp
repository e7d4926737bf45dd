// How closely real-time clocks keep their period: a clock re-armed from its own
// callback with clock_fdelay, as the Art-Net controller's "Forced Framerate"
// mode does, measured against the wall clock. Prints figures; checks nothing.
//
//   host_clock_jitter [seconds per period, default 2]
#include <maxhost/host.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using steady = std::chrono::steady_clock;

struct Run {
    double period_ms;
    t_clock *clock = nullptr;
    std::vector<steady::time_point> fired;
};

void tick(Run *r) {
    r->fired.push_back(steady::now());
    clock_fdelay(r->clock, r->period_ms);
}

void measure(double period_ms, double seconds) {
    Run r{period_ms, nullptr, {}};
    r.fired.reserve(static_cast<std::size_t>(seconds * 1000.0 / period_ms) + 16);
    r.clock =
        static_cast<t_clock *>(clock_new(&r, reinterpret_cast<method>(reinterpret_cast<void (*)()>(&tick))));
    maxhost::Host &host = maxhost::Host::instance();
    const steady::time_point start = steady::now();
    clock_fdelay(r.clock, period_ms);
    host.wait(seconds * 1000.0);
    freeobject(reinterpret_cast<t_object *>(r.clock));

    if (r.fired.size() < 2) {
        std::printf("period %8.3f ms: %zu firings\n", period_ms, r.fired.size());
        return;
    }
    // Deviation of each firing from its ideal time start + k * period: drift shows here.
    std::vector<double> late;
    for (std::size_t k = 0; k < r.fired.size(); ++k) {
        const double at = std::chrono::duration<double, std::milli>(r.fired[k] - start).count();
        late.push_back(at - static_cast<double>(k + 1) * period_ms);
    }
    std::vector<double> sorted = late;
    std::sort(sorted.begin(), sorted.end());
    const double total = std::chrono::duration<double, std::milli>(r.fired.back() - r.fired.front()).count();
    const double mean_period = total / static_cast<double>(r.fired.size() - 1);
    std::printf(
        "period %8.3f ms: %5zu firings, mean period %9.4f ms, lateness median %7.3f ms, "
        "p99 %7.3f ms, max %7.3f ms, last %7.3f ms\n",
        period_ms, r.fired.size(), mean_period, sorted[sorted.size() / 2],
        sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)], sorted.back(), late.back());
}

}  // namespace

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    maxhost::Host &host = maxhost::Host::instance();
    host.set_time_mode(maxhost::TimeMode::real_time);
    for (double period : {1000.0 / 44.0, 10.0, 1.0, 100.0}) measure(period, seconds);
    host.reset();
    return 0;
}
