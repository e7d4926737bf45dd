// What a zel.artnet.timecode box sends for `h m s f` and `time h m s f`: one
// ArtTimeCode with the box's type and stream to its destination, and nothing,
// with one console line, for a time that does not exist or is no number.
#include "timecode_test_support.h"

#include <limits>

namespace timecode_test {
namespace {

using zelartnet::testkit::Capture;

class SendTest : public TimecodeTest {};

TEST_F(SendTest, ATimeGoesOutAsOlasVectorForThatTime) {
    Capture capture("127.0.0.2");
    Box &box = create("zel.artnet.timecode @unicast 1 @unicast_ip 127.0.0.2");
    box.send_list(maxhost::atoms(10, 20, 30, 11));
    const std::vector<Bytes> got = capture.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], olaSmpteVector);
    EXPECT_TRUE(errorTexts().empty()) << ::testing::PrintToString(errorTexts());
}

// The type by name or number and the stream travel in every datagram; a box
// that listens to every stream (-1) sends as the master.
TEST_F(SendTest, TypeAndStreamTravelWithTheTime) {
    Capture capture("127.0.0.2");
    Box &box = create("zel.artnet.timecode @unicast 1 @unicast_ip 127.0.0.2");
    const struct {
        const char *type;
        const char *stream;
        unsigned wireType, wireStream;
    } cases[] = {{"film", "0", 0, 0},   {"ebu", "7", 1, 7}, {"df", "255", 2, 255},
                 {"smpte", "-1", 3, 0}, {"1", "3", 1, 3},   {"2", "0", 2, 0}};
    for (const auto &c : cases) {
        box.send_text(std::string("type ") + c.type);
        box.send_text(std::string("stream ") + c.stream);
        box.send_text("time 1 2 3 4");
    }
    const std::vector<Bytes> got = capture.waitFor(std::size(cases));
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], timecodeDatagram(1, 2, 3, 4, cases[i].wireType, cases[i].wireStream))
            << cases[i].type << " " << cases[i].stream;
    }
    EXPECT_TRUE(errorTexts().empty()) << ::testing::PrintToString(errorTexts());
}

// Each refused input posts one line and sends nothing: the valid time sent
// after them is the only datagram, and the queue is in order.
TEST_F(SendTest, ATimeThatDoesNotExistOrIsNoNumberIsRefused) {
    Capture capture("127.0.0.2");
    Box &box = create("zel.artnet.timecode @unicast 1 @unicast_ip 127.0.0.2");
    const struct {
        const char *type;
        const char *message;
        const char *error;
    } cases[] = {
        {"smpte", "24 0 0 0", "list: hours 24 is not below 24 in smpte timecode"},
        {"ebu", "0 0 0 30", "list: frames 30 is not below 25 in ebu timecode"},
        {"ebu", "time 0 0 0 25", "time: frames 25 is not below 25 in ebu timecode"},
        {"film", "time 0 0 0 24", "time: frames 24 is not below 24 in film timecode"},
        {"smpte", "time 0 60 0 0", "time: minutes 60 is not below 60 in smpte timecode"},
        {"smpte", "time 0 0 0 -1", "time: frames -1 is below 0 in smpte timecode"},
        {"df", "time 0 1 0 0", "time: frames 0 does not exist at 00:01:00 in drop-frame in df timecode"},
        {"smpte", "time 1 2 foo 4", "time: \"foo\" is not a number"},
        {"smpte", "time 1 2 3", "time: needs 4 numbers, hours minutes seconds frames; got 3"},
        {"smpte", "1 2 3 4 5", "list: needs 4 numbers, hours minutes seconds frames; got 5"},
        {"smpte", "time 1 2 3.5 4", "time: 3.5 is not a whole number"},
        {"smpte", "time", "time: needs 4 numbers, hours minutes seconds frames; got 0"},
    };
    for (const auto &c : cases) {
        box.send_text(std::string("type ") + c.type);
        host().clear_console();
        box.send_text(c.message);
        EXPECT_EQ(errorTexts(), std::vector<std::string>{c.error}) << c.message;
    }
    box.send_text("type smpte");
    box.send_text("time 23 59 59 29");
    // The engine sends in order, so the valid time queues behind anything a
    // refused input might have sent: the first datagram to arrive must be it.
    const std::vector<Bytes> got = capture.waitFor(1);
    ASSERT_FALSE(got.empty()) << "the valid time never arrived";
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(got.front(), timecodeDatagram(23, 59, 59, 29, 3));
}

