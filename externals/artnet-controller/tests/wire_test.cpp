// Every output of a box on real UDP: universes, Lengths, Port-Addresses,
// sequence values, blackout data and one bang per output.

#include "controller_test_support.h"

#include "artnet/wire/packet_art_poll.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/poll_reply.h"

#include <set>

namespace controller_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ramp(std::size_t count, unsigned seed) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>((i * 7 + seed) % 251 + 1);
    return out;
}

Atoms asList(const Bytes &values) {
    Atoms out;
    for (std::uint8_t v : values) out.push_back(maxhost::make_atom(static_cast<t_atom_long>(v)));
    return out;
}

class Wire : public WireTest {};

struct SizeCase {
    const char *arguments;
    std::size_t channelCount;
    std::uint16_t firstPortAddress;
};

TEST_F(Wire, UniversesLengthsPortAddressesAndData) {
    const SizeCase cases[] = {
        {"@num_channels 1", 1, 0},
        {"@num_channels 511", 511, 0},
        {"@num_channels 600", 600, 0},
        {"@num_universes 2", 1024, 0},
        {"@num_channels 1537 @universe 3", 1537, 3},
        {"@universe 15 @num_universes 2", 1024, 15},
        {"@net 1 @subnet 2 @universe 3 @num_universes 3", 1536, 0x123},
        {"@net 127 @subnet 15 @universe 15 @num_universes 2", 1024, 0x7FFF},
        {"@net 127 @subnet 15 @universe 14 @num_channels 1025", 1025, 0x7FFE},
        {"@num_universes 40", 40 * 512, 0},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.arguments);
        host().reset();
        // Universes past Port-Address 32767 are not sent.
        const std::size_t universes =
            std::min<std::size_t>((c.channelCount + 511) / 512, 32768u - c.firstPortAddress);
        auto [box, probe] = createProbed(1, c.arguments, universes);
        const Bytes values = ramp(c.channelCount, static_cast<unsigned>(universes));
        box->send_list(asList(values));
        const std::vector<Frame> frames = probe.expectOutput();
        ASSERT_EQ(frames.size(), universes);
        for (std::size_t k = 0; k < universes; ++k) {
            SCOPED_TRACE(k);
            const std::size_t length = std::min<std::size_t>(512, c.channelCount - 512 * k);
            // An odd count goes out with one zero channel more: Length is even.
            const std::size_t sent = length + length % 2;
            Bytes expected(values.begin() + static_cast<long>(512 * k),
                           values.begin() + static_cast<long>(512 * k + length));
            expected.resize(sent, 0);
            EXPECT_EQ(frames[k].portAddress, static_cast<std::uint16_t>(c.firstPortAddress + k));
            EXPECT_EQ(frames[k].length, sent);
            EXPECT_EQ(frames[k].datagramSize, 18 + sent);
            EXPECT_EQ(frames[k].physical, 0);
            EXPECT_EQ(frames[k].data, expected);
        }
    }
}

TEST_F(Wire, SequenceRunsOneTo255AndWrapsPastZeroOverManyOutputs) {
    auto [box, probe] = createProbed(0, "@num_universes 2", 2);
    // The 300 outputs carry s, s + 1, .. 255, 1, .. and the probe checks each
    // against the one before.
    std::uint8_t first = 0;
    for (int i = 0; i < 300; ++i) {
        box->send_bang();
        const std::vector<Frame> frames = probe.expectOutput();
        ASSERT_EQ(frames.size(), 2u);
        ASSERT_NE(frames[0].sequence, 0);
        if (i == 0) first = frames[0].sequence;
    }
    EXPECT_EQ(probe.lastSequence(), static_cast<std::uint8_t>((first - 1 + 300 - 1) % 255 + 1));
}

TEST_F(Wire, BlackoutSendsZerosAndKeepsTheValues) {
    auto [box, probe] = createProbed(1, "@num_universes 2", 2);
    const Bytes values = ramp(1024, 5);
    box->send_list(asList(values));
    probe.expectOutput();

    box->set_attr("blackout", atoms(1));
    std::vector<Frame> frames = probe.expectOutput();
    ASSERT_EQ(frames.size(), 2u);
    for (const Frame &f : frames) {
        EXPECT_EQ(f.length, 512u);
        EXPECT_EQ(f.data, Bytes(512, 0));
    }
    EXPECT_EQ(frames[1].portAddress, 1);

    box->set_attr("blackout", atoms(0));
    frames = probe.expectOutput();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].data, Bytes(values.begin(), values.begin() + 512));
    EXPECT_EQ(frames[1].data, Bytes(values.begin() + 512, values.end()));
}

