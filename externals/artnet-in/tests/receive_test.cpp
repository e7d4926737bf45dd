// What a box puts out for the datagrams it receives: its window of
// Port-Addresses, every Length, `changes_only`, `bang`, `clear`, the source
// filter, the "source" messages and their bound of ten a second.

#include "in_test_support.h"

#include <memory>
#include <string>

namespace in_test {
namespace {

using zelartnet::testkit::pattern;

std::string listText(const Bytes &data) {
    std::string text = "list";
    for (std::uint8_t v : data) text += " " + std::to_string(v);
    return text;
}

class Receive : public InTest {};

TEST_F(Receive, TheWindowCarriesAcrossSubNetAndNetAndIgnoresItsNeighbours) {
    // Net 1, Sub-Net 15, Universe 14: Port-Addresses 510, 511 and 512 (Net 2).
    Box &box = create("zel.artnet.in @net 1 @subnet 15 @universe 14 @num_universes 3");
    Sender sender;
    for (unsigned address : {509u, 510u, 511u, 512u, 513u, 14u, 270u}) {
        sender.send(address, pattern(8, address));
    }
    sender.send(512, pattern(8, 1000));  // taken in after all the others
    receiveAndDeliver(box, 4);
    const std::vector<Output> out = outputs(box);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].portAddress, 510);
    EXPECT_EQ(out[0].values, values(pattern(8, 510)));
    EXPECT_EQ(out[1].portAddress, 511);
    EXPECT_EQ(out[1].values, values(pattern(8, 511)));
    EXPECT_EQ(out[2].portAddress, 512);
    EXPECT_EQ(out[2].values, values(pattern(8, 1000)));
}

TEST_F(Receive, AWindowMovedByAnAttributeTakesOnlyItsNewUniverses) {
    Box &box = create("zel.artnet.in @universe 3");
    box.send_text("universe 4");
    Sender sender;
    sender.send(3, pattern(4, 3));
    sender.send(4, pattern(4, 4));
    receiveAndDeliver(box, 1);
    const std::vector<Output> out = outputs(box);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].portAddress, 4);
}

TEST_F(Receive, EveryLengthFromOneTo512GoesOutAsAListOfExactlyThatLength) {
    Box &box = create("zel.artnet.in @num_universes 8");
    const std::size_t lengths[] = {1, 2, 3, 24, 255, 256, 511, 512};
    Sender sender;
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        sender.send(static_cast<unsigned>(i), pattern(lengths[i], static_cast<unsigned>(i)));
    }
    receiveAndDeliver(box, static_cast<t_atom_long>(std::size(lengths)));
    const std::vector<Output> out = outputs(box);
    ASSERT_EQ(out.size(), std::size(lengths));
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        SCOPED_TRACE(lengths[i]);
        EXPECT_EQ(out[i].portAddress, static_cast<t_atom_long>(i));
        EXPECT_EQ(out[i].values, values(pattern(lengths[i], static_cast<unsigned>(i))));
    }
    // The list is the datagram's Length, also when the next one is shorter.
    sender.send(7, pattern(5, 99));
    receiveAndDeliver(box, 9);
    ASSERT_EQ(outputs(box).size(), 9u);
    EXPECT_EQ(outputs(box).back().values, values(pattern(5, 99)));
}

TEST_F(Receive, ChangesOnlyPutsOutAUniverseOnlyWhenItsDataChanged) {
    Box &box = create("zel.artnet.in");
    Sender sender;
    const Bytes a = pattern(16, 1), b = pattern(16, 2);
    const Bytes shorter(a.begin(), a.end() - 1);
    struct Step {
        const Bytes *data;
        bool goesOut;
    };
    const Step steps[] = {{&a, true}, {&a, false},      {&b, true},       {&b, false},
                          {&a, true}, {&shorter, true}, {&shorter, false}};
    std::size_t expected = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        sender.send(0, *steps[i].data);
        receiveAndDeliver(box, static_cast<t_atom_long>(i + 1));
        if (steps[i].goesOut) ++expected;
        const std::vector<Output> out = outputs(box);
        ASSERT_EQ(out.size(), expected);
        EXPECT_EQ(out.back().values, values(*steps[i].data));
    }

    box.send_text("changes_only 0");
    for (int i = 0; i < 3; ++i) {
        sender.send(0, a);
        receiveAndDeliver(box, static_cast<t_atom_long>(std::size(steps)) + i + 1);
    }
    EXPECT_EQ(outputs(box).size(), expected + 3);
}

