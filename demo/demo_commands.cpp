#include "demo_commands.h"

#include "artnet/engine/art_net_core.h"
#include "artnet/wire/port_address.h"
#include "art_net_monitor.h"
#include "lighting_tool_poll.h"
#include "outlet_digest.h"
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

// What one box put out, as the summary reports it.
struct BoxRecord {
    std::string className;
    std::uint64_t sends = 0;
    std::uint64_t bangs = 0;
    std::uint64_t lists = 0;
    // zel.artnet.in: the Port-Address its middle outlet announced last, and per
    // Port-Address the frames that followed it and the latest of them.
    std::int64_t announced = -1;
    std::map<std::uint16_t, std::uint64_t> frames;
    std::map<std::uint16_t, std::vector<std::uint8_t>> lastFrame;
    // zel.artnet.nodes: the "node" lines of its listings and the last "done" count.
    std::vector<std::string> nodes;
    std::int64_t done = -1;
};

std::string className(const OutletEvent &e) {
    return e.object == nullptr ? std::string() : std::string(object_classname(e.object)->s_name);
}

std::int64_t number(const t_atom &a) {
    if (a.a_type == A_LONG) return a.a_w.w_long;
    if (a.a_type == A_FLOAT) return static_cast<std::int64_t>(a.a_w.w_float);
    return -1;
}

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
    // "cells <from> <to>": the qz.set-matrix box whose cell lists set channels of a controller.
    std::string cellsFrom, cellsTo;

    // The view thread redraws the live monitor until the summary stops it; in
    // plain output the summary says it all, so there is no view.
    std::thread viewThread;
    std::mutex viewMutex;
    std::condition_variable viewWake;
    bool viewStop = false;
    std::ostringstream viewText;
    std::unique_ptr<zelmonitor::MonitorView> view;
    std::uint64_t linesSeen = 0;

    OutletDigest digest;

    Impl(ScriptRunner &r, Host &h, DemoOptions o) : runner(r), host(h), options(o) {}

    ~Impl() {
        stopView();
        flushDigest();
    }

    // On the sending thread: prints the send as the digest has it; the runner prints nothing itself.
    bool printed(const OutletEvent &e) {
        const std::string line = digest.take(
            (e.box.empty() ? std::string("?") : e.box) + "." + std::to_string(e.outlet), e.selector, e.args);
        if (!line.empty()) runner.emit(line);
        return false;
    }

    void flushDigest() {
        for (const std::string &line : digest.flush()) runner.emit(line);
    }

    // On the sending thread, for every outlet send of every box.
    void onOutlet(const OutletEvent &e) {
        zelartnet::PortWindow output;
        const std::string cls = className(e);
        // A box that sends Art-Net reports where its universes go; read at the bang,
        // they are the ones this output carried.
        if (e.selector == "bang" && cls == "zel.artnet.controller") {
            output = zelartnet::PortWindow::fromParts(
                object_attr_getlong(e.object, gensym("net")), object_attr_getlong(e.object, gensym("subnet")),
                object_attr_getlong(e.object, gensym("universe")),
                zelartnet::PortWindow::universesFor(object_attr_getlong(e.object, gensym("num_channels"))));
        }
        Box *cellsTarget = nullptr;
        t_atom_long cellChannel = 0;
        {
            std::lock_guard<std::mutex> lock(recordMutex);
            BoxRecord &rec = boxes[e.box];
            if (rec.className.empty()) rec.className = cls;
            ++rec.sends;
            if (e.selector == "bang") ++rec.bangs;
            if (e.selector == "list") ++rec.lists;
            if (cls == "zel.artnet.in") recordFrame(rec, e);
            if (cls == "zel.artnet.nodes") {
                if (e.selector == "node") rec.nodes.push_back(atoms_text(e.args));
                if (e.selector == "done" && !e.args.empty()) rec.done = number(e.args[0]);
            }
            if (monitoring) {
                for (std::uint64_t k = 0; k < output.addressable(); ++k) ++sent[output.at(k).value()];
            }
            // A cell "column row 1" of the 8 x 16 matrix lights channel (row - 1) x 16 + column.
            if (e.box == cellsFrom && e.selector == "list" && e.args.size() >= 2) {
                cellsTarget = runner.box(cellsTo);
                cellChannel = static_cast<t_atom_long>((number(e.args[1]) - 1) * 16 + number(e.args[0]));
            }
        }
        if (cellsTarget != nullptr) cellsTarget->send("channel", atoms(cellChannel, 255));
    }

    static void recordFrame(BoxRecord &rec, const OutletEvent &e) {
        if (e.outlet == 1 && e.selector == "int" && !e.args.empty()) rec.announced = number(e.args[0]);
        if (e.outlet != 0 || e.selector != "list" || rec.announced < 0) return;
        const auto pa = static_cast<std::uint16_t>(rec.announced);
        ++rec.frames[pa];
        std::vector<std::uint8_t> &frame = rec.lastFrame[pa];
        frame.clear();
        for (const t_atom &a : e.args) frame.push_back(static_cast<std::uint8_t>(number(a)));
    }

    void onConsole(const ConsoleLine &l) {
        if (l.kind == ConsoleLine::Kind::error) {
            std::lock_guard<std::mutex> lock(recordMutex);
            ++consoleErrors;
        }
    }

    double elapsed() const { return std::chrono::duration<double>(Clock::now() - monitorStart).count(); }

    void drawOnce() {
        if (!monitor || !view) return;
        // Lines printed since the last draw sit below the table: start a new one under them.
        const std::uint64_t lines = runner.lines_emitted();
        if (lines != linesSeen) view->finish();
        viewText.str("");
        view->draw(monitor->snapshot(), elapsed());
        runner.write_raw(viewText.str());
        linesSeen = runner.lines_emitted();
    }

    void startView() {
        if (!options.live) return;
        zelmonitor::ViewStyle style;
        style.live = true;
        style.unicodeBars = options.unicodeBars;
        style.barChannels = 16;
        view = std::make_unique<zelmonitor::MonitorView>(viewText, style);
        linesSeen = runner.lines_emitted();
        viewStop = false;
        viewThread = std::thread([this] {
            std::unique_lock<std::mutex> lock(viewMutex);
            while (!viewWake.wait_for(lock, std::chrono::milliseconds(100), [this] { return viewStop; })) {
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
            count < 1 || first + count > zelartnet::PortAddress::count)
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

    std::string cellsCommand(const std::string &rest) {
        const Atoms a = parse_atoms(rest);
        if (a.size() != 2 || a[0].a_type != A_SYM || a[1].a_type != A_SYM) return "usage: cells <from> <to>";
        if (!runner.box(a[0].a_w.w_sym->s_name) || !runner.box(a[1].a_w.w_sym->s_name)) return "no such box";
        std::lock_guard<std::mutex> lock(recordMutex);
        cellsFrom = a[0].a_w.w_sym->s_name;
        cellsTo = a[1].a_w.w_sym->s_name;
        return "";
    }

    // The monitor has every datagram that was sent, or nothing more is coming.
    void waitForTheWire() {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        std::uint64_t lastTotal = monitor->totalDatagrams();
        auto lastChange = Clock::now();
        for (;;) {
            std::uint64_t expected = 0;
            {
                std::lock_guard<std::mutex> lock(recordMutex);
                for (const auto &[pa, n] : sent) {
                    if (monitor->window().contains(*zelartnet::PortAddress::fromValue(pa))) expected += n;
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
    }

    // Whether every zel.artnet.in box's latest frame of each universe equals the
    // latest that came back over the wire. Called with recordMutex held.
    bool inBoxesCaughtUp(const std::vector<zelmonitor::UniverseStats> &wire) const {
        for (const auto &[name, rec] : boxes) {
            if (rec.className != "zel.artnet.in") continue;
            for (const zelmonitor::UniverseStats &u : wire) {
                const auto it = rec.lastFrame.find(u.portAddress);
                if (it == rec.lastFrame.end() || u.datagrams == 0) continue;
                if (!std::equal(it->second.begin(), it->second.end(), u.lastData.begin(),
                                u.lastData.begin() + static_cast<std::ptrdiff_t>(u.lastLength)) ||
                    it->second.size() != u.lastLength)
                    return false;
            }
        }
        return true;
    }

    // Whether a zel.artnet.in box (still there) listens to the Port-Address.
    bool inWindow(const std::string &name, zelartnet::PortAddress portAddress) const {
        Box *box = runner.box(name);
        if (box == nullptr) return false;
        const auto value = [box](const char *attr) {
            const Atoms a = box->get_attr(attr);
            return a.empty() ? std::int64_t{-1} : number(a[0]);
        };
        const std::int64_t universes = value("num_universes");
        return universes > 0 &&
               zelartnet::PortWindow::fromParts(value("net"), value("subnet"), value("universe"),
                                                static_cast<std::uint64_t>(universes))
                   .contains(portAddress);
    }

    std::string summaryCommand() {
        if (!monitor) return "summary needs a running monitor";
        // The last outputs may still be on their way to the monitor, and from the
        // engine's thread to the in boxes, which put them out on the main thread.
        waitForTheWire();
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> lock(recordMutex);
                if (inBoxesCaughtUp(monitor->snapshot())) break;
            }
            host.wait(20);
        }
        stopView();
        flushDigest();

        const std::vector<zelmonitor::UniverseStats> wire = monitor->snapshot();
        std::vector<std::string> lines;
        std::string problem;
        const auto fail = [&problem](const std::string &what) {
            if (problem.empty()) problem = what;
        };
        std::lock_guard<std::mutex> lock(recordMutex);
        for (const auto &[name, rec] : boxes) {
            std::string line =
                "summary: " + (rec.className.empty() ? std::string("?") : rec.className) + " " + name + ": ";
            if (rec.className == "zel.artnet.controller") {
                line += std::to_string(rec.bangs) + " outputs";
            } else if (rec.className == "qz.set-matrix") {
                line += std::to_string(rec.lists) + " cell lists out";
                if (name == cellsFrom) line += ", each lit one channel of " + cellsTo;
            } else if (rec.className == "zel.artnet.in") {
                std::uint64_t frames = 0;
                for (const auto &[pa, n] : rec.frames) frames += n;
                line +=
                    std::to_string(frames) + " frames of " + std::to_string(rec.frames.size()) + " universes";
            } else if (rec.className == "zel.artnet.nodes") {
                const std::int64_t listed = rec.done < 0 ? 0 : rec.done;
                line += "listed " + std::to_string(listed) + (listed == 1 ? " node" : " nodes");
                for (const std::string &node : rec.nodes) line += ": " + node;
                if (rec.done < 1) fail(name + " listed no node");
            } else {
                line += std::to_string(rec.sends) + " messages out";
            }
            lines.push_back(line);
        }
        for (const zelmonitor::UniverseStats &u : wire) {
            const auto it = sent.find(u.portAddress);
            const std::uint64_t s = it == sent.end() ? 0 : it->second;
            std::string line = "summary: Port-Address " + std::to_string(u.portAddress) + " (" +
                               zelmonitor::MonitorView::portAddressText(u.address()) + "): sent " +
                               std::to_string(s) + ", on the wire " + std::to_string(u.datagrams) + " (" +
                               fixed(u.meanRate, 1) + "/s, " + std::to_string(u.sequenceBreaks) +
                               " sequence breaks)";
            if (s != u.datagrams) {
                fail("Port-Address " + std::to_string(u.portAddress) + ": " + std::to_string(s) +
                     " datagrams sent, " + std::to_string(u.datagrams) + " received");
            }
            for (const auto &[name, rec] : boxes) {
                if (rec.className != "zel.artnet.in" || !inWindow(name, u.address())) continue;
                const auto frames = rec.frames.find(u.portAddress);
                if (frames == rec.frames.end()) {
                    if (u.datagrams > 0)
                        fail(name + " got nothing of Port-Address " + std::to_string(u.portAddress));
                    continue;
                }
                line += "; " + name + " " + std::to_string(frames->second) + " frames";
            }
            lines.push_back(line);
        }
        if (!inBoxesCaughtUp(wire))
            fail("the last frame an in box put out differs from the last on the wire");
        lines.push_back("summary: console errors " + std::to_string(consoleErrors));
        if (consoleErrors > 0) fail(std::to_string(consoleErrors) + " console errors");
        lines.push_back(problem.empty()
                            ? "summary: PASSED: every universe sent came back, the in boxes put out the last "
                              "frame of each, and every node browser listed a node"
                            : "summary: MISMATCH " + problem);
        for (const std::string &l : lines) runner.emit(l);
        return problem.empty() ? "" : "the demo's objects disagree: " + problem;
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
    runner.add_command("cells", [d](const std::string &rest) { return d->cellsCommand(rest); });
    runner.add_command("poll-from", [](const std::string &rest) { return pollAsLightingTool(rest); });
    // A section's header first says how many sends of the section before went unprinted.
    runner.add_command("print", [d](const std::string &rest) {
        d->flushDigest();
        d->runner.emit(rest);
        return std::string();
    });
    return std::make_unique<DemoCommands>(std::move(impl));
}

}  // namespace zeldemo