// A whole number too large for any field is out of that field's range, in the
// words of every other: not "not a whole number", as fractions are. Fields
// are read in order, each checked to be a number, then whole, then in range.
TEST_F(SendTest, AWholeNumberOfAnySizeIsOutOfRangeNotAFraction) {
    Capture capture("127.0.0.2");
    Box &box = create("zel.artnet.timecode @unicast 1 @unicast_ip 127.0.0.2");
    const t_atom_long most = std::numeric_limits<t_atom_long>::max();
    const t_atom_long least = std::numeric_limits<t_atom_long>::min();
    const struct {
        const char *selector;
        maxhost::Atoms time;
        std::string error;
    } cases[] = {
        {"time", maxhost::atoms(10000000, 0, 0, 0), "time: hours 10000000 is not below 24 in smpte timecode"},
        {"time", maxhost::atoms(0, 0, 0, 1e7), "time: frames 10000000 is not below 30 in smpte timecode"},
        {"time", maxhost::atoms(0, 0, 2e6, 0), "time: seconds 2000000 is not below 60 in smpte timecode"},
        {"list", maxhost::atoms(0, most, 0, 0),
         "list: minutes " + std::to_string(most) + " is not below 60 in smpte timecode"},
        {"list", maxhost::atoms(least, 0, 0, 0),
         "list: hours " + std::to_string(least) + " is below 0 in smpte timecode"},
        // A float atom is a C float in a 32-bit Max: 1e30 is as large as both hold.
        {"locate", maxhost::atoms(0, 1e30, 0, 0), "locate: minutes 1e+30 is not below 60 in smpte timecode"},
        {"locate", maxhost::atoms(0, 0, -3e9, 0), "locate: seconds -3000000000 is below 0 in smpte timecode"},
        {"time", maxhost::atoms(1e7, 0, 0, 0.5), "time: 0.5 is not a whole number"},
        {"time", maxhost::atoms(1e7, 0, 0, "foo"), "time: \"foo\" is not a number"},
        {"time", maxhost::atoms(25, 1e7, 0, 0), "time: hours 25 is not below 24 in smpte timecode"},
    };
    for (const auto &c : cases) {
        host().clear_console();
        box.send(c.selector, c.time);
        EXPECT_EQ(errorTexts(), std::vector<std::string>{c.error})
            << c.selector << " " << maxhost::atoms_text(c.time);
    }
    // The refused locates left the cue where it was: a run starts at 0.
    box.send_text("run 1");
    host().advance(0);
    box.send_text("run 0");
    box.send_text("time 23 59 59 29");
    const std::vector<Bytes> got = capture.waitFor(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], timecodeDatagram(0, 0, 0, 0, 3));
    EXPECT_EQ(got[1], timecodeDatagram(23, 59, 59, 29, 3));
}

// A type that is no type is refused and the one in force stays; so does a
// value that is no number for a numeric attribute.
TEST_F(SendTest, BadSettingsLeaveTheOnesInForce) {
    Box &box = create("zel.artnet.timecode @type df @stream 4");
    const struct {
        const char *message;
        const char *error;
    } cases[] = {
        {"type pal", "type: \"pal\" is not a timecode type (film, ebu, df, smpte or 0 to 3)"},
        {"type 4", "type: 4 is not a timecode type (film, ebu, df, smpte or 0 to 3)"},
        {"type 1.5", "type: 1.5 is not a timecode type (film, ebu, df, smpte or 0 to 3)"},
        {"stream foo", "stream: \"foo\" is not a number"},
        {"unicast_ip 300.1.1.1", "300.1.1.1 is not a valid IP address"},
    };
    for (const auto &c : cases) {
        host().clear_console();
        box.send_text(c.message);
        EXPECT_EQ(errorTexts(), std::vector<std::string>{c.error}) << c.message;
    }
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("type")), "2");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("stream")), "4");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("unicast_ip")), "127.0.0.1");
}

// A patch reads every attribute and sets it back to what it read, each as its
// message: the box takes all of them and nothing changes.
TEST_F(SendTest, EveryAttributeReadsAndSetsBackFromAPatch) {
    Box &box = create("zel.artnet.timecode @type df @stream 4 @unicast 0 @alt_broadcast_ip 1");
    EXPECT_EQ(maxhost::testing::attributesAPatchCannotReadAndSetBack(box), std::vector<std::string>{});
}

}  // namespace
}  // namespace timecode_test
