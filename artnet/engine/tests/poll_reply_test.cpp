// The content of the engine's ArtPollReply and the timing rules of its answers,
// without a socket: the replies as our own decoder reads them back, and the
// responder's delays and limits on a clock of the test's own.
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/parse_packet.h"
#include "artnet/wire/poll_reply.h"
#include "artnet/engine/poll_responder.h"
#include "artnet/testing/wire_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zelartnet::test {
namespace {

using namespace std::chrono_literals;

// Each reply written out and read back by parsePacket, as a receiver sees it.
std::vector<PacketArtPollReply> onTheWire(const NodeDescription& node) {
    std::vector<PacketArtPollReply> out;
    for (const PacketArtPollReply& reply : buildPollReplies(node)) {
        const Written w = writeOut(reply);
        EXPECT_EQ(w.bytes.size(), PacketArtPollReply::wireSize);
        std::unique_ptr<Packet> slot;
        EXPECT_EQ(parsePacket(w.bytes.data(), w.bytes.size(), slot), Ok);
        auto* decoded = dynamic_cast<PacketArtPollReply*>(slot.get());
        if (decoded) out.push_back(*decoded);
    }
    return out;
}

std::string text(const std::array<std::uint8_t, 18>& f) {
    return reinterpret_cast<const char*>(f.data());
}
std::string text(const std::array<std::uint8_t, 64>& f) {
    return reinterpret_cast<const char*>(f.data());
}

// (Port-Address, type) of every port of every reply, in order.
std::vector<std::pair<int, int>> ports(const std::vector<PacketArtPollReply>& replies) {
    std::vector<std::pair<int, int>> out;
    for (const PacketArtPollReply& r : replies) {
        for (int i = 0; i < r.numPortsLo; ++i) {
            const int top = r.netSwitch << 8 | r.subSwitch << 4;
            const bool input = r.portTypes[i] == portTypeInput;
            out.emplace_back(top | (input ? r.swIn[i] : r.swOut[i]), r.portTypes[i]);
        }
    }
    return out;
}

NodeDescription sample() {
    NodeDescription node;
    node.ipAddress = {2, 0, 0, 1};
    node.shortName = "zel.artnet";
    node.longName = "zel.artnet on stage-left";
    node.reportText = "1 sender, 1 receiver";
    node.replyCount = 41;
    return node;
}

TEST(PollReplyContent, EveryFieldOfAReplyWithInputsAndOutputs) {
    NodeDescription node = sample();
    node.inputPorts = {0x346, 0x345};
    node.outputPorts = {0x347};
    const std::vector<PacketArtPollReply> replies = onTheWire(node);
    ASSERT_EQ(replies.size(), 1u);
    const PacketArtPollReply& r = replies[0];
    EXPECT_EQ(r.opCode, OpPollReply);
    EXPECT_EQ(r.ipAddress, (std::array<std::uint8_t, 4>{2, 0, 0, 1}));
    EXPECT_EQ(r.port, 0x1936);
    EXPECT_EQ(r.netSwitch, 3);
    EXPECT_EQ(r.subSwitch, 4);
    EXPECT_EQ(r.style, 0x01);  // StController
    EXPECT_EQ(text(r.shortName), "zel.artnet");
    EXPECT_EQ(text(r.longName), "zel.artnet on stage-left");
    EXPECT_EQ(text(r.nodeReport), "#0001 [0041] 1 sender, 1 receiver");
    EXPECT_EQ(r.numPortsHi, 0);
    EXPECT_EQ(r.numPortsLo, 3);
    EXPECT_EQ(r.portTypes, (std::array<std::int32_t, 4>{0x40, 0x40, 0x80, 0}));
    EXPECT_EQ(r.swIn, (std::array<std::uint8_t, 4>{5, 6, 0, 0}));
    EXPECT_EQ(r.swOut, (std::array<std::uint8_t, 4>{0, 0, 7, 0}));
    EXPECT_EQ(r.bindIp, r.ipAddress);
    EXPECT_EQ(r.bindIndex, 1);
    EXPECT_EQ(r.status2 & 0x08, 0x08);  // 15-bit Port-Addresses
}

TEST(PollReplyContent, ManyPortsAndSeveralSubNetsGoIntoRepliesWithRisingBindIndex) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> inputs;
        std::vector<std::int32_t> outputs;
        std::size_t replies;
    };
    const Case cases[] = {
        {"no ports: one reply without ports", {}, {}, 1},
        {"four inputs fit one reply", {0, 1, 2, 3}, {}, 1},
        {"six inputs under one Sub-Net", {0, 1, 2, 3, 4, 5}, {}, 2},
        {"two Sub-Nets never share a reply", {14, 15, 16, 17}, {}, 2},
        {"a window across a Net", {510, 511, 512}, {}, 2},
        {"inputs and outputs together", {0, 1, 2}, {3, 4}, 2},
        {"duplicates and out-of-range addresses dropped", {7, 7, 32768, -1}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeDescription node = sample();
        node.inputPorts = c.inputs;
        node.outputPorts = c.outputs;
        const std::vector<PacketArtPollReply> replies = onTheWire(node);
        ASSERT_EQ(replies.size(), c.replies);
        std::vector<std::pair<int, int>> expected;
        std::vector<std::int32_t> in = c.inputs, out = c.outputs;
        in.erase(std::remove_if(in.begin(), in.end(), [](int a) { return a < 0 || a > 32767; }), in.end());
        std::sort(in.begin(), in.end());
        in.erase(std::unique(in.begin(), in.end()), in.end());
        for (int a : in) expected.emplace_back(a, 0x40);
        for (int a : out) expected.emplace_back(a, 0x80);
        std::vector<std::pair<int, int>> got = ports(replies);
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        for (std::size_t i = 0; i < replies.size(); ++i) {
            EXPECT_EQ(replies[i].bindIndex, i + 1);
            EXPECT_LE(replies[i].numPortsLo, 4);
            // The counter counts replies, so each of them has its own.
            EXPECT_EQ(text(replies[i].nodeReport).substr(0, 13),
                      nodeReport(reportPowerOk, 41 + static_cast<std::uint32_t>(i), "").substr(0, 13));
        }
    }
}

