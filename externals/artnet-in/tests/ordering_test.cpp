// Sequence ordering per sender and universe, and coalescing: a burst between
// two deliveries goes out once per universe, with its latest data.

#include "in_test_support.h"

#include <string>

namespace in_test {
namespace {

using zelartnet::testkit::pattern;

class Ordering : public InTest {};

TEST_F(Ordering, ANonZeroSequenceUpToTwentyBehindTheSameSendersIsDropped) {
    struct Case {
        const char *name;
        std::vector<std::uint8_t> sequences;
        std::vector<bool> taken;
    };
    const Case cases[] = {
        {"ascending", {1, 2, 3, 10}, {true, true, true, true}},
        {"one back", {10, 9, 11}, {true, false, true}},
        {"a repeat is not older", {10, 10}, {true, true}},
        {"wraps from 255 to 1", {254, 255, 1, 2}, {true, true, true, true}},
        {"across the wrap, behind", {2, 255, 254}, {true, false, false}},
        {"20 behind is dropped", {30, 10}, {true, false}},
        {"21 behind is a sender that started again", {31, 10}, {true, true}},
        {"0 is always taken", {100, 0, 50}, {true, true, true}},
        {"0 ends ordering until the next", {100, 0, 50, 49}, {true, true, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Box &box = create("zel.artnet.in");
        Sender sender;
        std::size_t expected = 0;
        for (std::size_t i = 0; i < c.sequences.size(); ++i) {
            // Different data each time, so a frame taken always goes out.
            const Bytes data = pattern(8, static_cast<unsigned>(i));
            sender.send(0, data, c.sequences[i]);
            receiveAndDeliver(box, static_cast<t_atom_long>(i + 1));
            if (c.taken[i]) ++expected;
            const std::vector<Output> out = outputs(box);
            ASSERT_EQ(out.size(), expected) << "after sequence " << int{c.sequences[i]};
            if (c.taken[i]) {
                EXPECT_EQ(out.back().values, values(data));
            }
        }
        const t_atom_long dropped = static_cast<t_atom_long>(c.sequences.size() - expected);
        EXPECT_EQ(stats(box).outOfOrder, dropped);
        host().free_box(&box);
    }
}

TEST_F(Ordering, EachSenderAndUniverseKeepsItsOwnSequence) {
    if (underWine()) GTEST_SKIP() << "Wine sends every loopback datagram from 127.0.0.1";
    Box &box = create("zel.artnet.in @num_universes 2");
    Sender a("127.0.0.5"), b("127.0.0.6");
    a.send(0, pattern(4, 1), 100);
    b.send(0, pattern(4, 2), 5);   // another sender: taken
    a.send(1, pattern(4, 3), 5);   // another universe: taken
    a.send(0, pattern(4, 4), 99);  // behind a's 100 on universe 0: dropped
    receiveAndDeliver(box, 4);
    const std::vector<Output> out = outputs(box);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].values, values(pattern(4, 2)));
    EXPECT_EQ(out[1].values, values(pattern(4, 3)));
    EXPECT_EQ(stats(box).outOfOrder, 1);
}

TEST_F(Ordering, ABurstGoesOutOncePerUniverseWithItsLatestData) {
    Box &box = create("zel.artnet.in @num_universes 3");
    Sender sender;
    constexpr int frames = 300;
    for (int i = 0; i < frames; ++i) {
        const auto sequence = static_cast<std::uint8_t>(i % 255 + 1);
        sender.send(0, pattern(512, static_cast<unsigned>(i)), sequence);
        sender.send(2, pattern(64, static_cast<unsigned>(i + 7)), sequence);
    }
    waitReceived(box, 2 * frames);
    EXPECT_TRUE(outputs(box).empty());
    // One delivery pending, however many datagrams asked for it.
    EXPECT_EQ(host().run_deferred(), 1u);
    EXPECT_EQ(host().run_deferred(), 0u);
    const std::vector<Output> out = outputs(box);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].portAddress, 0);
    EXPECT_EQ(out[0].values, values(pattern(512, frames - 1)));
    EXPECT_EQ(out[1].portAddress, 2);
    EXPECT_EQ(out[1].values, values(pattern(64, frames - 1 + 7)));
    const Stats s = stats(box);
    EXPECT_EQ(s.received, 2 * frames);
    EXPECT_EQ(s.delivered, 2);
    EXPECT_EQ(s.coalesced, 2 * (frames - 1));
    EXPECT_EQ(s.outOfOrder, 0);
}

TEST_F(Ordering, AWideWindowGoesOutInPortAddressOrderOverSeveralDeliveries) {
    // More universes than one delivery takes: the rest follow in the next ones.
    Box &box = create("zel.artnet.in @num_universes 600");
    Sender sender;
    for (unsigned u = 600; u-- > 0;) sender.send(u, pattern(2, u));
    waitReceived(box, 600);
    std::size_t deliveries = 0;
    while (host().run_deferred() > 0) ++deliveries;
    EXPECT_EQ(deliveries, 3u);  // 256 + 256 + 88
    const std::vector<Output> out = outputs(box);
    ASSERT_EQ(out.size(), 600u);
    for (unsigned u = 0; u < 600; ++u) {
        ASSERT_EQ(out[u].portAddress, static_cast<t_atom_long>(u));
        ASSERT_EQ(out[u].values, values(pattern(2, u)));
    }
}

}  // namespace
}  // namespace in_test
