// What a zel.artnet.timecode box puts out for the ArtTimeCode that reaches the
// process: the source, the type and the time, right to left, on the main
// thread; the newest of one turn only; the box's stream only, or every stream
// with -1; protocol version 14 or later only.
#include "timecode_test_support.h"

#include "artnet/engine/art_net_core.h"
#include "artnet/engine/input_listener.h"
#include "no_port_listener.h"

#include <atomic>

namespace timecode_test {
namespace {

using zelartnet::testkit::RawSocket;

// Registered after the boxes' listeners: once it has counted an ArtTimeCode,
// every box has been offered it (the engine serves its listeners in order, on
// one thread). Natively the boxes and the test share one engine.
class TimecodeCounter : public zelexternals::NoPortListener {
public:
    void deliverTimecode(const zelartnet::PacketArtTimecode &, const zelartnet::DatagramSource &) override {
        ++count_;
    }
    bool waitFor(int count) const {
        return zelartnet::testkit::eventually([&] { return count_.load() >= count; }, 10s);
    }

private:
    std::atomic<int> count_{0};
};

struct EngineWatch {
    std::shared_ptr<zelartnet::ArtNetCore> core = zelartnet::ArtNetCore::instance();
    std::shared_ptr<TimecodeCounter> counter = std::make_shared<TimecodeCounter>();
    EngineWatch() { core->addInputListener(counter); }
};

// The tests' sender, and the address the box reports for it: under Wine every
// datagram on loopback comes from 127.0.0.1.
const char *const peerAddress = "127.0.0.5";
std::string peerSource() {
    return zelartnet::testkit::underWine() ? "127.0.0.1" : peerAddress;
}
std::string masterSource() {
    return "2 source " + peerSource() + " 0";
}

class ReceiveTest : public TimecodeTest {};

TEST_F(ReceiveTest, EachTimecodeGoesOutAsSourceTypeAndTimeOnTheMainThread) {
    Box &box = create("zel.artnet.timecode");
    EngineWatch engine;
    RawSocket peer;
    peer.bind(peerAddress, 0);
    const struct {
        Bytes datagram;
        std::vector<std::string> out;
    } cases[] = {
        {olaSmpteVector, {masterSource(), "1 smpte", "0 list 10 20 30 11"}},
        {timecodeDatagram(1, 2, 3, 23, 0), {masterSource(), "1 film", "0 list 1 2 3 23"}},
        {timecodeDatagram(23, 59, 59, 24, 1), {masterSource(), "1 ebu", "0 list 23 59 59 24"}},
        {timecodeDatagram(0, 1, 0, 2, 2), {masterSource(), "1 df", "0 list 0 1 0 2"}},
        // A type Art-Net does not define goes out as its number, fields as they came.
        {timecodeDatagram(99, 0, 0, 0, 9), {masterSource(), "1 int 9", "0 list 99 0 0 0"}},
    };
    int sent = 0;
    for (const auto &c : cases) {
        peer.sendTo(c.datagram, "127.0.0.1");
        ASSERT_TRUE(engine.counter->waitFor(++sent));
        // Nothing on the I/O thread: it waits for the main thread.
        EXPECT_TRUE(box.events().empty());
        host().run_deferred();
        EXPECT_EQ(texts(box), c.out);
        for (const maxhost::OutletEvent &e : box.events()) EXPECT_TRUE(e.on_main) << e.text();
        box.clear_events();
    }
}

// Three arrive before the main thread's turn: only the newest goes out.
TEST_F(ReceiveTest, TheNewestOfOneTurnWins) {
    Box &box = create("zel.artnet.timecode");
    EngineWatch engine;
    RawSocket peer;
    peer.bind(peerAddress, 0);
    for (unsigned f = 1; f <= 3; ++f) peer.sendTo(timecodeDatagram(0, 0, 0, f, 3), "127.0.0.1");
    ASSERT_TRUE(engine.counter->waitFor(3));
    host().run_deferred();
    EXPECT_EQ(texts(box), (std::vector<std::string>{masterSource(), "1 smpte", "0 list 0 0 0 3"}));
}

// The box's stream only (0 by default), or every one with -1; the filter
// follows a change at once.
TEST_F(ReceiveTest, TheStreamAttributeFilters) {
    Box &master = create("zel.artnet.timecode");
    Box &seven = create("zel.artnet.timecode @stream 7");
    Box &any = create("zel.artnet.timecode @stream -1");
    EngineWatch engine;
    RawSocket peer;
    peer.bind(peerAddress, 0);
    const struct {
        unsigned stream;
        bool master, seven, any;
    } cases[] = {{0, true, false, true}, {7, false, true, true}, {8, false, false, true}};
    int sent = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stream);
        peer.sendTo(timecodeDatagram(1, 1, 1, 1, 3, c.stream), "127.0.0.1");
        ASSERT_TRUE(engine.counter->waitFor(++sent));
        host().run_deferred();
        const std::string source = "2 source " + peerSource() + " " + std::to_string(c.stream);
        for (auto [box, wanted] : {std::pair{&master, c.master}, {&seven, c.seven}, {&any, c.any}}) {
            EXPECT_EQ(texts(*box).size(), wanted ? 3u : 0u);
            if (wanted && !texts(*box).empty()) {
                EXPECT_EQ(texts(*box).front(), source);
            }
            box->clear_events();
        }
    }
    seven.send_text("stream 8");
    peer.sendTo(timecodeDatagram(1, 1, 1, 1, 3, 8), "127.0.0.1");
    ASSERT_TRUE(engine.counter->waitFor(++sent));
    host().run_deferred();
    EXPECT_EQ(texts(seven).size(), 3u);
    EXPECT_TRUE(texts(master).empty());
}