TEST(PollReplyContent, BindIndexStopsAt255AndLongTextsEndWithAZero) {
    NodeDescription node = sample();
    for (std::int32_t a = 0; a < 2000; ++a) node.inputPorts.push_back(a);
    node.longName = std::string(100, 'L');
    node.shortName = std::string(30, 'S');
    const std::vector<PacketArtPollReply> replies = buildPollReplies(node);
    ASSERT_EQ(replies.size(), maxPollReplies);
    EXPECT_EQ(replies.back().bindIndex, 255);
    EXPECT_EQ(replies[0].longName[63], 0);
    EXPECT_EQ(text(replies[0].longName), std::string(63, 'L'));
    EXPECT_EQ(text(replies[0].shortName), std::string(17, 'S'));
}

TEST(PollReplyContent, TheReportCounterWrapsAtTenThousand) {
    EXPECT_EQ(nodeReport(0x0001, 9999, "x"), "#0001 [9999] x");
    EXPECT_EQ(nodeReport(0x0001, 10000, "x"), "#0001 [0000] x");
    EXPECT_EQ(nodeReport(0x00ab, 7, ""), "#00ab [0007] ");
}

using Clock = PollResponder::Clock;

TEST(PollTiming, AnAnswerIsDueAfterItsDelayAndNeverLaterThanOneSecond) {
    PollResponder responder;
    const Clock::time_point t0{};
    ASSERT_TRUE(responder.pollReceived({0x02000002, 6454}, t0, 300ms));
    ASSERT_TRUE(responder.pollReceived({0x02000003, 6454}, t0, 5s));  // held to the maximum
    Clock::time_point next;
    EXPECT_TRUE(responder.takeDue(t0 + 299ms, &next).empty());
    EXPECT_EQ(next, t0 + 300ms);
    const auto first = responder.takeDue(t0 + 300ms, &next);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].address, 0x02000002u);
    EXPECT_EQ(next, t0 + PollResponder::maxDelay);
    EXPECT_EQ(responder.takeDue(t0 + 1s, &next).size(), 1u);
    EXPECT_EQ(next, Clock::time_point::max());
}

TEST(PollTiming, ASenderPollingAgainWhileItsAnswerWaitsGetsOneAnswer) {
    PollResponder responder;
    const Clock::time_point t0{};
    EXPECT_TRUE(responder.pollReceived({0x02000002, 6454}, t0, 500ms));
    EXPECT_FALSE(responder.pollReceived({0x02000002, 6454}, t0 + 100ms, 10ms));
    // Another port of the same host is another sender.
    EXPECT_TRUE(responder.pollReceived({0x02000002, 50000}, t0 + 100ms, 10ms));
    // One turn after the other.
    Clock::time_point next;
    std::size_t answered = responder.takeDue(t0 + 600ms, &next).size();
    answered += responder.takeDue(next, &next).size();
    EXPECT_EQ(answered, 2u);
    EXPECT_EQ(next, Clock::time_point::max());
    // Answered: the next poll is answered again.
    EXPECT_TRUE(responder.pollReceived({0x02000002, 6454}, t0 + 800ms, 10ms));
    EXPECT_EQ(responder.absorbed(), 1u);
}

