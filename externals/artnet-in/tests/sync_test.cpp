// ArtSync as a box honours it, fed by test sockets that write Art-Net
// themselves: once synchronous, a frame of many universes goes out whole, in
// one turn of the main thread, at its ArtSync; 4 s without one, frames go out
// as they come again; an ArtSync from another address than the ArtDmx's, and
// one while two senders feed the window, are ignored; artsync 0 ignores all;
// an ArtSync below protocol version 14 never reaches the box.

#include "../artnet_in.h"
#include "in_test_support.h"

#include <string>

namespace in_test {
namespace {

using zelartnet::testkit::pattern;

class Sync : public InTest {
protected:
    // A first frame of universe 0 (out at once: a box starts non-synchronous)
    // and an ArtSync, after which the box holds frames for the next one.
    void makeSynchronous(Box &box, Sender &sender) {
        sender.send(0, pattern(8, 1));
        receiveAndDeliver(box, 1);
        ASSERT_EQ(outputs(box).size(), 1u) << "a box starts putting out frames as they come";
        sender.sendSync();
        waitSyncs(box, 1);
        // The delivery that the ArtSync asked for arms the 4 s timer.
        host().run_deferred();
        ASSERT_EQ(stats(box).syncsTaken, 1);
        received_ = 1;
    }

    // Sends `universes` frames, the last Port-Address first, and waits until
    // the box took them in; the main thread runs once, as Max would meanwhile.
    void sendFrame(Box &box, Sender &sender, unsigned universes, unsigned seed) {
        for (unsigned u = universes; u-- > 0;) sender.send(u, pattern(8, seed + u));
        received_ += universes;
        waitReceived(box, received_);
        host().run_deferred();
    }

    t_atom_long received_ = 0;
};

TEST_F(Sync, AFrameOfManyUniversesGoesOutWholeInOneTurnAtItsArtSync) {
    // More universes than one delivery puts out when frames come as they come.
    constexpr unsigned universes = ARTNET_IN_UNIVERSES_PER_DELIVERY + 44;
    Box &box = create("zel.artnet.in @num_universes " + std::to_string(universes));
    Sender sender;
    makeSynchronous(box, sender);
    sendFrame(box, sender, universes, 100);
    EXPECT_EQ(outputs(box).size(), 1u) << "nothing before the ArtSync";

    sender.sendSync();
    waitSyncs(box, 2);
    host().run_deferred();  // one turn: a queue element set again waits for the next
    const std::vector<Output> out = outputs(box);
    ASSERT_EQ(out.size(), 1u + universes);
    for (unsigned u = 0; u < universes; ++u) {
        EXPECT_EQ(out[1 + u].portAddress, u);
        EXPECT_EQ(out[1 + u].values, values(pattern(8, 100 + u))) << "universe " << u;
    }
    EXPECT_EQ(stats(box).syncsTaken, 2);
    EXPECT_EQ(stats(box).syncsIgnored, 0);
}

TEST_F(Sync, FourSecondsWithoutArtSyncPutOutWhatIsHeldAndFramesGoOutAsTheyComeAgain) {
    Box &box = create("zel.artnet.in @num_universes 4");
    Sender sender;
    makeSynchronous(box, sender);  // at 0 ms of the scheduler's time
    host().advance(3000);
    sendFrame(box, sender, 4, 10);
    // A second ArtSync at 3 s puts the frame out and starts the 4 s again.
    sender.sendSync();
    waitSyncs(box, 2);
    host().run_deferred();
    ASSERT_EQ(outputs(box).size(), 5u);
    sendFrame(box, sender, 4, 20);
    host().advance(3999);  // 6.999 s: 3.999 s after the last ArtSync
    EXPECT_EQ(outputs(box).size(), 5u) << "held until 4 s after the last ArtSync";
    host().advance(1);
    std::vector<Output> out = outputs(box);
    ASSERT_EQ(out.size(), 9u) << "the held frame goes out 4 s after the last ArtSync";
    for (unsigned u = 0; u < 4; ++u) EXPECT_EQ(out[5 + u].values, values(pattern(8, 20 + u)));

    // Non-synchronous again: each frame goes out as it comes.
    sender.send(2, pattern(8, 30));
    receiveAndDeliver(box, received_ + 1);
    out = outputs(box);
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out.back().portAddress, 2);
    EXPECT_EQ(out.back().values, values(pattern(8, 30)));
}

TEST_F(Sync, AnArtSyncFromAnotherAddressThanTheArtDmxIsIgnored) {
    if (underWine()) GTEST_SKIP() << "Wine sends every loopback datagram from 127.0.0.1";
    Box &box = create("zel.artnet.in @num_universes 2");
    Sender sender, other("127.0.0.2");
    makeSynchronous(box, sender);
    sendFrame(box, sender, 2, 10);
    other.sendSync();
    waitSyncs(box, 2);
    host().run_deferred();
    EXPECT_EQ(outputs(box).size(), 1u) << "the other address's ArtSync put the frame out";
    EXPECT_EQ(stats(box).syncsIgnored, 1);
    sender.sendSync();
    waitSyncs(box, 3);
    host().run_deferred();
    EXPECT_EQ(outputs(box).size(), 3u);
    EXPECT_EQ(stats(box).syncsTaken, 2);
}

TEST_F(Sync, WhileTwoSendersFeedTheWindowArtSyncIsIgnoredAndNothingIsHeld) {
    if (underWine()) GTEST_SKIP() << "Wine sends every loopback datagram from 127.0.0.1";
    Box &box = create("zel.artnet.in @num_universes 2");
    Sender sender, other("127.0.0.2");
    makeSynchronous(box, sender);
    sender.send(0, pattern(8, 10));
    waitReceived(box, 2);
    host().run_deferred();
    ASSERT_EQ(outputs(box).size(), 1u);
    // A second sender: merging, so the held frame goes out with its own.
    other.send(1, pattern(8, 20));
    receiveAndDeliver(box, 3);
    std::vector<Output> out = outputs(box);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].values, values(pattern(8, 10)));
    EXPECT_EQ(out[2].values, values(pattern(8, 20)));
    // Each sender's ArtSync is ignored, and frames keep going out as they come.
    sender.send(0, pattern(8, 11));
    receiveAndDeliver(box, 4);
    sender.sendSync();
    waitSyncs(box, 2);
    other.send(1, pattern(8, 21));
    receiveAndDeliver(box, 5);
    other.sendSync();
    waitSyncs(box, 3);
    sender.send(0, pattern(8, 12));
    receiveAndDeliver(box, 6);
    out = outputs(box);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[5].values, values(pattern(8, 12)));
    EXPECT_EQ(stats(box).syncsTaken, 1);
    EXPECT_EQ(stats(box).syncsIgnored, 2);
}

