// The send queue without a socket: what a taker would hand to the kernel, read
// back through the wire layer's decoder, for scripted pushes and takes.
#include "artnet/engine/packet_queue.h"

#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/packet_art_sync.h"
#include "artnet/wire/packet_art_timecode.h"
#include "artnet/wire/parse_packet.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address_v4.hpp>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zelartnet {
namespace {

using Endpoint = SendQueue::Endpoint;
using Outcome = SendQueue::Outcome;

// Three destinations: C has A's address on another port.
const Endpoint destinations[] = {
    Endpoint(boost::asio::ip::make_address_v4("127.0.0.2"), 6454),
    Endpoint(boost::asio::ip::make_address_v4("127.0.0.3"), 6454),
    Endpoint(boost::asio::ip::make_address_v4("127.0.0.2"), 6455),
};
const Endpoint& destination(char name) {
    return destinations[name - 'A'];
}
char nameOf(const Endpoint& target) {
    for (char name : {'A', 'B', 'C'}) {
        if (destination(name) == target) return name;
    }
    return '?';
}

enum class Kind { dmx, sync, timecode };

// One packet for one destination. An ArtDmx carries `sequence` in its Sequence
// field and as its first channel value, so a label tells which frame went out.
struct Frame {
    char to;
    Kind kind;
    unsigned portAddress = 0;  // net * 256 + subUni, as on the wire (may be above 32767)
    unsigned sequence = 0;
    std::size_t channels = 2;
};
Frame dmx(char to, unsigned portAddress, unsigned sequence, std::size_t channels = 2) {
    return Frame{to, Kind::dmx, portAddress, sequence, channels};
}
Frame sync(char to) {
    return Frame{to, Kind::sync};
}
Frame timecode(char to, unsigned frames) {
    return Frame{to, Kind::timecode, 0, frames};
}

SendQueue::Pushed push(SendQueue& queue, const Frame& f) {
    const Endpoint& target = destination(f.to);
    switch (f.kind) {
    case Kind::dmx: {
        PacketArtOutput packet;
        packet.net = static_cast<std::uint8_t>(f.portAddress >> 8);
        packet.subUni = static_cast<std::uint8_t>(f.portAddress & 0xFF);
        packet.sequence = static_cast<std::uint8_t>(f.sequence);
        packet.setLength(f.channels);
        packet.data.fill(0x55);
        packet.data[0] = static_cast<std::uint8_t>(f.sequence);
        return pushPacket(queue, packet, target);
    }
    case Kind::sync:
        return pushPacket(queue, PacketArtSync(), target);
    case Kind::timecode: {
        PacketArtTimecode packet;
        packet.frames = static_cast<std::uint8_t>(f.sequence);
        return pushPacket(queue, packet, target);
    }
    }
    return {};
}

// What one datagram is, as a node would read it: "A dmx 5 s3" (destination,
// kind, Port-Address, Sequence), with " ch512" when it has other than two
// channels; "A sync", "B tc 7". A datagram the decoder refuses, or an ArtDmx
// whose first channel and Sequence disagree, says so.
std::string label(const SendQueue::Datagram& d) {
    std::string text(1, nameOf(*d.target));
    std::unique_ptr<Packet> packet;
    if (parsePacket(d.bytes, d.length, packet) != Ok) return text + " undecodable";
    switch (packet->opCode) {
    case OpOutput: {
        const auto& output = static_cast<const PacketArtOutput&>(*packet);
        text += " dmx " + std::to_string(output.portAddress()) + " s" + std::to_string(output.sequence);
        if (output.length() != 2) text += " ch" + std::to_string(output.length());
        if (d.length != PacketArtOutput::fixedSize + output.length()) text += " wrong size";
        if (output.data[0] != output.sequence) text += " mixed bytes";
        return text;
    }
    case OpSync:
        return text + " sync";
    case OpTimeCode:
        return text + " tc " + std::to_string(static_cast<const PacketArtTimecode&>(*packet).frames);
    default:
        return text + " other";
    }
}
std::string label(const Frame& f) {
    std::string text(1, f.to);
    switch (f.kind) {
    case Kind::dmx:
        text += " dmx " + std::to_string(f.portAddress) + " s" + std::to_string(f.sequence);
        if (f.channels != 2) text += " ch" + std::to_string(f.channels);
        return text;
    case Kind::sync:
        return text + " sync";
    case Kind::timecode:
        return text + " tc " + std::to_string(f.sequence);
    }
    return text;
}

// The labels of every datagram of `burst` still pending.
std::vector<std::string> pendingOf(const SendQueue::Burst& burst) {
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < burst.pending(); ++i) labels.push_back(label(burst[i]));
    return labels;
}