// Runs a responder as the core thread does: takeDue at every time it gives as
// next, and at once when a poll asks for a wake; every answer with its time.
class CoreThread {
public:
    struct Answer {
        Clock::time_point at;
        PollResponder::Poller poller;
    };

    bool poll(const PollResponder::Poller& poller, Clock::time_point at, Clock::duration delay) {
        runUntil(at);
        bool wake = false;
        const bool taken = responder_.pollReceived(poller, at, delay, &wake);
        if (wake) take(at);
        return taken;
    }
    // Everything that falls due up to `t`, at the times the responder asks.
    void runUntil(Clock::time_point t) {
        while (next_ <= t) take(next_);
    }
    const std::vector<Answer>& answers() const { return answers_; }

private:
    void take(Clock::time_point now) {
        for (const PollResponder::Poller& p : responder_.takeDue(now, &next_)) answers_.push_back({now, p});
    }

    PollResponder responder_;
    Clock::time_point next_ = Clock::time_point::max();
    std::vector<Answer> answers_;
};

// The shortest stretch of time from an answer to the one pollsPerSecond later:
// at least a second when no one-second window [t, t + 1 s) holds more than
// pollsPerSecond answers. Clock::duration::max() when there are not so many.
Clock::duration tightestWindow(const std::vector<CoreThread::Answer>& answers) {
    Clock::duration tightest = Clock::duration::max();
    for (std::size_t i = 0; i + PollResponder::pollsPerSecond < answers.size(); ++i) {
        tightest = std::min(tightest, answers[i + PollResponder::pollsPerSecond].at - answers[i].at);
    }
    return tightest;
}

// In nanoseconds, as test failures show them.
std::int64_t ns(Clock::duration d) {
    return std::chrono::nanoseconds(d).count();
}

// A spread of delays, as the engine draws them, that the tests can repeat.
Clock::duration delayOf(std::uint64_t n) {
    return std::chrono::microseconds(n * 7919u % 1000000u);
}

std::uint32_t floodAddress(std::uint64_t n) {
    return 0x0A000000u + static_cast<std::uint32_t>(n);
}

