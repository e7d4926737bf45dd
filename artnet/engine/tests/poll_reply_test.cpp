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
    EXPECT_EQ(responder.takeDue(t0 + 600ms, nullptr).size(), 2u);
    // Answered: the next poll is answered again.
    EXPECT_TRUE(responder.pollReceived({0x02000002, 6454}, t0 + 700ms, 10ms));
    EXPECT_EQ(responder.absorbed(), 1u);
}

TEST(PollTiming, AFloodFromManySendersIsAnsweredAtTheBucketsRate) {
    PollResponder responder;
    const Clock::time_point t0{};
    std::size_t answered = 0;
    // 1000 different senders every millisecond for three seconds.
    for (int ms = 0; ms < 3000; ++ms) {
        for (int k = 0; k < 1000; k += 1000 / 3) {
            const std::uint32_t sender = 0x0A000000u + static_cast<std::uint32_t>(ms * 1000 + k);
            responder.pollReceived({sender, 6454}, t0 + std::chrono::milliseconds(ms), 0ms);
        }
        answered += responder.takeDue(t0 + std::chrono::milliseconds(ms), nullptr).size();
    }
    // A full bucket to start with, then the refill over three seconds.
    EXPECT_LE(answered, PollResponder::pollsPerSecond * 4u);
    EXPECT_GE(answered, PollResponder::pollsPerSecond * 4u - 1);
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
        // The limit still holds: a full bucket, then ten a second.
        EXPECT_LE(answered, PollResponder::pollsPerSecond * 11u);
        EXPECT_GE(answered, PollResponder::pollsPerSecond * 10u);
    }
}

}  // namespace
}  // namespace zelartnet::test