// Everything that waits, in the order a taker hands it on, burst after burst,
// each settled whole; the queue is empty and its taker idle afterwards.
std::vector<std::string> drain(SendQueue& queue, SendQueue::Burst& burst) {
    std::vector<std::string> labels;
    while (queue.take(burst)) {
        for (const std::string& l : pendingOf(burst)) labels.push_back(l);
        burst.settle(burst.pending());
    }
    return labels;
}
std::vector<std::string> drain(SendQueue& queue) {
    SendQueue::Burst burst;
    return drain(queue, burst);
}

// One step of a script: a push with the outcome it must have, a take of one
// burst that the kernel takes whole, a take that finds nothing, or word from
// the taker that the network is behind.
struct Step {
    enum Op { push, take, empty, behind } op;
    Frame frame{};
    Outcome outcome = Outcome::queued;
};
Step queued(Frame f) {
    return Step{Step::push, f, Outcome::queued};
}
Step replaced(Frame f) {
    return Step{Step::push, f, Outcome::replaced};
}
const Step take{Step::take};
const Step empty{Step::empty};
const Step behind{Step::behind};

struct Script {
    const char* name;
    std::vector<Step> steps;
    // What the takes of the script got, then what a drain gets at the end.
    std::vector<std::string> sent;
};

// Runs `script` on a fresh queue; checks each push's outcome, what goes out
// and the counters.
void run(const Script& script) {
    SCOPED_TRACE(script.name);
    SendQueue queue;
    SendQueue::Burst burst;
    std::vector<std::string> sent;
    std::uint64_t pushes = 0, replacements = 0;
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        const Step& step = script.steps[i];
        switch (step.op) {
        case Step::push:
            ++pushes;
            if (step.outcome == Outcome::replaced) ++replacements;
            EXPECT_EQ(push(queue, step.frame).outcome, step.outcome)
                << "step " << i << ": " << label(step.frame);
            break;
        case Step::take:
            ASSERT_TRUE(queue.take(burst)) << "step " << i;
            for (const std::string& l : pendingOf(burst)) sent.push_back(l);
            burst.settle(burst.pending());
            break;
        case Step::empty:
            ASSERT_FALSE(queue.take(burst)) << "step " << i;
            break;
        case Step::behind:
            queue.markBehind();
            break;
        }
    }
    for (const std::string& l : drain(queue, burst)) sent.push_back(l);
    EXPECT_EQ(sent, script.sent);
    const SendQueue::Counters c = queue.counters();
    EXPECT_EQ(c.queued, pushes);
    EXPECT_EQ(c.superseded, replacements);
    EXPECT_EQ(c.dropped, 0u);
    EXPECT_EQ(queue.waiting(), 0u);
}