TEST(PollTiming, NoOneSecondWindowHoldsMoreAnswersThanTheLimit) {
    struct Case {
        const char* name;
        std::uint64_t senders;  // the polls cycle through this many senders, 0: a new one each
        Clock::duration every;  // between one poll and the next, from any sender
        bool randomDelay;       // else due at once
        Clock::duration lasting;
    };
    const Case cases[] = {
        {"a burst from 30 pollers, then each polling every 2.5 s", 30, 2500ms / 30, true, 10s},
        {"30 pollers each polling every 0.3 s", 30, 10ms, true, 3s},
        {"25,000 addresses each polling every 2.5 s", 25000, 100us, true, 10s},
        {"a new address every 100 us", 0, 100us, true, 10s},
        {"a new address every 3 us, each due at once", 0, 3us, false, 3s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreThread core;
        const Clock::time_point t0{};
        std::uint64_t n = 0;
        for (Clock::time_point at = t0; at < t0 + c.lasting; at += c.every, ++n) {
            const std::uint64_t sender = c.senders == 0 ? n : n % c.senders;
            core.poll({floodAddress(sender), 50000}, at,
                      c.randomDelay ? delayOf(n) : Clock::duration::zero());
        }
        core.runUntil(Clock::time_point::max() - 1s);
        // Never more than the limit in a second, and every flood fills the window
        // to it, more than once.
        ASSERT_GE(core.answers().size(), 3u * PollResponder::pollsPerSecond);
        EXPECT_GE(ns(tightestWindow(core.answers())), ns(1s));
        EXPECT_EQ(ns(tightestWindow(core.answers())),
                  ns(PollResponder::spacing * PollResponder::pollsPerSecond));
    }
}

// A minute's flood from spoofed addresses that each poll at an ordinary rate,
// beginning a second after the pollers were answered once. Every poll of the
// pollers is answered, the k-th established of them at most k spacings after
// the poll is due: only those established before it can go first, each once.
TEST(PollTiming, PollersAnsweredBeforeAFloodOfOrdinaryPollersAreAnsweredAtEveryPollThroughIt) {
    struct Case {
        const char* name;
        std::uint64_t floodAddresses;
        Clock::duration floodEvery;  // between one poll and the next of each address
        std::vector<Clock::duration> pollersEvery;
    };
    const Case cases[] = {
        {"one poller every 2.5 s, 25,000 addresses every 2.5 s", 25000, 2500ms, {2500ms}},
        {"pollers every 2, 2.5 and 3 s, 25,000 addresses every 2 s", 25000, 2s, {2s, 2500ms, 3s}},
        // More addresses than the responder remembers among the not answered.
        {"one poller every 3 s, 40,000 addresses every 2.5 s", 40000, 2500ms, {3s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreThread core;
        const Clock::time_point t0{};
        struct Poller {
            PollResponder::Poller address;
            Clock::duration every;
            Clock::time_point nextPoll;
            std::vector<Clock::time_point> due;  // of each poll
        };
        std::vector<Poller> pollers;
        for (std::size_t k = 0; k < c.pollersEvery.size(); ++k) {
            pollers.push_back(
                {{0x7F000002u + static_cast<std::uint32_t>(k), 6454}, c.pollersEvery[k], t0, {}});
        }
        std::uint64_t pollsOfPollers = 0;
        const auto pollersUpTo = [&](Clock::time_point t) {
            for (Poller& p : pollers) {
                while (p.nextPoll <= t) {
                    const Clock::duration delay = delayOf(++pollsOfPollers * 104729u);
                    EXPECT_TRUE(core.poll(p.address, p.nextPoll, delay));
                    p.due.push_back(p.nextPoll + delay);
                    p.nextPoll += p.every;
                }
            }
        };
        // Before the flood.
        pollersUpTo(t0);
        core.runUntil(t0 + 1s);
        ASSERT_EQ(core.answers().size(), pollers.size());
        std::vector<std::size_t> established(pollers.size());  // 1 for the earliest
        for (std::size_t k = 0; k < pollers.size(); ++k) {
            for (std::size_t a = 0; a < core.answers().size(); ++a) {
                if (core.answers()[a].poller.address == pollers[k].address.address) established[k] = a + 1;
            }
        }

        const Clock::time_point floodStart = t0 + 1s, floodEnd = floodStart + 60s;
        const Clock::duration step = c.floodEvery / static_cast<long>(c.floodAddresses);
        std::uint64_t n = 0;
        for (Clock::time_point at = floodStart; at < floodEnd; at += step, ++n) {
            pollersUpTo(at);
            core.poll({floodAddress(n % c.floodAddresses), 50000}, at, delayOf(n));
        }
        core.runUntil(Clock::time_point::max() - 1s);

        for (std::size_t k = 0; k < pollers.size(); ++k) {
            const Poller& p = pollers[k];
            std::vector<Clock::time_point> answeredAt;
            for (const CoreThread::Answer& a : core.answers()) {
                if (a.poller.address == p.address.address) answeredAt.push_back(a.at);
            }
            ASSERT_GT(p.due.size(), 60s / p.every);
            ASSERT_EQ(answeredAt.size(), p.due.size());
            for (std::size_t i = 0; i < p.due.size(); ++i) {
                EXPECT_GE(ns(answeredAt[i] - p.due[i]), 0) << "poll " << i;
                EXPECT_LE(ns(answeredAt[i] - p.due[i]), ns(PollResponder::spacing * established[k]))
                    << "poll " << i;
            }
        }
        EXPECT_GE(ns(tightestWindow(core.answers())), ns(1s));
        // The flood had its answers too: the rest of the turns.
        EXPECT_GE(core.answers().size(), static_cast<std::size_t>(60s / PollResponder::spacing));
    }
}

// The established senders are a table of maxEstablished: one keeps its place,
// ahead of every sender established after it, until that many others have been
// answered after it, however many addresses are heard meanwhile; then it places
// as any sender that polls at an ordinary rate.
TEST(PollTiming, AnEstablishedSenderKeepsItsPlaceUntilTheTableHasAnsweredAsManyOthers) {
    struct Case {
        const char* name;
        std::size_t othersAnswered;  // after the established sender's answer
        bool flood;                  // 100,000 new addresses heard, few of them answered
        bool keepsItsPlace;
    };
    const Case cases[] = {
        {"one fewer than the table holds", PollResponder::maxEstablished - 1, false, true},
        {"as many as the table holds", PollResponder::maxEstablished, false, false},
        {"one fewer, and a flood of new addresses", PollResponder::maxEstablished - 1, true, true},
    };
    const PollResponder::Poller established{0x7F000002u, 6454};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreThread core;
        Clock::time_point at{};
        core.poll(established, at, 0ms);
        std::uint64_t n = 0;
        if (c.flood) {
            at += 500ms;
            for (int i = 0; i < 100000; ++i) core.poll({floodAddress(n++), 50000}, at, 0ms);
            at += PollResponder::maxWait + PollResponder::spacing;
            core.runUntil(at);
        }
        // The others one at a time, each answered at once.
        const std::size_t floodAnswered = core.answers().size() - 1;
        ASSERT_LT(floodAnswered, c.othersAnswered);
        PollResponder::Poller latest{};
        for (std::size_t i = floodAnswered; i < c.othersAnswered; ++i) {
            at += PollResponder::spacing;
            latest = {floodAddress(n++), 50000};
            core.poll(latest, at, 0ms);
        }
        ASSERT_EQ(core.answers().size(), 1 + c.othersAnswered);
        ASSERT_EQ(ns(core.answers().back().at - at), 0);

        // Both poll at an ordinary rate, due at the same time; the latest was
        // established last.
        at += PollResponder::ordinaryInterval;
        core.poll(established, at, 1ms);
        core.poll(latest, at, 1ms);
        core.runUntil(at + 1s);
        ASSERT_EQ(core.answers().size(), 3 + c.othersAnswered);
        EXPECT_EQ(core.answers()[1 + c.othersAnswered].poller.address,
                  c.keepsItsPlace ? established.address : latest.address);
    }
}

// 10,000 polls a second for ten seconds, each due after a delay of its own, and
// a controller that polls every 2.5 s among them, as the core thread runs the
// responder: at every time takeDue gives, and whenever a poll asks for a wake.
TEST(PollTiming, AnOrdinaryPollerIsAnsweredAtEveryPollDuringAFlood) {
    struct Case {
        const char* name;
        std::uint32_t floodAddresses;  // the flood cycles through this many senders
        std::size_t answeredFrom;      // the ordinary poller's first poll that must be answered
    };
    const Case cases[] = {
        {"5000 addresses, each polling twice a second", 5000, 0},
        {"1000 addresses, each polling ten times a second", 1000, 0},
        // Its first poll looks like all the others; from its second on it polls
        // at an ordinary rate.
        {"a new address for every poll", 0, 1},
    };
    const PollResponder::Poller ordinary{0x7F000002u, 6454};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PollResponder responder;
        const Clock::time_point t0{};
        std::vector<Clock::time_point> polled, answeredAt;
        std::size_t answered = 0;
        Clock::time_point next = Clock::time_point::max();
        std::uint32_t n = 0;
        for (int tenth = 0; tenth < 100000; ++tenth) {  // steps of 100 us
            const Clock::time_point now = t0 + std::chrono::microseconds(100 * tenth);
            bool wake = false;
            const std::uint32_t index = c.floodAddresses == 0 ? n : n % c.floodAddresses;
            const PollResponder::Poller flooder{0x0A000000u + index, 50000};
            responder.pollReceived(flooder, now, std::chrono::milliseconds(n * 7919u % 1000u), &wake);
            ++n;
            if (tenth % 25000 == 10000) {  // from 1 s on, when the flood is under way
                polled.push_back(now);
                bool woken = false;
                responder.pollReceived(ordinary, now, 300ms, &woken);
                wake = wake || woken;
            }
            if (wake || now >= next) {
                for (const PollResponder::Poller& p : responder.takeDue(now, &next)) {
                    ++answered;
                    if (p.address == ordinary.address) answeredAt.push_back(now);
                }
            }
        }
        ASSERT_EQ(polled.size(), 4u);
        // Each answer belongs to the last poll before it, within Art-Net's 3 s.
        std::vector<bool> isAnswered(polled.size(), false);
        for (const Clock::time_point at : answeredAt) {
            std::size_t poll = polled.size();
            while (poll > 0 && polled[poll - 1] > at) --poll;
            ASSERT_GT(poll, 0u);
            EXPECT_LE(at - polled[poll - 1], 3s);
            isAnswered[poll - 1] = true;
        }
        for (std::size_t i = c.answeredFrom; i < polled.size(); ++i) {
            EXPECT_TRUE(isAnswered[i]) << "poll " << i << " was not answered";
        }
        // The limit still holds, and the flood takes every turn left.
        EXPECT_LE(answered, PollResponder::pollsPerSecond * 10u);
        EXPECT_GE(answered, static_cast<std::size_t>(10s / PollResponder::spacing));
    }
}

}  // namespace
}  // namespace zelartnet::test
