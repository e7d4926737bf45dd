// Shared pieces of the zel.artnet.controller tests: loading the built external
// into the stand-in host, a UDP socket that captures what a box puts on the
// wire, and fixtures that reset the host around every test.
#pragma once

#include <maxhost/host.h>
#include <maxhost/testing.h>

#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/parse_packet.h"
#include "artnet/testing/engine_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace controller_test {

using maxhost::Atoms;
using maxhost::atoms;
using maxhost::Box;
using maxhost::Host;

inline Host &host() {
    return Host::instance();
}

struct LoadedExternal {
    maxhost::LoadResult result;
    std::vector<maxhost::ConsoleLine> console;  // what loading posted
};

// Loads the external built next to this test (its path comes from the build),
// once per process.
inline const LoadedExternal &loadedExternal() {
    static const LoadedExternal loaded = [] {
        host().clear_console();
        LoadedExternal l;
        l.result = host().load(ZEL_CONTROLLER_EXTERNAL);
        l.console = host().console();
        return l;
    }();
    return loaded;
}

inline const maxhost::LoadResult &loadExternal() {
    return loadedExternal().result;
}

inline std::size_t bangCount(const Box &box) {
    std::size_t n = 0;
    for (const maxhost::OutletEvent &e : box.events()) {
        if (e.outlet == 0 && e.selector == "bang") ++n;
    }
    return n;
}

inline t_atom_long attrLong(const Box &box, const std::string &name) {
    const Atoms a = box.get_attr(name);
    if (a.size() != 1) throw std::runtime_error(name + ": getter gave no single atom");
    return atom_getlong(&a[0]);
}

inline double attrFloat(const Box &box, const std::string &name) {
    const Atoms a = box.get_attr(name);
    if (a.size() != 1) throw std::runtime_error(name + ": getter gave no single atom");
    return atom_getfloat(&a[0]);
}

inline std::string attrText(const Box &box, const std::string &name) {
    return maxhost::atoms_text(box.get_attr(name));
}

// Lines of one kind on the console, as the external wrote them.
inline std::vector<std::string> consoleTexts(maxhost::ConsoleLine::Kind kind) {
    std::vector<std::string> out;
    for (const maxhost::ConsoleLine &line : host().console()) {
        if (line.kind != kind) continue;
        // Posted on the box, so that Max's console names the class.
        EXPECT_EQ(line.object_class, "zel.artnet.controller") << line.text;
        out.push_back(line.text);
    }
    return out;
}
inline std::vector<std::string> errorTexts() {
    return consoleTexts(maxhost::ConsoleLine::Kind::error);
}
inline std::vector<std::string> warningTexts() {
    return consoleTexts(maxhost::ConsoleLine::Kind::warning);
}

// One decoded ArtDmx as it arrived.
struct Frame {
    std::uint8_t sequence = 0;
    std::uint8_t physical = 0;
    std::uint16_t portAddress = 0;
    std::size_t length = 0;
    std::size_t datagramSize = 0;
    std::vector<std::uint8_t> data;  // `length` bytes
};

// What a box sends to <address>:6454, received by the engine tests' capture
// socket (it shares the port with the engine's own socket; bound to one
// loopback address it is the more specific match, so the kernel hands it every
// datagram sent there) and decoded by the wire layer.
class UdpCapture {
public:
    explicit UdpCapture(const char *address = "127.0.0.2") : capture_(address) {}

    // Waits up to `timeoutMs` for the next `count` datagrams; returns what came.
    // Sends leave through the engine's I/O thread, after the handler returned.
    std::vector<Frame> take(std::size_t count, int timeoutMs = 5000) {
        const std::vector<zelartnet::testkit::Bytes> all =
            capture_.waitFor(consumed_ + count, std::chrono::milliseconds(timeoutMs));
        return consume(all, consumed_ + count);
    }