TEST_F(Wire, BlackoutInModeZeroWaitsForBang) {
    auto [box, probe] = createProbed(0);
    box->send("set", atoms(9, 9, 9));
    box->set_attr("blackout", atoms(1));
    const std::vector<Frame> frames = probe.expectNoOutput();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, Bytes(512, 0));
}

TEST_F(Wire, ResizingKeepsTheRemainingValuesAndZeroesTheAddedOnes) {
    auto [box, probe] = createProbed(0, "@num_channels 1024", 2);
    const Bytes values = ramp(1024, 9);
    box->send("set", asList(values));
    box->set_attr("num_channels", atoms(100));
    probe.setUniverses(1);
    std::vector<Frame> frames = probe.expectNoOutput();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].length, 100u);
    EXPECT_EQ(frames[0].data, Bytes(values.begin(), values.begin() + 100));

    box->set_attr("num_channels", atoms(1024));
    probe.setUniverses(2);
    frames = probe.expectNoOutput();
    ASSERT_EQ(frames.size(), 2u);
    Bytes expected(values.begin(), values.begin() + 100);
    expected.resize(512, 0);
    EXPECT_EQ(frames[0].data, expected);
    EXPECT_EQ(frames[1].data, Bytes(512, 0));

    // Universe counts resize the same way.
    box->send("set", asList(values));
    box->set_attr("num_universes", atoms(1));
    probe.setUniverses(1);
    frames = probe.expectNoOutput();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, Bytes(values.begin(), values.begin() + 512));
}

TEST_F(Wire, SyncUniversesChangesNothingOnTheWire) {
    auto [box, probe] = createProbed(0, "@num_universes 3", 3);
    const Bytes values = ramp(1536, 3);
    box->send("set", asList(values));
    std::vector<std::vector<Frame>> outputs;
    for (t_atom_long sync : {1, 0, 1}) {
        box->set_attr("sync_universes", atoms(sync));
        EXPECT_EQ(attrLong(*box, "sync_universes"), sync);
        outputs.push_back(probe.expectNoOutput());
    }
    ASSERT_EQ(outputs.size(), 3u);
    for (std::size_t i = 1; i < outputs.size(); ++i) {
        ASSERT_EQ(outputs[i].size(), outputs[0].size());
        for (std::size_t k = 0; k < outputs[i].size(); ++k) {
            EXPECT_EQ(outputs[i][k].portAddress, outputs[0][k].portAddress);
            EXPECT_EQ(outputs[i][k].length, outputs[0][k].length);
            EXPECT_EQ(outputs[i][k].data, outputs[0][k].data);
        }
    }
}

TEST_F(Wire, StartAddressChangesApplyFromTheNextSend) {
    auto [box, probe] = createProbed(0, "@num_universes 2", 2);
    box->set_attr("universe", atoms(15));
    std::vector<Frame> frames = probe.expectNoOutput();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].portAddress, 15);
    EXPECT_EQ(frames[1].portAddress, 16);  // carries into the Sub-Net
    box->set_attr("net", atoms(3));
    box->set_attr("subnet", atoms(4));
    frames = probe.expectNoOutput();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].portAddress, 3 * 256 + 4 * 16 + 15);
}

TEST_F(Wire, DestinationFollowsUnicastIp) {
    UdpCapture third("127.0.0.3");
    auto [box, probe] = createProbed(0);
    // One output to 127.0.0.2 first: what the box sends there on its return
    // continues from it.
    const std::uint8_t before = probe.expectNoOutput().at(0).sequence;
    box->set_attr("unicast_ip", atoms("127.0.0.3"));
    box->send_bang();
    box->set_attr("unicast_ip", atoms("nonsense"));  // keeps 127.0.0.3
    box->send_bang();
    const std::vector<Frame> moved = third.take(2);
    ASSERT_EQ(moved.size(), 2u);
    // Neither went to 127.0.0.2: the output made once the address is back is
    // the next frame there, and in order after the last one it received.
    box->set_attr("unicast_ip", atoms("127.0.0.2"));
    box->send("set", atoms(9));
    box->send_bang();
    const std::vector<Frame> back = capture->take(1);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].sequence, nextSequence(before));
    EXPECT_EQ(back[0].data[0], 9);
}