TEST_F(Receive, BangPutsOutTheLatestFrameOfEveryUniverseThatHasOne) {
    Box &box = create("zel.artnet.in @universe 2 @num_universes 4");
    box.send_bang();  // nothing received yet: nothing to put out
    EXPECT_TRUE(box.events().empty());

    Sender sender;
    sender.send(5, pattern(3, 5));
    sender.send(2, pattern(2, 2));
    sender.send(2, pattern(2, 20));
    receiveAndDeliver(box, 3);
    box.clear_events();
    box.send_bang();
    const std::vector<Output> out = outputs(box);
    ASSERT_EQ(out.size(), 2u);  // universes 3 and 4 have no frame
    EXPECT_EQ(out[0].portAddress, 2);
    EXPECT_EQ(out[0].values, values(pattern(2, 20)));
    EXPECT_EQ(out[1].portAddress, 5);
    EXPECT_EQ(out[1].values, values(pattern(3, 5)));
    EXPECT_TRUE(infoTexts(box).empty());  // senders are announced once, on delivery
    // Two universes delivered (the second frame of universe 2 replaced its
    // first), two put out by the bang.
    EXPECT_EQ(stats(box).delivered, 2 + 2);
    EXPECT_EQ(stats(box).coalesced, 1);
}

TEST_F(Receive, ClearForgetsFramesSendersAndTheirSequences) {
    Box &box = create("zel.artnet.in");
    Sender sender;
    sender.send(0, pattern(4, 1), 200);
    receiveAndDeliver(box, 1);
    EXPECT_EQ(infoTexts(box), std::vector<std::string>{"source 127.0.0.1 0"});
    box.send_text("clear");
    box.clear_events();
    box.send_bang();
    EXPECT_TRUE(box.events().empty());

    // The same data again is new after a clear, the sender too, and sequence 10
    // is not held against the 200 from before.
    sender.send(0, pattern(4, 1), 10);
    receiveAndDeliver(box, 2);
    const std::vector<Output> out = outputs(box);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].values, values(pattern(4, 1)));
    EXPECT_EQ(infoTexts(box), std::vector<std::string>{"source 127.0.0.1 0"});
    EXPECT_EQ(stats(box).outOfOrder, 0);
}

TEST_F(Receive, ClearWithADeliveryPendingLeavesNothingToPutOut) {
    Box &box = create("zel.artnet.in");
    Sender sender;
    sender.send(0, pattern(4, 1));
    waitReceived(box, 1);
    box.send_text("clear");
    host().run_deferred();
    EXPECT_TRUE(outputs(box).empty());
    EXPECT_TRUE(infoTexts(box).empty());
}

TEST_F(Receive, DisabledTheBoxIgnoresWhatArrives) {
    Box &off = create("zel.artnet.in @enabled 0");
    // The engine offers each datagram to its listeners in the order they came,
    // within one call: once the second box has it, the first was offered it.
    Box &witness = create("zel.artnet.in");
    Sender sender;
    sender.send(0, pattern(4, 1));
    receiveAndDeliver(witness, 1);
    EXPECT_TRUE(outputs(off).empty());
    EXPECT_EQ(stats(off).received, 0);

    off.send_text("enabled 1");
    sender.send(0, pattern(4, 2));
    receiveAndDeliver(off, 1);
    ASSERT_EQ(outputs(off).size(), 1u);
    EXPECT_EQ(outputs(off)[0].values, values(pattern(4, 2)));
}

TEST_F(Receive, SourceIpTakesOnlyItsSenderAndCountsTheOthers) {
    // The test's socket sends from 127.0.0.1 (on every platform, Wine included).
    Box &box = create("zel.artnet.in @source_ip 127.0.0.9");
    Sender sender;
    sender.send(0, pattern(4, 1));
    waitReceived(box, 1);
    host().run_deferred();
    EXPECT_TRUE(outputs(box).empty());
    EXPECT_EQ(stats(box).unwanted, 1);

    box.send_text("source_ip 127.0.0.1");
    sender.send(0, pattern(4, 2));
    receiveAndDeliver(box, 2);
    ASSERT_EQ(outputs(box).size(), 1u);
    EXPECT_EQ(outputs(box)[0].values, values(pattern(4, 2)));

    box.set_attr("source_ip", maxhost::atoms(""));  // any sender again
    sender.send(0, pattern(4, 3));
    receiveAndDeliver(box, 3);
    ASSERT_EQ(outputs(box).size(), 2u);
    EXPECT_EQ(stats(box).unwanted, 1);
}