    // The Sequence of the newest frame that arrived for any of `count`
    // Port-Addresses from `first`, 0 if none did: a new box sending there
    // continues from it.
    std::uint8_t lastSequence(std::uint32_t first, std::size_t count) {
        const std::vector<zelartnet::testkit::Bytes> all = capture_.waitFor(0, std::chrono::milliseconds(0));
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            const Frame f = decode(*it);
            if (f.length > 0 && f.portAddress >= first && f.portAddress < first + count) return f.sequence;
        }
        return 0;
    }

    // Waits until every frame of `fence` has arrived (the same Port-Address
    // and data), then takes everything up to the last of them. Each universe
    // reaches the wire in the order of its outputs, and a newer frame that
    // replaces a waiting one takes its place in the queue, so once the fence
    // output's frame of a Port-Address has arrived no older frame of it can
    // follow: the next frames captured are those of the next output. A frame
    // of the fence that never comes ends the wait after `timeoutMs` with what
    // arrived, which no check of the fence passes. The failsafe is generous:
    // what is queued ahead of the fence may take a held-up engine seconds.
    std::vector<Frame> takeThrough(const std::vector<Frame> &fence, int timeoutMs = 60000) {
        std::vector<bool> seen(fence.size(), false);
        std::size_t missing = fence.size();
        std::size_t scanned = consumed_;
        std::size_t end = consumed_;
        const std::vector<zelartnet::testkit::Bytes> all = capture_.waitUntil(
            [&](const std::vector<zelartnet::testkit::Bytes> &datagrams) {
                for (; scanned < datagrams.size() && missing > 0; ++scanned) {
                    const Frame frame = decode(datagrams[scanned]);
                    for (std::size_t i = 0; i < fence.size(); ++i) {
                        if (seen[i] || frame.portAddress != fence[i].portAddress ||
                            frame.data != fence[i].data) {
                            continue;
                        }
                        seen[i] = true;
                        --missing;
                        end = scanned + 1;
                    }
                }
                return missing == 0;
            },
            std::chrono::milliseconds(timeoutMs));
        return consume(all, missing == 0 ? end : all.size());
    }

private:
    std::vector<Frame> consume(const std::vector<zelartnet::testkit::Bytes> &all, std::size_t upTo) {
        std::vector<Frame> frames;
        upTo = std::min(upTo, all.size());
        for (; consumed_ < upTo; ++consumed_) frames.push_back(decode(all[consumed_]));
        return frames;
    }

    static Frame decode(const zelartnet::testkit::Bytes &datagram) {
        Frame frame;
        frame.datagramSize = datagram.size();
        std::unique_ptr<zelartnet::Packet> packet;
        if (zelartnet::parsePacket(datagram.data(), datagram.size(), packet) != zelartnet::Ok) {
            return frame;  // length 0 and no data: fails any content check
        }
        auto *dmx = dynamic_cast<zelartnet::PacketArtOutput *>(packet.get());
        if (!dmx) return frame;
        frame.sequence = dmx->sequence;
        frame.physical = dmx->physical;
        frame.portAddress = dmx->portAddress();
        frame.length = dmx->length();
        frame.data.assign(dmx->data.begin(), dmx->data.begin() + static_cast<long>(frame.length));
        return frame;
    }

    zelartnet::testkit::Capture capture_;
    std::size_t consumed_ = 0;
};

inline std::uint8_t nextSequence(std::uint8_t s) {
    return s == 255 ? 1 : static_cast<std::uint8_t>(s + 1);
}

// The Sequence `steps` outputs after `s`, wrapping from 255 to 1.
inline std::uint8_t sequenceAfter(std::uint8_t s, std::size_t steps) {
    return static_cast<std::uint8_t>((s - 1 + steps) % 255 + 1);
}