TEST_F(Wire, OneBangPerOutputOverABurst) {
    auto [box, probe] = createProbed(1, "@num_universes 4", 4);
    const std::size_t before = bangCount(*box);
    for (int i = 0; i < 50; ++i) box->send_list(atoms(i + 1));
    EXPECT_EQ(bangCount(*box), before + 50);
    const std::vector<Frame> frames = capture->take(200);
    ASSERT_EQ(frames.size(), 200u);
    const std::uint8_t first =
        probe.lastSequence() != 0 ? nextSequence(probe.lastSequence()) : frames[0].sequence;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].sequence, sequenceAfter(first, i / 4));
        EXPECT_EQ(frames[i].portAddress, i % 4);
        if (i % 4 == 0) {
            EXPECT_EQ(frames[i].data[0], i / 4 + 1);
        }
    }
    // Nothing more came of the burst: the next output's frames come next.
    box->send_list(atoms(99));
    const std::vector<Frame> next = capture->take(4);
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(next[0].sequence, nextSequence(frames.back().sequence));
    EXPECT_EQ(next[0].data[0], 99);
}

TEST_F(Wire, ClockOutputsReachTheWireFromTheSchedulerThread) {
    auto [box, probe] = createProbed(4, "@num_universes 2 @framerate 20", 2);
    box->send("set", atoms(42));
    box->clear_events();
    for (int i = 0; i < 5; ++i) {
        host().advance(50);
        const std::vector<Frame> frames = capture->take(2);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].data[0], 42);
    }
    const std::vector<maxhost::OutletEvent> events = box->events();
    ASSERT_EQ(events.size(), 5u);
    for (const maxhost::OutletEvent &e : events) EXPECT_TRUE(e.on_scheduler) << e.text();
    (void)probe;
}

#if defined(__linux__)
// What a lighting tool learns of a box by polling, before the box has put out
// anything: its settings' Port-Addresses as the process's input ports, after
// every change. (Under Wine every loopback datagram comes from 127.0.0.1, so
// the poller below could not be told apart from the engine itself.)
TEST_F(Wire, PollRepliesAnnounceTheBoxsSettingsFromTheStart) {
    zelartnet::testkit::Capture replies("127.0.0.4");
    zelartnet::testkit::RawSocket poller;
    poller.bind("127.0.0.4", 0);
    // The input ports of the replies to one poll.
    const auto inputPortsOnPoll = [&](const std::set<int> &expected) {
        replies.clear();
        zelartnet::PacketArtPoll poll;
        std::uint8_t bytes[zelartnet::maxPacketSize];
        std::uint8_t *cursor = bytes;
        poll.write(cursor);
        poller.sendTo(Bytes(bytes, cursor), "127.0.0.1");
        std::set<int> ports;
        const auto announced = [&] {
            ports.clear();
            for (const Bytes &datagram : replies.waitFor(0, std::chrono::milliseconds(0))) {
                std::unique_ptr<zelartnet::Packet> packet;
                if (zelartnet::parsePacket(datagram.data(), datagram.size(), packet) != zelartnet::Ok)
                    continue;
                const auto *r = dynamic_cast<const zelartnet::PacketArtPollReply *>(packet.get());
                if (!r) continue;
                for (int k = 0; k < r->numPortsLo && k < 4; ++k) {
                    if ((r->portTypes[static_cast<std::size_t>(k)] & zelartnet::portTypeInput) == 0) continue;
                    ports.insert(r->netSwitch << 8 | (r->subSwitch & 0x0F) << 4 |
                                 (r->swIn[static_cast<std::size_t>(k)] & 0x0F));
                }
            }
            return ports == expected;
        };
        // Art-Net's wait for replies.
        zelartnet::testkit::eventually(announced, std::chrono::milliseconds(3000));
        return ports;
    };

    Box &box = createCaptured("@mode 0 @net 1 @subnet 2 @universe 3 @num_universes 2");
    struct Step {
        const char *setting;  // nullptr: the box as made
        std::set<int> inputPorts;
    };
    const Step steps[] = {
        {nullptr, {0x123, 0x124}},
        {"universe 7", {0x127, 0x128}},
        {"num_channels 1537", {0x127, 0x128, 0x129, 0x12A}},
        {"subnet 0", {0x107, 0x108, 0x109, 0x10A}},
        {"net 0", {7, 8, 9, 10}},
        {"num_universes 5", {7, 8, 9, 10, 11}},
        {"universe 15", {15, 16, 17, 18, 19}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.setting ? step.setting : "as made");
        if (step.setting) box.send_text(step.setting);
        EXPECT_EQ(inputPortsOnPoll(step.inputPorts), step.inputPorts);
    }
    // None of it was an output: the frames of the bang made now are the first
    // to reach the capture.
    box.send("set", atoms(77));
    box.send_bang();
    const std::vector<Frame> frames = capture->take(5);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].portAddress, 15);
    EXPECT_EQ(frames[0].data[0], 77);
    EXPECT_EQ(bangCount(box), 2u);  // the creation frame, then this bang
}
#endif

}  // namespace
}  // namespace controller_test
