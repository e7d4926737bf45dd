#include "demo_commands.h"

#include "artnet/engine/art_net_core.h"
#include "art_net_monitor.h"
#include "monitor_view.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace zeldemo {

using namespace maxhost;
using namespace maxhost::cli;

namespace {

using Clock = std::chrono::steady_clock;

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

bool parseNumber(const Atoms &a, std::size_t i, double *out) {
    if (i >= a.size()) return false;
    if (a[i].a_type == A_LONG) {
        *out = static_cast<double>(a[i].a_w.w_long);
        return true;
    }
    if (a[i].a_type == A_FLOAT) {
        *out = a[i].a_w.w_float;
        return true;
    }
    return false;
}

// What one box put out: every outlet send, and for an Art-Net box the universes
// each output carried, by Port-Address.
struct BoxRecord {
    std::string className;
    std::uint64_t sends = 0;
    std::uint64_t bangs = 0;
};

}  // namespace

struct DemoCommands::Impl {
    ScriptRunner &runner;
    Host &host;
    DemoOptions options;

    std::shared_ptr<zelartnet::ArtNetCore> core;  // keeps the engine up between boxes
    std::shared_ptr<zelmonitor::ArtNetMonitor> monitor;
    Clock::time_point monitorStart;

    std::mutex recordMutex;
    std::map<std::string, BoxRecord> boxes;  // by box name, in name order
    // Datagrams handed over, by Port-Address, since the monitor started: the
    // monitor cannot have seen the ones before. (An output made at the very
    // moment the monitor starts may still be counted on one side only.)
    std::map<std::uint16_t, std::uint64_t> sent;
    bool monitoring = false;
    std::uint64_t consoleErrors = 0;

    // The view thread redraws the monitor until the summary stops it.
    std::thread viewThread;
    std::mutex viewMutex;
    std::condition_variable viewWake;
    bool viewStop = false;
    std::ostringstream viewText;
    std::unique_ptr<zelmonitor::MonitorView> view;
    std::uint64_t linesSeen = 0;

    // The controller's bangs, dozens a second, are counted instead of printed, by
    // "<box>.<outlet>", and reported as one line each before the summary.
    std::map<std::string, std::uint64_t> unprintedBangs;

    Impl(ScriptRunner &r, Host &h, DemoOptions o) : runner(r), host(h), options(o) {}

    ~Impl() {
        stopView();
        reportBangs();
    }

    // On the sending thread: whether the runner prints this outlet send.
    bool printed(const OutletEvent &e) {
        if (e.selector != "bang" || e.object == nullptr ||
            std::string(object_classname(e.object)->s_name) != "zel.artnet.controller")
            return true;
        std::lock_guard<std::mutex> lock(recordMutex);
        ++unprintedBangs[e.box + "." + std::to_string(e.outlet)];
        return false;
    }

    void reportBangs() {
        std::map<std::string, std::uint64_t> counts;
        {
            std::lock_guard<std::mutex> lock(recordMutex);
            counts.swap(unprintedBangs);
        }
        for (const auto &[outlet, n] : counts) runner.emit(outlet + ": " + std::to_string(n) + " bangs");
    }

    // On the sending thread, for every outlet send of every box.
    void onOutlet(const OutletEvent &e) {
        std::uint16_t first = 0;
        std::int64_t universes = 0;
        std::string cls;
        if (e.object != nullptr) {
            cls = object_classname(e.object)->s_name;
            // A box that sends Art-Net reports where its universes go; read at the bang,
            // they are the ones this output carried.
            if (e.selector == "bang" && cls == "zel.artnet.controller") {
                const t_atom_long channels = object_attr_getlong(e.object, gensym("num_channels"));
                universes = (channels + 511) / 512;
                first = static_cast<std::uint16_t>(object_attr_getlong(e.object, gensym("net")) * 256 +
                                                   object_attr_getlong(e.object, gensym("subnet")) * 16 +
                                                   object_attr_getlong(e.object, gensym("universe")));
            }
        }
        std::lock_guard<std::mutex> lock(recordMutex);
        BoxRecord &rec = boxes[e.box];
        if (rec.className.empty()) rec.className = cls;
        ++rec.sends;
        if (e.selector == "bang") ++rec.bangs;
        if (!monitoring) universes = 0;
        for (std::int64_t k = 0; k < universes && first + k < 32768; ++k) {
            ++sent[static_cast<std::uint16_t>(first + k)];
        }
    }