// Follows one box's outputs on the wire. Every output bangs once and puts one
// frame per universe on the wire, all with the next sequence value, so an
// output that should not have happened shows up both as an extra bang and as a
// skipped sequence value. A last Sequence of 0 is unknown: the first output
// may carry any value (a box's first output to a destination the process has
// not sent to goes on from its own outputs elsewhere, its creation frame).
class Probe {
public:
    Probe(Box &box, UdpCapture &capture, std::uint8_t lastSequence, std::size_t universes = 1)
        : box_(box),
          capture_(capture),
          lastSequence_(lastSequence),
          universes_(universes),
          bangs_(bangCount(box)) {}

    void setUniverses(std::size_t universes) { universes_ = universes; }
    std::uint8_t lastSequence() const { return lastSequence_; }

    // Exactly one output since the last check: its frames.
    std::vector<Frame> expectOutput() {
        EXPECT_EQ(bangCount(box_), bangs_ + 1) << "bangs since the last check";
        bangs_ = bangCount(box_);
        return takeOutput();
    }

    // No output since the last check. A "bang" sent now must be the very next
    // output; its frames show what the box holds.
    std::vector<Frame> expectNoOutput() {
        EXPECT_EQ(bangCount(box_), bangs_) << "bangs since the last check";
        box_.send_bang();
        bangs_ = bangCount(box_);
        return takeOutput();
    }

private:
    std::vector<Frame> takeOutput() {
        std::vector<Frame> frames = capture_.take(universes_);
        EXPECT_EQ(frames.size(), universes_) << "frames of one output";
        const std::uint8_t expected = lastSequence_ != 0 ? nextSequence(lastSequence_)
                                      : frames.empty()   ? 0
                                                         : frames[0].sequence;
        for (const Frame &f : frames) {
            EXPECT_EQ(f.sequence, expected) << "sequence";
            EXPECT_NE(f.sequence, 0) << "sequence";
        }
        if (!frames.empty()) lastSequence_ = frames.back().sequence;
        return frames;
    }

    Box &box_;
    UdpCapture &capture_;
    std::uint8_t lastSequence_;
    std::size_t universes_;
    std::size_t bangs_;
};

// Every test starts from a host with the externals loaded, no boxes, an empty
// console and virtual time at 0.
class HostTest : public maxhost::testing::ExternalsTest {
protected:
    maxhost::LoadResult load() override { return loadExternal(); }
};

// Boxes whose outputs go to 127.0.0.2, where the capture socket listens. The
// creation-time frame goes to 127.0.0.1 (the default destination), before the
// box arguments apply, and so never reaches the capture.
class WireTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        capture = std::make_unique<UdpCapture>("127.0.0.2");
    }
    void TearDown() override {
        HostTest::TearDown();
        capture.reset();
    }

    Box &createCaptured(const std::string &arguments = "") {
        return create("zel.artnet.controller @unicast_ip 127.0.0.2 " + arguments);
    }

    // A box in `mode` whose outputs reach the capture, with a probe that has
    // already seen what the mode setter of its arguments sent. The creation
    // frame went to 127.0.0.1. The first output to the capture continues from
    // the frames an earlier box of the test sent to the same Port-Addresses.
    std::pair<Box *, Probe> createProbed(t_atom_long mode, const std::string &arguments = "",
                                         std::size_t universes = 1) {
        Box &box = createCaptured(arguments + " @mode " + std::to_string(mode));
        const auto first = static_cast<std::uint32_t>(
            attrLong(box, "net") * 256 + attrLong(box, "subnet") * 16 + attrLong(box, "universe"));
        std::uint8_t last = capture->lastSequence(first, universes);
        if (mode == 3 || mode == 4) {
            const std::vector<Frame> frames = capture->take(universes);
            EXPECT_EQ(frames.size(), universes) << "frames of the mode setter's output";
            if (!frames.empty()) last = frames.back().sequence;
        }
        return {&box, Probe(box, *capture, last, universes)};
    }

    std::unique_ptr<UdpCapture> capture;
};

}  // namespace controller_test