// While the network keeps up, nothing is replaced: every datagram goes out, in
// the order it was pushed, whatever its kind and destination.
TEST(SendQueue, KeepsEveryDatagramInOrderWhileCalm) {
    const Script scripts[] = {
        {"one", {queued(dmx('A', 1, 1))}, {"A dmx 1 s1"}},
        {"the same universe again",
         {queued(dmx('A', 1, 1)), queued(dmx('A', 1, 2)), queued(dmx('A', 1, 3))},
         {"A dmx 1 s1", "A dmx 1 s2", "A dmx 1 s3"}},
        {"kinds and destinations mixed",
         {queued(dmx('A', 0, 1)), queued(sync('A')), queued(dmx('B', 0, 1)), queued(timecode('C', 4)),
          queued(dmx('A', 32767, 1, 512)), queued(dmx('C', 0, 1)), queued(sync('B'))},
         {"A dmx 0 s1", "A sync", "B dmx 0 s1", "C tc 4", "A dmx 32767 s1 ch512", "C dmx 0 s1", "B sync"}},
        {"takes in between",
         {queued(dmx('A', 5, 1)), take, queued(dmx('A', 5, 2)), queued(sync('A')), take,
          queued(dmx('A', 5, 3))},
         {"A dmx 5 s1", "A dmx 5 s2", "A sync", "A dmx 5 s3"}},
    };
    for (const Script& s : scripts) run(s);
}

// Once the network is behind, a newer ArtDmx overwrites the waiting one of its
// destination and Port-Address where it stands; nothing else replaces or is
// replaced, and a frame the taker holds is never overwritten.
TEST(SendQueue, ReplacesTheWaitingFrameOfTheSameDestinationAndPortAddressInPlace) {
    const Script scripts[] = {
        {"the same universe keeps its place",
         {behind, queued(dmx('A', 1, 1)), queued(dmx('A', 2, 1)), replaced(dmx('A', 1, 2)),
          replaced(dmx('A', 1, 3))},
         {"A dmx 1 s3", "A dmx 2 s1"}},
        {"a new universe queues at the end",
         {behind, queued(dmx('A', 1, 1)), queued(dmx('A', 2, 2))},
         {"A dmx 1 s1", "A dmx 2 s2"}},
        {"another destination does not replace",
         {behind, queued(dmx('A', 1, 1)), queued(dmx('B', 1, 2)), queued(dmx('C', 1, 3))},
         {"A dmx 1 s1", "B dmx 1 s2", "C dmx 1 s3"}},
        {"each destination replaces its own",
         {behind, queued(dmx('A', 1, 1)), queued(dmx('B', 1, 1)), replaced(dmx('B', 1, 2)),
          replaced(dmx('A', 1, 3))},
         {"A dmx 1 s3", "B dmx 1 s2"}},
        {"other kinds always queue",
         {behind, queued(sync('A')), queued(sync('A')), queued(timecode('A', 1)), queued(timecode('A', 2))},
         {"A sync", "A sync", "A tc 1", "A tc 2"}},
        {"an ArtDmx does not replace another kind",
         {behind, queued(sync('A')), queued(dmx('A', 0, 1)), replaced(dmx('A', 0, 2)), queued(sync('A'))},
         {"A sync", "A dmx 0 s2", "A sync"}},
        {"the replacing frame goes out whole, shorter or longer",
         {behind, queued(dmx('A', 7, 1, 512)), queued(dmx('A', 8, 1)), replaced(dmx('A', 7, 2, 3)),
          replaced(dmx('A', 8, 2, 512))},
         {"A dmx 7 s2 ch3", "A dmx 8 s2 ch512"}},
        {"the first and the last Port-Address",
         {behind, queued(dmx('A', 0, 1)), queued(dmx('A', 32767, 1)), replaced(dmx('A', 32767, 2)),
          replaced(dmx('A', 0, 2))},
         {"A dmx 0 s2", "A dmx 32767 s2"}},
        // Net's top bit set: the packet names no Port-Address, so it has no
        // universe to share with another (and is not folded onto 0..32767).
        {"an ArtDmx with no Port-Address always queues",
         {behind, queued(dmx('A', 0x8001, 1)), queued(dmx('A', 0x8001, 2)), queued(dmx('A', 1, 3))},
         {"A dmx 32769 s1", "A dmx 32769 s2", "A dmx 1 s3"}},
        {"a taken frame is in flight: the next one queues",
         {queued(dmx('A', 1, 1)), behind, take, queued(dmx('A', 1, 2)), replaced(dmx('A', 1, 3))},
         {"A dmx 1 s1", "A dmx 1 s3"}},
        {"behind until a take finds the queue empty",
         {behind, queued(dmx('A', 1, 1)), take, queued(dmx('A', 1, 2)), replaced(dmx('A', 1, 3)), take, empty,
          queued(dmx('A', 1, 4)), queued(dmx('A', 1, 5))},
         {"A dmx 1 s1", "A dmx 1 s3", "A dmx 1 s4", "A dmx 1 s5"}},
        // Queued while calm, the older frame left the table to the newer one.
        {"only the newest waiting frame of a universe is replaced",
         {queued(dmx('A', 1, 1)), queued(dmx('A', 2, 1)), queued(dmx('A', 1, 2)), behind,
          replaced(dmx('A', 1, 3))},
         {"A dmx 1 s1", "A dmx 2 s1", "A dmx 1 s3"}},
        // A destination with nothing waiting hands its table on to the next new
        // one; the frames of the two must still not mix.
        {"a destination's table taken over by another",
         {behind, queued(dmx('A', 1, 1)), queued(dmx('B', 1, 1)), take, behind, queued(dmx('C', 1, 2)),
          queued(dmx('A', 1, 2)), queued(dmx('B', 1, 2)), replaced(dmx('C', 1, 3)), replaced(dmx('A', 1, 3)),
          replaced(dmx('B', 1, 3))},
         {"A dmx 1 s1", "B dmx 1 s1", "C dmx 1 s3", "A dmx 1 s3", "B dmx 1 s3"}},
    };
    for (const Script& s : scripts) run(s);
}