TEST_F(Receive, EachNewSenderOnAUniverseIsAnnouncedOnceBeforeItsData) {
    if (underWine()) GTEST_SKIP() << "Wine sends every loopback datagram from 127.0.0.1";
    Box &box = create("zel.artnet.in @num_universes 2");
    Sender a("127.0.0.5"), b("127.0.0.6");
    a.send(0, pattern(4, 1));
    a.send(1, pattern(4, 2));
    b.send(1, pattern(4, 3));
    a.send(0, pattern(4, 4));
    receiveAndDeliver(box, 4);
    std::vector<std::string> order;
    for (const maxhost::OutletEvent &e : box.events()) {
        if (e.selector == "stats") continue;
        order.push_back(std::to_string(e.outlet) + " " + e.text());
    }
    const std::vector<std::string> expected = {
        "2 source 127.0.0.5 0", "1 int 0", "0 " + listText(pattern(4, 4)), "2 source 127.0.0.5 1",
        "2 source 127.0.0.6 1", "1 int 1", "0 " + listText(pattern(4, 3)),
    };
    EXPECT_EQ(order, expected);

    // Known senders are not announced again; a sender beyond the eight kept per
    // universe pushes out the one heard from least recently, which is new when
    // it comes back. (A second later, so that the ten announcements a second
    // allows cover what follows.)
    host().advance(1000);
    box.clear_events();
    const char *more[] = {"127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13",
                          "127.0.0.14", "127.0.0.15", "127.0.0.16"};
    t_atom_long received = 4;
    for (const char *address : more) {
        Sender s(address);
        s.send(0, pattern(4, static_cast<unsigned>(received)));
        receiveAndDeliver(box, ++received);
    }
    a.send(0, pattern(4, 50));  // 127.0.0.5 is still one of the eight
    receiveAndDeliver(box, ++received);
    std::vector<std::string> announced = infoTexts(box);
    ASSERT_EQ(announced.size(), std::size(more));
    EXPECT_EQ(announced.back(), "source 127.0.0.16 0");
    {
        Sender ninth("127.0.0.17");  // pushes out 127.0.0.10
        ninth.send(0, pattern(4, 51));
        receiveAndDeliver(box, ++received);
    }
    {
        Sender back("127.0.0.10");
        back.send(0, pattern(4, 52));
        receiveAndDeliver(box, ++received);
    }
    announced = infoTexts(box);
    ASSERT_EQ(announced.size(), std::size(more) + 2);
    EXPECT_EQ(announced[std::size(more)], "source 127.0.0.17 0");
    EXPECT_EQ(announced[std::size(more) + 1], "source 127.0.0.10 0");
}

// A flood of new senders (spoofed ones cost nothing) puts at most ten "source"
// lines a second into the patch; once the second is over, one line counts the
// senders it did not announce. Those stay unannounced; a sender new in a later
// second is announced again.
TEST_F(Receive, AtMostTenSendersASecondAreAnnouncedAndTheOthersCounted) {
    if (underWine()) GTEST_SKIP() << "Wine sends every loopback datagram from 127.0.0.1";
    constexpr unsigned flood = 30;
    Box &box = create("zel.artnet.in @num_universes 30");
    std::vector<std::unique_ptr<Sender>> senders;
    for (unsigned i = 0; i < flood; ++i) {
        senders.push_back(std::make_unique<Sender>(("127.0.0." + std::to_string(20 + i)).c_str()));
        senders.back()->send(i, pattern(4, i));
    }
    receiveAndDeliver(box, flood);
    std::vector<std::string> expected;
    for (unsigned i = 0; i < 10; ++i) {
        expected.push_back("source 127.0.0." + std::to_string(20 + i) + " " + std::to_string(i));
    }
    EXPECT_EQ(infoTexts(box), expected) << "the first ten, in Port-Address order";
    EXPECT_EQ(outputs(box).size(), flood) << "every universe's data goes out all the same";

    host().advance(999);
    EXPECT_EQ(infoTexts(box), expected) << "the second is not over";
    host().advance(1);
    expected.push_back("source_overflow 20");
    EXPECT_EQ(infoTexts(box), expected);

    // A held-back sender stays unannounced; a new one is announced at once.
    senders[25]->send(25, pattern(4, 100));
    Sender late("127.0.0.60");
    late.send(0, pattern(4, 101));
    receiveAndDeliver(box, flood + 2);
    expected.push_back("source 127.0.0.60 0");
    EXPECT_EQ(infoTexts(box), expected);
    host().advance(5000);
    EXPECT_EQ(infoTexts(box), expected) << "nothing held back, nothing to count";
}

}  // namespace
}  // namespace in_test