    void onConsole(const ConsoleLine &l) {
        if (l.kind == ConsoleLine::Kind::error) {
            std::lock_guard<std::mutex> lock(recordMutex);
            ++consoleErrors;
        }
    }

    double elapsed() const { return std::chrono::duration<double>(Clock::now() - monitorStart).count(); }

    void drawOnce() {
        if (!monitor) return;
        // Lines printed since the last draw sit below the table: start a new one under them.
        const std::uint64_t lines = runner.lines_emitted();
        if (lines != linesSeen) view->finish();
        viewText.str("");
        view->draw(monitor->snapshot(), elapsed());
        runner.write_raw(viewText.str());
        linesSeen = runner.lines_emitted();
    }

    void startView() {
        zelmonitor::ViewStyle style;
        style.live = options.live;
        style.unicodeBars = options.unicodeBars;
        style.barChannels = 16;
        view = std::make_unique<zelmonitor::MonitorView>(viewText, style);
        linesSeen = runner.lines_emitted();
        viewStop = false;
        const auto period = std::chrono::milliseconds(options.live ? 100 : 1000);
        viewThread = std::thread([this, period] {
            std::unique_lock<std::mutex> lock(viewMutex);
            while (!viewWake.wait_for(lock, period, [this] { return viewStop; })) {
                drawOnce();
            }
        });
    }

    void stopView() {
        {
            std::lock_guard<std::mutex> lock(viewMutex);
            if (!viewThread.joinable()) return;
            viewStop = true;
        }
        viewWake.notify_all();
        viewThread.join();
        std::lock_guard<std::mutex> lock(viewMutex);
        drawOnce();  // the final state, once
        if (view) view->finish();
    }

    std::string monitorCommand(const std::string &rest) {
        const Atoms a = parse_atoms(rest);
        double first = 0, count = 0;
        if (a.size() != 2 || !parseNumber(a, 0, &first) || !parseNumber(a, 1, &count) || first < 0 ||
            count < 1 || first + count > 32768)
            return "usage: monitor <first port-address 0..32767> <universes>";
        if (monitor) return "the monitor runs already";
        try {
            core = zelartnet::ArtNetCore::instance();
        } catch (const std::exception &ex) {
            return std::string("cannot start the Art-Net engine: ") + ex.what();
        }
        monitor = std::make_shared<zelmonitor::ArtNetMonitor>(static_cast<std::uint16_t>(first),
                                                              static_cast<int>(count));
        core->addInputListener(monitor);
        {
            std::lock_guard<std::mutex> lock(recordMutex);
            monitoring = true;
        }
        monitorStart = Clock::now();
        runner.emit("monitor: watching Port-Addresses " + std::to_string(static_cast<int>(first)) + " to " +
                    std::to_string(static_cast<int>(first + count - 1)) +
                    " as they come back to the engine's socket (UDP 6454)");
        startView();
        return "";
    }

    std::string chaseCommand(const std::string &rest) {
        const Atoms a = parse_atoms(rest);
        double ms = 0, step = 40;
        if (a.empty() || a[0].a_type != A_SYM || !parseNumber(a, 1, &ms) || ms < 0 ||
            (a.size() > 2 && (!parseNumber(a, 2, &step) || step <= 0)) || a.size() > 3)
            return "usage: chase <name> <ms> [<step ms>]";
        Box *box = runner.box(a[0].a_w.w_sym->s_name);
        if (!box) return std::string("no box named ") + a[0].a_w.w_sym->s_name;
        const Atoms size = box->get_attr("num_channels");
        if (size.size() != 1 || size[0].a_type != A_LONG) return box->name() + " has no num_channels";
        const std::size_t channels = static_cast<std::size_t>(size[0].a_w.w_long);
        const std::size_t universes = (channels + 511) / 512;

        // A head runs over the first 16 channels of every universe with a fading tail;
        // each universe runs a quarter turn behind the one before.
        Atoms values(channels);
        const int steps = static_cast<int>(ms / step);
        for (int i = 0; i < steps; ++i) {
            for (std::size_t c = 0; c < channels; ++c) values[c] = make_atom(t_atom_long{0});
            for (std::size_t u = 0; u < universes; ++u) {
                const int head = static_cast<int>((static_cast<std::size_t>(i) + u * 4) % 16);
                for (int tail = 0; tail < 4; ++tail) {
                    const std::size_t c = u * 512 + static_cast<std::size_t>((head - tail + 16) % 16);
                    if (c < channels) values[c] = make_atom(static_cast<t_atom_long>(255 - 60 * tail));
                }
            }
            host.run_on_scheduler([&] { box->send_list(values); });
            host.wait(step);
        }
        return "";
    }