// Art-Net 4 asks a receiver to ignore every packet below protocol version 14.
// After each, an ArtTimeCode of another stream, which the box does not put
// out, shows that the engine has dealt with it.
TEST_F(ReceiveTest, AnArtTimeCodeBelowVersion14IsNotPutOut) {
    Box &box = create("zel.artnet.timecode");
    EngineWatch engine;
    RawSocket peer;
    peer.bind(peerAddress, 0);
    int counted = 0;
    for (unsigned version : {0u, 1u, 13u, 14u, 15u, 0x0Du << 8, 0xFFu << 8}) {
        SCOPED_TRACE(version);
        const bool taken = version >= 14;
        Bytes datagram = timecodeDatagram(1, 2, 3, 4, 3);
        datagram[10] = static_cast<std::uint8_t>(version >> 8);
        datagram[11] = static_cast<std::uint8_t>(version & 0xFF);
        peer.sendTo(datagram, "127.0.0.1");
        peer.sendTo(timecodeDatagram(0, 0, 0, 0, 3, 9), "127.0.0.1");
        counted += taken ? 2 : 1;
        ASSERT_TRUE(engine.counter->waitFor(counted));
        host().run_deferred();
        const std::vector<std::string> wanted{masterSource(), "1 smpte", "0 list 1 2 3 4"};
        EXPECT_EQ(texts(box), taken ? wanted : std::vector<std::string>());
        box.clear_events();
    }
}

// Forty new senders in one second of host time, one frame each: every frame
// goes out, the first ten with their source line, the other thirty without;
// only those ten addresses become symbols, which Max would keep for good.
// Once the second is over, one source_overflow line counts the thirty; a sender
// the box knows keeps its source line with every frame, and one held back is
// announced in a later second.
TEST_F(ReceiveTest, NewSendersAreAnnouncedAtMostTenASecondAndKnownOnesWithEveryFrame) {
    if (zelartnet::testkit::underWine()) {
        GTEST_SKIP() << "under Wine every datagram on loopback comes from 127.0.0.1";
    }
    Box &box = create("zel.artnet.timecode");
    EngineWatch engine;
    int sent = 0;
    const auto sendFrom = [&](const std::string &address, unsigned frame) {
        RawSocket socket;
        socket.bind(address.c_str(), 0);
        socket.sendTo(timecodeDatagram(1, 0, 0, frame, 3), "127.0.0.1");
        ASSERT_TRUE(engine.counter->waitFor(++sent));
        host().run_deferred();
    };
    const auto sender = [](int n) { return "127.0.9." + std::to_string(n); };
    const auto frameOut = [](const std::string &source, unsigned frame) {
        std::vector<std::string> lines;
        if (!source.empty()) lines.push_back("2 source " + source + " 0");
        lines.push_back("1 smpte");
        lines.push_back("0 list 1 0 0 " + std::to_string(frame));
        return lines;
    };
    // One frame first, so that the lines' own symbols exist, in a second of
    // its own.
    sendFrom(peerAddress, 0);
    host().advance(1000);
    box.clear_events();
    const std::size_t symbols = host().symbol_count();

    std::vector<std::string> wanted;
    for (int n = 1; n <= 40; ++n) {
        sendFrom(sender(n), static_cast<unsigned>(n % 30));
        const std::vector<std::string> frame = frameOut(n <= 10 ? sender(n) : "", n % 30);
        wanted.insert(wanted.end(), frame.begin(), frame.end());
    }
    EXPECT_EQ(texts(box), wanted);
    EXPECT_EQ(host().symbol_count(), symbols + 10);
    box.clear_events();

    // The second ends: the overflow clock wakes a delivery with nothing else to say.
    host().advance(1000);
    EXPECT_EQ(texts(box), std::vector<std::string>{"2 source_overflow 30"});
    box.clear_events();
    sendFrom(sender(1), 1);
    sendFrom(sender(25), 2);
    sendFrom(sender(1), 3);
    wanted = frameOut(sender(1), 1);
    for (const auto &frame : {frameOut(sender(25), 2), frameOut(sender(1), 3)}) {
        wanted.insert(wanted.end(), frame.begin(), frame.end());
    }
    EXPECT_EQ(texts(box), wanted);
    for (const maxhost::OutletEvent &e : box.events()) EXPECT_TRUE(e.on_main) << e.text();
}

}  // namespace
}  // namespace timecode_test