// An older frame of a universe that a burst takes (queued while calm) leaves
// the newer one waiting replaceable; taking the newer one ends that.
TEST(SendQueue, AnOlderFrameTakenLeavesTheNewerOneReplaceable) {
    SendQueue queue;
    for (unsigned a = 0; a < SendQueue::burstSize - 1; ++a) push(queue, dmx('B', a, 1));
    push(queue, dmx('A', 1, 1));  // the last of the first burst
    push(queue, dmx('A', 1, 2));  // waits behind it
    SendQueue::Burst burst;
    ASSERT_TRUE(queue.take(burst));
    EXPECT_EQ(label(burst[SendQueue::burstSize - 1]), "A dmx 1 s1");
    burst.settle(burst.pending());
    queue.markBehind();
    EXPECT_EQ(push(queue, dmx('A', 1, 3)).outcome, Outcome::replaced);
    ASSERT_TRUE(queue.take(burst));
    EXPECT_EQ(pendingOf(burst), (std::vector<std::string>{"A dmx 1 s3"}));
    burst.settle(1);
    EXPECT_EQ(push(queue, dmx('A', 1, 4)).outcome, Outcome::queued);
    EXPECT_EQ(drain(queue, burst), (std::vector<std::string>{"A dmx 1 s4"}));
}

