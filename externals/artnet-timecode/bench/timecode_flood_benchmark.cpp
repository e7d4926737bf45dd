// zel.artnet.timecode under a flood of ArtTimeCode from spoofed senders, each
// from an address of its own, on the stand-in host in real time, with the main
// thread running the host's queue as Max's event loop does (it sleeps until
// main-thread work arrives).
//
// One box listens on the master stream. A thread of this program plays a real
// timecode source, 127.0.0.5 at 30 frames a second, for the whole run; another
// sends the flood, each datagram from its own loopback address (127.1.0.0 on,
// through IP_PKTINFO), at a steady rate. Every source line names a symbol, and
// Max keeps every symbol for the life of the process. Printed:
//  - the process's resident memory before the flood, its highest reading while
//    the run lasted (sampled every 50 ms) and at the end, and the symbols made
//    meanwhile;
//  - the frames the box put out, the source lines among them and the
//    source_overflow lines with the senders they count;
//  - of the real source's frames that went out, how many carried its source line.
//
// Sends only to 127.0.0.1 and binds UDP 6454: run it through scripts/in-netns.sh.
// Usage: artnet_timecode_flood_benchmark [senders, default 400000] [per second, default 50000]

#include <maxhost/host.h>

#include "artnet/testing/spoofed_senders.h"

#include <sys/socket.h>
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

using zelartnet::testkit::residentMegabytes;
using zelartnet::testkit::spoofedAddress;

double secondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// An ArtTimeCode, SMPTE on the master stream, as it travels.
std::vector<std::uint8_t> timecode(unsigned h, unsigned m, unsigned s, unsigned f) {
    std::vector<std::uint8_t> bytes{0x41, 0x72, 0x74, 0x2D, 0x4E, 0x65, 0x74,
                                    0x00, 0x00, 0x97, 0x00, 0x0E, 0x00, 0x00};
    for (unsigned field : {f, s, m, h, 3u}) bytes.push_back(static_cast<std::uint8_t>(field));
    return bytes;
}

constexpr std::uint32_t realSource = 0x7F000005;  // 127.0.0.5

// Sends `count` frames at `rate` per second from `source(i)`; frame i carries
// hours `hours` and counts on in the other fields.
class Sender {
public:
    template <typename Source>
    Sender(int count, double rate, unsigned hours, Source source) : count_(count), rate_(rate) {
        thread_ = std::thread([this, hours, source] { run(hours, source); });
    }
    void stop() { stop_ = true; }
    void join() { thread_.join(); }
    bool done() const { return done_.load(); }
    int refused() const { return refused_.load(); }
    Clock::time_point begin() const { return begin_; }
    Clock::time_point end() const { return end_; }

private:
    template <typename Source>
    void run(unsigned hours, Source source) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        begin_ = Clock::now();
        for (int i = 0; i < count_ && !stop_; ++i) {
            if (i % 100 == 0 || rate_ < 1000) {
                std::this_thread::sleep_until(begin_ + std::chrono::duration_cast<Clock::duration>(
                                                           std::chrono::duration<double>(i / rate_)));
            }
            const unsigned n = static_cast<unsigned>(i);
            const std::vector<std::uint8_t> bytes = timecode(hours, n / 1800 % 60, n / 30 % 60, n % 30);
            if (zelartnet::testkit::sendFrom(fd, source(i), bytes.data(), bytes.size()) < 0) ++refused_;
        }
        ::close(fd);
        end_ = Clock::now();
        done_ = true;
    }

    const int count_;
    const double rate_;
    std::atomic<bool> stop_{false}, done_{false};
    std::atomic<int> refused_{0};
    Clock::time_point begin_, end_;
    std::thread thread_;
};

}  // namespace

int main(int argc, char **argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 400000;
    const double rate = argc > 2 ? std::atof(argv[2]) : 50000;
    Host &host = Host::instance();
    host.set_time_mode(maxhost::TimeMode::real_time);
    const maxhost::LoadResult load = host.load(ZEL_TIMECODE_EXTERNAL);
    if (!load.ok) {
        std::fprintf(stderr, "cannot load %s: %s\n", ZEL_TIMECODE_EXTERNAL, load.error.c_str());
        return 2;
    }
    Box *box = host.create("zel.artnet.timecode", "timecode");
    if (!box) {
        std::fprintf(stderr, "cannot create the box\n");
        return 2;
    }

    // The main thread's counts of what the box put out.
    long long frames = 0, sourceLines = 0, overflowLines = 0, overflowSenders = 0;
    long long realFrames = 0, realAnnounced = 0;
    bool realSourceLine = false;
    host.set_outlet_observer([&](const maxhost::OutletEvent &e) {
        if (e.outlet == 2 && e.selector == "source") {
            ++sourceLines;
            realSourceLine = maxhost::atom_text(e.args.at(0)) == "127.0.0.5";
        } else if (e.outlet == 2 && e.selector == "source_overflow") {
            ++overflowLines;
            overflowSenders += atom_getlong(&e.args.at(0));
        } else if (e.outlet == 0) {
            ++frames;
            if (atom_getlong(&e.args.at(0)) == 1) {
                ++realFrames;
                if (realSourceLine) ++realAnnounced;
            }
            realSourceLine = false;
        }
    });

    Sender real(1 << 30, 30, 1, [](int) { return realSource; });
    const Clock::time_point begin = Clock::now();
    const Clock::time_point floodAt = begin + std::chrono::seconds(2);
    std::unique_ptr<Sender> flood;
    double rssBefore = 0, rssMost = 0;
    std::size_t symbolsBefore = 0;
    Clock::time_point nextSample = begin;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (!flood && now >= floodAt) {
            rssBefore = residentMegabytes();
            symbolsBefore = host.symbol_count();
            flood = std::make_unique<Sender>(count, rate, 0, spoofedAddress);
        }
        if (flood && flood->done() && now > flood->end() + std::chrono::seconds(3)) break;
        if (now >= nextSample) {
            rssMost = std::max(rssMost, residentMegabytes());
            nextSample += std::chrono::milliseconds(50);
        }
        host.run_deferred();
        // The host keeps every outlet call otherwise; Max keeps none.
        box->clear_events();
        host.wait_for_main_work(5);
    }
    real.stop();
    real.join();
    flood->join();
    host.set_outlet_observer({});
    const double rssAfter = residentMegabytes();
    const std::size_t symbolsMade = host.symbol_count() - symbolsBefore;

    std::printf(
        "flood: %d ArtTimeCode from as many spoofed senders at %.0f per second over %.2f s "
        "(%d refused by the kernel), beside a real source at 30 fps\n",
        count, rate, secondsBetween(flood->begin(), flood->end()), flood->refused());
    std::printf(
        "resident memory: %.1f MB before the flood, at most %.1f MB, %.1f MB at the end (growth %.1f MB); "
        "%zu symbols made\n",
        rssBefore, rssMost, rssAfter, std::max(rssMost, rssAfter) - rssBefore, symbolsMade);
    std::printf(
        "box: %lld frames put out, %lld source lines, %lld source_overflow lines counting %lld senders\n",
        frames, sourceLines, overflowLines, overflowSenders);
    std::printf("the real source: %lld of its frames put out, %lld with its source line\n", realFrames,
                realAnnounced);
    host.free_box(box);
    Host::quit();
    return 0;
}