TEST_F(Sync, ArtSyncZeroPutsOutWhatIsHeldAndIgnoresEveryArtSync) {
    Box &box = create("zel.artnet.in @num_universes 2");
    Sender sender;
    makeSynchronous(box, sender);
    sendFrame(box, sender, 2, 10);
    ASSERT_EQ(outputs(box).size(), 1u);
    box.send_text("artsync 0");
    host().run_deferred();
    EXPECT_EQ(outputs(box).size(), 3u) << "what was held goes out when artsync goes to 0";
    sender.sendSync();
    waitSyncs(box, 2);
    sendFrame(box, sender, 2, 20);
    EXPECT_EQ(outputs(box).size(), 5u) << "frames go out as they come";
    EXPECT_EQ(stats(box).syncsTaken, 1);
    EXPECT_EQ(stats(box).syncsIgnored, 1);
}

// Art-Net 4 asks a node to ignore every packet below protocol version 14: such
// an ArtSync makes no box synchronous, and the next frame goes out as it comes.
TEST_F(Sync, AnArtSyncBelowVersion14IsNotTaken) {
    Box &box = create("zel.artnet.in @num_universes 2");
    Sender sender;
    t_atom_long received = 0;
    for (unsigned version : {13u, 0u, 0x0Du << 8}) {
        SCOPED_TRACE(version);
        const bool taken = version >= 14;
        sender.send(0, pattern(8, version));
        receiveAndDeliver(box, ++received);
        sender.sendSync(version);
        // From the same socket, so the engine takes it in after the ArtSync.
        sender.send(1, pattern(8, version + 1));
        receiveAndDeliver(box, ++received);
        const Stats s = stats(box);
        EXPECT_EQ(s.syncsTaken + s.syncsIgnored, taken ? 1 : 0);
        EXPECT_EQ(outputs(box).size(), taken ? 1u : 2u) << "the frame after the ArtSync";
        if (taken) break;  // synchronous from here on
        box.clear_events();
    }
}

}  // namespace
}  // namespace in_test