// Without word from the taker, the queue counts as behind once more than the
// calm backlog waits: the push that finds calmBacklog + 1 waiting replaces.
TEST(SendQueue, CountsAsBehindPastTheCalmBacklog) {
    const struct {
        std::size_t waiting;  // distinct universes pushed first
        Outcome outcome;      // of a newer frame of the first of them
    } cases[] = {
        {SendQueue::calmBacklog - 1, Outcome::queued},
        {SendQueue::calmBacklog, Outcome::queued},
        {SendQueue::calmBacklog + 1, Outcome::replaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("waiting " + std::to_string(c.waiting));
        SendQueue queue;
        for (unsigned a = 0; a < c.waiting; ++a)
            ASSERT_EQ(push(queue, dmx('A', a, 1)).outcome, Outcome::queued);
        EXPECT_EQ(push(queue, dmx('A', 0, 2)).outcome, c.outcome);
        const std::vector<std::string> sent = drain(queue);
        EXPECT_EQ(sent.front(), c.outcome == Outcome::replaced ? "A dmx 0 s2" : "A dmx 0 s1");
        EXPECT_EQ(sent.back(), c.outcome == Outcome::replaced
                                   ? label(dmx('A', static_cast<unsigned>(c.waiting - 1), 1))
                                   : "A dmx 0 s2");
        EXPECT_EQ(sent.size(), c.waiting + (c.outcome == Outcome::queued ? 1 : 0));
    }
}

// A full queue refuses what would need another slot and counts it, but still
// takes a newer frame into a waiting one's slot. The slots of a taken burst
// count until the next take hands them back.
TEST(SendQueue, RefusesPastItsCapacityAndCountsIt) {
    for (std::size_t capacity : {std::size_t{1}, std::size_t{3}, SendQueue::slotsPerChunk,
                                 SendQueue::slotsPerChunk + 1, std::size_t{600}}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        SendQueue queue(capacity);
        for (unsigned a = 0; a < capacity; ++a)
            ASSERT_EQ(push(queue, dmx('A', a, 1)).outcome, Outcome::queued);
        const SendQueue::Pushed refused = push(queue, dmx('A', 1000, 1));
        EXPECT_EQ(refused.outcome, Outcome::dropped);
        EXPECT_FALSE(refused.wakeTaker);
        EXPECT_EQ(push(queue, sync('A')).outcome, Outcome::dropped);
        queue.markBehind();
        EXPECT_EQ(push(queue, dmx('A', 0, 2)).outcome, Outcome::replaced);

        SendQueue::Burst burst;
        ASSERT_TRUE(queue.take(burst));
        EXPECT_EQ(burst.pending(), std::min(capacity, SendQueue::burstSize));
        burst.settle(burst.pending());
        // Sent, but not yet handed back.
        EXPECT_EQ(push(queue, dmx('A', 1001, 1)).outcome, Outcome::dropped);
        const std::vector<std::string> rest = drain(queue, burst);
        EXPECT_EQ(rest.size(), capacity > SendQueue::burstSize ? capacity - SendQueue::burstSize : 0);
        // Handed back, the slots take new frames again.
        EXPECT_EQ(push(queue, dmx('A', 1002, 1)).outcome, Outcome::queued);

        const SendQueue::Counters c = queue.counters();
        EXPECT_EQ(c.dropped, 3u);
        EXPECT_EQ(c.superseded, 1u);
        EXPECT_EQ(c.queued, capacity + 2);
        EXPECT_EQ(queue.waiting(), 1u);
    }
}

// The taker gets the head in bursts of at most burstSize, in order; the first
// push into an idle queue, and only that one, says to wake the taker, and a
// take that finds nothing leaves it idle again.
TEST(SendQueue, HandsTheHeadToTheTakerInBursts) {
    const struct {
        std::size_t frames;
        std::vector<std::size_t> bursts;
    } cases[] = {
        {1, {1}},
        {SendQueue::burstSize, {SendQueue::burstSize}},
        {SendQueue::burstSize + 1, {SendQueue::burstSize, 1}},
        {1300, {SendQueue::burstSize, SendQueue::burstSize, 276}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("frames " + std::to_string(c.frames));
        SendQueue queue;
        SendQueue::Burst burst;
        EXPECT_FALSE(queue.take(burst));
        for (unsigned a = 0; a < c.frames; ++a) EXPECT_EQ(push(queue, dmx('A', a, 1)).wakeTaker, a == 0);
        unsigned next = 0;
        for (std::size_t size : c.bursts) {
            ASSERT_TRUE(queue.take(burst));
            ASSERT_EQ(burst.pending(), size);
            EXPECT_EQ(label(burst[0]), label(dmx('A', next, 1)));
            EXPECT_EQ(label(burst[size - 1]), label(dmx('A', next + static_cast<unsigned>(size) - 1, 1)));
            next += static_cast<unsigned>(size);
            // Partly settled, the burst offers its rest from the first unsettled one.
            if (size > 1) {
                burst.settle(1);
                EXPECT_EQ(label(burst[0]), label(dmx('A', next - static_cast<unsigned>(size) + 1, 1)));
            }
            burst.settle(burst.pending());
            EXPECT_EQ(burst.pending(), 0u);
        }
        EXPECT_EQ(queue.waiting(), 0u);
        EXPECT_FALSE(queue.take(burst));
        EXPECT_EQ(burst.pending(), 0u);
        EXPECT_TRUE(push(queue, sync('A')).wakeTaker);
        EXPECT_FALSE(push(queue, sync('A')).wakeTaker);
    }
}

// A burst's bytes stay where they are until the taker takes the next one,
// whatever the callers push meanwhile, even for the same universe.
TEST(SendQueue, LeavesATakenBurstsBytesInPlace) {
    SendQueue queue(2 * SendQueue::slotsPerChunk);
    for (unsigned a = 0; a < 4; ++a) push(queue, dmx('A', a, 1, 512));
    SendQueue::Burst burst;
    ASSERT_TRUE(queue.take(burst));
    ASSERT_EQ(burst.pending(), 4u);
    std::vector<std::vector<std::uint8_t>> before;
    std::vector<const std::uint8_t*> places;
    for (std::size_t i = 0; i < 4; ++i) {
        before.emplace_back(burst[i].bytes, burst[i].bytes + burst[i].length);
        places.push_back(burst[i].bytes);
    }
    queue.markBehind();
    // Every other slot of the queue, the same universes among them, replaced
    // over and over.
    for (unsigned round = 2; round < 10; ++round) {
        for (unsigned a = 0; a < 2 * SendQueue::slotsPerChunk - 4; ++a) {
            const Outcome outcome = push(queue, dmx('A', a, round, 3)).outcome;
            ASSERT_EQ(outcome, round == 2 ? Outcome::queued : Outcome::replaced) << a;
        }
    }
    EXPECT_EQ(push(queue, dmx('A', 9999, 1)).outcome, Outcome::dropped);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(burst[i].bytes, places[i]);
        EXPECT_EQ(std::vector<std::uint8_t>(burst[i].bytes, burst[i].bytes + burst[i].length), before[i]);
        EXPECT_EQ(label(burst[i]), label(dmx('A', static_cast<unsigned>(i), 1, 512)));
    }
}

// On shut-down what the kernel will not take is given up: the burst's rest and
// everything waiting, counted as dropped.
TEST(SendQueue, DropsTheRestOfABurstAndTheQueueOnShutDown) {
    const struct {
        std::size_t frames, settled;
    } cases[] = {{0, 0}, {10, 0}, {10, 4}, {600, 0}, {600, 100}, {600, 512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(c.settled) + " settled");
        SendQueue queue;
        for (unsigned a = 0; a < c.frames; ++a) push(queue, dmx('A', a, 1));
        SendQueue::Burst burst;
        if (c.frames > 0) {
            ASSERT_TRUE(queue.take(burst));
            burst.settle(c.settled);
        }
        queue.dropBurst(burst);
        EXPECT_EQ(queue.counters().dropped, c.frames - c.settled);
        EXPECT_EQ(burst.pending(), 0u);
        EXPECT_EQ(queue.waiting(), 0u);
        EXPECT_FALSE(queue.take(burst));
    }
}

// waitUntilIdle returns once a take finds the queue empty, from another thread.
TEST(SendQueue, WaitsUntilTheTakerIsIdle) {
    SendQueue queue;
    EXPECT_TRUE(queue.waitUntilIdle(std::chrono::milliseconds(0)));
    for (unsigned a = 0; a < 2000; ++a) push(queue, dmx('A', a, 1));
    EXPECT_FALSE(queue.waitUntilIdle(std::chrono::milliseconds(0)));
    std::size_t taken = 0;
    std::thread taker([&] {
        SendQueue::Burst burst;
        while (queue.take(burst)) {
            taken += burst.pending();
            burst.settle(burst.pending());
        }
    });
    // The deadline is only a failsafe: the taker needs microseconds.
    EXPECT_TRUE(queue.waitUntilIdle(std::chrono::seconds(10)));
    taker.join();
    EXPECT_EQ(taken, 2000u);
}

}  // namespace
}  // namespace zelartnet
