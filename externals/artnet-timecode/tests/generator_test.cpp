// Running timecode on the stand-in host's virtual clock: `run 1` sends a frame
// at once and then one every frame period of the type, each scheduled from the
// start (so a period of 33.367 ms does not drift), drop-frame numbered as SMPTE
// counts it; `run 0` stops, a later `run 1` goes on; `locate` moves it.
#include "timecode_test_support.h"

#include <cmath>
#include <limits>

namespace timecode_test {
namespace {

using zelartnet::testkit::Capture;

// The datagrams the box sent before its marker time 01:01:01:01, which goes
// out behind them all on the engine's one queue; the marker itself is not kept.
std::vector<Bytes> sentBefore(Capture &capture, Box &box) {
    box.send_text("time 1 1 1 1");
    const auto isMarker = [&](const Bytes &b) { return isTimecode(b) && timeText(b) == "01:01:01:01"; };
    std::vector<Bytes> got = capture.waitUntil(
        [&](const std::vector<Bytes> &all) { return std::any_of(all.begin(), all.end(), isMarker); }, 30s);
    const auto end = std::find_if(got.begin(), got.end(), isMarker);
    EXPECT_NE(end, got.end()) << "the marker never arrived";
    got.erase(end, got.end());
    return got;
}

std::vector<std::string> timesOf(const std::vector<Bytes> &datagrams) {
    std::vector<std::string> out;
    for (const Bytes &b : datagrams) out.push_back(timeText(b));
    return out;
}

class GeneratorTest : public TimecodeTest {};

// How many frames a type has sent by a given time: one at 0 and one at every
// whole period since; a moment before a frame's time it has not gone yet.
TEST_F(GeneratorTest, FramesGoOutAtTheirTypesRateFromTheStart) {
    const struct {
        const char *type;
        double period;
        unsigned wireType;
    } cases[] = {{"film", 1000.0 / 24, 0}, {"ebu", 40, 1}, {"df", 1001.0 / 30, 2}, {"smpte", 1000.0 / 30, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        host().reset();
        Capture capture("127.0.0.2");
        Box &box =
            create(std::string("zel.artnet.timecode @unicast 1 @unicast_ip 127.0.0.2 @type ") + c.type);
        box.send_text("run 1");
        host().advance(0);
        // 300 frames later, just before and at the 301st.
        host().advance(300 * c.period - 0.01);
        EXPECT_EQ(capture.waitFor(300).size(), 300u);
        host().advance(0.02);
        box.send_text("run 0");
        const std::vector<Bytes> got = sentBefore(capture, box);
        ASSERT_EQ(got.size(), 301u);
        for (const Bytes &b : got) EXPECT_EQ(b[18], c.wireType);
        EXPECT_EQ(timeText(got[0]), "00:00:00:00");
        // 300 frames: 12 s 12 at film, 12 s at ebu, 10 s at 30 (no minute passed).
        const int fps = c.wireType == 0 ? 24 : c.wireType == 1 ? 25 : 30;
        char last[48];
        std::snprintf(last, sizeof last, "00:00:%02d:%02d", 300 / fps, 300 % fps);
        EXPECT_EQ(timeText(got[300]), last);
    }
}

// Ten minutes of drop-frame: 17 982 frames and the next, 00:10:00:00, exactly
// at 600 000 ms; every minute but the tenth begins with frame 2.
TEST_F(GeneratorTest, TenMinutesOfDropFrameAreNumberedAsSmpteCountsThem) {
    Capture capture("127.0.0.2");
    Box &box = create("zel.artnet.timecode @unicast 1 @unicast_ip 127.0.0.2 @type df");
    box.send_text("run 1");
    // Ten seconds at a time, each stretch's frames received before the next:
    // ten minutes in one burst would overrun the capture's socket under Wine.
    for (int seconds = 10; seconds <= 600; seconds += 10) {
        host().advance(10000);
        capture.waitFor(static_cast<std::size_t>(seconds) * 30000 / 1001 + 1);
    }
    box.send_text("run 0");
    const std::vector<std::string> times = timesOf(sentBefore(capture, box));
    ASSERT_EQ(times.size(), 17983u);
    EXPECT_EQ(times.back(), "00:10:00:00");
    for (int minute = 1; minute < 10; ++minute) {
        const std::size_t first = static_cast<std::size_t>(minute) * 1798 + 2;
        char before[48], at[48];
        std::snprintf(before, sizeof before, "00:%02d:59:29", minute - 1);
        std::snprintf(at, sizeof at, "00:%02d:00:02", minute);
        EXPECT_EQ(times[first - 1], before) << "minute " << minute;
        EXPECT_EQ(times[first], at) << "minute " << minute;
    }
    for (std::size_t i = 1; i < times.size(); ++i) {
        ASSERT_LT(times[i - 1], times[i]) << "frame " << i;
    }
}

// run 0 stops where it was; run 1 goes on with the frame that was due next;
// locate while running jumps there at once; a type change while running goes
// on from the time that was due, in the new type's frames.
TEST_F(GeneratorTest, StopResumeLocateAndTypeChange) {
    Capture capture("127.0.0.2");
    Box &box = create("zel.artnet.timecode @unicast 1 @unicast_ip 127.0.0.2 @type ebu");
    box.send_text("locate 0 0 59 23");
    box.send_text("run 1");
    host().advance(80);  // 00:00:59:23, :24, 00:01:00:00
    box.send_text("run 0");
    host().advance(1000);
    box.send_text("run 1");
    host().advance(40);  // :01, :02
    box.send_text("locate 2 0 0 0");
    host().advance(40);  // 02:00:00:00, :01
    box.send_text("type smpte");
    host().advance(1000.0 / 30);  // 02:00:00:02, :03 at 30 fps
    box.send_text("run 0");
    host().advance(1000);
    EXPECT_EQ(
        timesOf(sentBefore(capture, box)),
        (std::vector<std::string>{"00:00:59:23", "00:00:59:24", "00:01:00:00", "00:01:00:01", "00:01:00:02",
                                  "02:00:00:00", "02:00:00:01", "02:00:00:02", "02:00:00:03"}));
    EXPECT_TRUE(errorTexts().empty()) << ::testing::PrintToString(errorTexts());
}

// A bad locate changes nothing; run needs a number.
TEST_F(GeneratorTest, BadLocateAndRunAreRefused) {
    Capture capture("127.0.0.2");
    Box &box = create("zel.artnet.timecode @unicast 1 @unicast_ip 127.0.0.2 @type film");
    const struct {
        const char *message;
        const char *error;
    } cases[] = {{"locate 0 0 0 24", "locate: frames 24 is not below 24 in film timecode"},
                 {"locate 0 0 bar 0", "locate: \"bar\" is not a number"},
                 {"run go", "run: \"go\" is not a number"},
                 {"run", "run: needs 1 or 0"}};
    for (const auto &c : cases) {
        host().clear_console();
        box.send_text(c.message);
        EXPECT_EQ(errorTexts(), std::vector<std::string>{c.error}) << c.message;
    }
    box.send_text("run 1");
    host().advance(0);
    box.send_text("run 0");
    EXPECT_EQ(timesOf(sentBefore(capture, box)), std::vector<std::string>{"00:00:00:00"});
}

// run takes 1 or 0, an integer or a float (1. from a patch's arithmetic);
// any other value is refused with one line naming it, and running timecode
// goes on as if it had not come.
TEST_F(GeneratorTest, RunTakesOneOrZeroAndRefusesEveryOtherValue) {
    Capture capture("127.0.0.2");
    Box &box = create("zel.artnet.timecode @unicast 1 @unicast_ip 127.0.0.2 @type ebu");
    const double inf = std::numeric_limits<double>::infinity();
    const t_atom_long most = std::numeric_limits<t_atom_long>::max();
    const t_atom_long least = std::numeric_limits<t_atom_long>::min();
    const struct {
        maxhost::Atoms value;
        std::string error;
    } cases[] = {
        {maxhost::atoms(2), "run: 2 is out of range (0 or 1)"},
        {maxhost::atoms(-1), "run: -1 is out of range (0 or 1)"},
        {maxhost::atoms(0.9), "run: 0.9 is not a whole number"},
        // t_atom_long is 32 bits wide in a 32-bit Max, 64 in a 64-bit one.
        {maxhost::atoms(most), "run: " + std::to_string(most) + " is out of range (0 or 1)"},
        {maxhost::atoms(least), "run: " + std::to_string(least) + " is out of range (0 or 1)"},
        {maxhost::atoms(2.0), "run: 2 is out of range (0 or 1)"},
        // A float atom is a C float in a 32-bit Max: 1e30 is as large as both hold.
        {maxhost::atoms(1e30), "run: 1e+30 is out of range (0 or 1)"},
        {maxhost::atoms(std::nan("")), "run: \"nan\" is not a number"},
        {maxhost::atoms(-inf), "run: \"-inf\" is not a number"},
    };
    box.send("run", maxhost::atoms(1.0));
    host().advance(40);  // 00:00:00:00, :01
    for (const auto &c : cases) {
        host().clear_console();
        box.send("run", c.value);
        EXPECT_EQ(errorTexts(), std::vector<std::string>{c.error}) << maxhost::atoms_text(c.value);
    }
    host().advance(40);  // :02
    box.send("run", maxhost::atoms(0.0));
    host().advance(1000);
    EXPECT_EQ(timesOf(sentBefore(capture, box)),
              (std::vector<std::string>{"00:00:00:00", "00:00:00:01", "00:00:00:02"}));
}

}  // namespace
}  // namespace timecode_test