    std::string summaryCommand() {
        if (!monitor) return "summary needs a running monitor";
        // The last outputs may still be on their way: wait until every datagram that
        // was sent arrived, or until nothing has arrived for a while.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        std::uint64_t lastTotal = monitor->totalDatagrams();
        auto lastChange = Clock::now();
        for (;;) {
            std::uint64_t expected = 0;
            {
                std::lock_guard<std::mutex> lock(recordMutex);
                for (const auto &[pa, n] : sent) {
                    if (pa >= monitor->firstPortAddress() &&
                        pa < monitor->firstPortAddress() + monitor->universeCount())
                        expected += n;
                }
            }
            const std::uint64_t total = monitor->totalDatagrams();
            if (total >= expected) break;
            if (total != lastTotal) {
                lastTotal = total;
                lastChange = Clock::now();
            }
            if (Clock::now() > deadline || Clock::now() - lastChange > std::chrono::milliseconds(1500)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        stopView();
        reportBangs();

        std::vector<std::string> lines;
        std::string problem;
        std::lock_guard<std::mutex> lock(recordMutex);
        for (const auto &[name, rec] : boxes) {
            if (rec.className == "zel.artnet.controller") {
                lines.push_back("summary: box " + name + " (" + rec.className +
                                "): " + std::to_string(rec.bangs) + " outputs");
            } else {
                lines.push_back("summary: box " + name + " (" +
                                (rec.className.empty() ? "?" : rec.className) +
                                "): " + std::to_string(rec.sends) + " messages out");
            }
        }
        for (const zelmonitor::UniverseStats &u : monitor->snapshot()) {
            const auto it = sent.find(u.portAddress);
            const std::uint64_t s = it == sent.end() ? 0 : it->second;
            lines.push_back("summary: port-address " + std::to_string(u.portAddress) + " (" +
                            zelmonitor::MonitorView::portAddressText(u.portAddress) + "): sent " +
                            std::to_string(s) + " datagrams " + std::to_string(u.datagrams) + " rate " +
                            fixed(u.meanRate, 1) + "/s sequence-breaks " + std::to_string(u.sequenceBreaks));
            if (s != u.datagrams && problem.empty()) {
                problem = "port-address " + std::to_string(u.portAddress) + ": " + std::to_string(s) +
                          " datagrams sent, " + std::to_string(u.datagrams) + " received";
            }
        }
        lines.push_back("summary: console errors " + std::to_string(consoleErrors));
        lines.push_back(problem.empty() ? "summary: every universe received what was sent"
                                        : "summary: MISMATCH " + problem);
        for (const std::string &l : lines) runner.emit(l);
        return problem.empty() ? "" : "what the monitor received differs from what was sent";
    }
};

DemoCommands::DemoCommands(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DemoCommands::~DemoCommands() = default;

std::unique_ptr<DemoCommands> addDemoCommands(ScriptRunner &runner, Host &host, DemoOptions options) {
    auto impl = std::make_unique<DemoCommands::Impl>(runner, host, options);
    DemoCommands::Impl *d = impl.get();
    runner.add_outlet_tap([d](const OutletEvent &e) { d->onOutlet(e); });
    runner.set_outlet_filter([d](const OutletEvent &e) { return d->printed(e); });
    runner.add_console_tap([d](const ConsoleLine &l) { d->onConsole(l); });
    runner.add_command("monitor", [d](const std::string &rest) { return d->monitorCommand(rest); });
    runner.add_command("chase", [d](const std::string &rest) { return d->chaseCommand(rest); });
    runner.add_command("summary", [d](const std::string &) { return d->summaryCommand(); });
    return std::make_unique<DemoCommands>(std::move(impl));
}

}  // namespace zeldemo
