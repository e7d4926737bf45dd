// The arithmetic of timecode: which times exist in each type, and the
// numbering of a running count of frames, drop-frame above all.
#include "timecode_frames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zelartnet_timecode::frameIndex;
using zelartnet_timecode::isValid;
using zelartnet_timecode::Timecode;
using zelartnet_timecode::TimecodeType;
using zelartnet_timecode::timeOfFrame;

std::string text(const Timecode &t) {
    char out[48];
    std::snprintf(out, sizeof out, "%02d:%02d:%02d:%02d", t.hours, t.minutes, t.seconds, t.frames);
    return out;
}

TEST(TimecodeFrames, ValidTimesAndWhatIsWrongWithTheOthers) {
    const struct {
        Timecode time;
        TimecodeType type;
        const char *why;  // null: valid
    } cases[] = {
        {{23, 59, 59, 23}, TimecodeType::film, nullptr},
        {{0, 0, 0, 24}, TimecodeType::film, "frames 24 is not below 24"},
        {{0, 0, 0, 24}, TimecodeType::ebu, nullptr},
        {{0, 0, 0, 30}, TimecodeType::ebu, "frames 30 is not below 25"},
        {{0, 0, 0, 25}, TimecodeType::ebu, "frames 25 is not below 25"},
        {{0, 0, 0, 29}, TimecodeType::smpte, nullptr},
        {{24, 0, 0, 0}, TimecodeType::smpte, "hours 24 is not below 24"},
        {{0, 60, 0, 0}, TimecodeType::smpte, "minutes 60 is not below 60"},
        {{0, 0, 60, 0}, TimecodeType::smpte, "seconds 60 is not below 60"},
        {{0, 0, 0, -1}, TimecodeType::smpte, "frames -1 is below 0"},
        {{-3, 0, 0, 0}, TimecodeType::smpte, "hours -3 is below 0"},
        {{0, 1, 0, 0}, TimecodeType::smpte, nullptr},
        {{0, 1, 0, 0}, TimecodeType::df, "frames 0 does not exist at 00:01:00 in drop-frame"},
        {{5, 59, 0, 1}, TimecodeType::df, "frames 1 does not exist at 05:59:00 in drop-frame"},
        {{0, 1, 0, 2}, TimecodeType::df, nullptr},
        {{0, 1, 1, 0}, TimecodeType::df, nullptr},
        {{0, 10, 0, 0}, TimecodeType::df, nullptr},
        {{0, 0, 0, 0}, TimecodeType::df, nullptr},
    };
    for (const auto &c : cases) {
        std::string why;
        const bool valid = isValid(c.time, c.type, &why);
        SCOPED_TRACE(text(c.time) + " " + zelartnet_timecode::typeName(c.type));
        EXPECT_EQ(valid, c.why == nullptr);
        if (c.why) {
            EXPECT_EQ(why, c.why);
        }
    }
}

// Drop-frame numbering where it matters: the frame before and after each
// minute, the tenth minutes, the hour and the day's end.
TEST(TimecodeFrames, DropFrameSkipsTwoNumbersAtEveryMinuteButTheTenth) {
    const struct {
        std::int64_t index;
        Timecode time;
    } cases[] = {
        {0, {0, 0, 0, 0}},
        {1799, {0, 0, 59, 29}},
        {1800, {0, 1, 0, 2}},
        {3597, {0, 1, 59, 29}},
        {3598, {0, 2, 0, 2}},
        {17981, {0, 9, 59, 29}},
        {17982, {0, 10, 0, 0}},
        {17983, {0, 10, 0, 1}},
        {17982 + 1800, {0, 11, 0, 2}},
        {107892, {1, 0, 0, 0}},
        {107892 * 24 - 1, {23, 59, 59, 29}},
        {107892 * 24, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(text(timeOfFrame(c.index, TimecodeType::df)), text(c.time));
        if (c.index < 107892 * 24) {
            EXPECT_EQ(frameIndex(c.time, TimecodeType::df), c.index);
        }
    }
    EXPECT_EQ(zelartnet_timecode::framesPerDay(TimecodeType::df), 107892 * 24);
}

// Every frame of a day, in every type: one number after the other, each a
// valid time, counted back to its own index, never one number twice.
TEST(TimecodeFrames, EveryFrameOfADayIsValidAndCountsBackToItsIndex) {
    for (const TimecodeType type :
         {TimecodeType::film, TimecodeType::ebu, TimecodeType::df, TimecodeType::smpte}) {
        SCOPED_TRACE(zelartnet_timecode::typeName(type));
        const std::int64_t day = zelartnet_timecode::framesPerDay(type);
        Timecode previous = timeOfFrame(0, type);
        int failures = 0;
        for (std::int64_t i = 1; i < day && failures < 5; ++i) {
            const Timecode t = timeOfFrame(i, type);
            if (!isValid(t, type, nullptr) || frameIndex(t, type) != i ||
                (t.hours * 3600 + t.minutes * 60 + t.seconds) * 30 + t.frames <=
                    (previous.hours * 3600 + previous.minutes * 60 + previous.seconds) * 30 +
                        previous.frames) {
                ADD_FAILURE() << "frame " << i << ": " << text(t) << " after " << text(previous);
                ++failures;
            }
            previous = t;
        }
        EXPECT_EQ(text(previous), text({23, 59, 59, zelartnet_timecode::framesPerSecond(type) - 1}));
    }
}

}  // namespace
