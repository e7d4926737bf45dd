// The arithmetic of SMPTE timecode for the four Art-Net types: which times
// exist, how many frames a second each type counts and how long one lasts, and
// the numbering of a running count of frames.
//
// Drop-frame (29.97 fps) numbers 30 frames a second but leaves out the numbers
// 0 and 1 at the start of every minute except the tenth ones (00, 10, 20, ...),
// so that the count keeps pace with the clock: 17 982 frames every ten minutes,
// 29.97 a second exactly. The other three types number every frame.
#pragma once

#include <cstdint>
#include <string>

namespace zelartnet_timecode {

// The Art-Net Type byte.
enum class TimecodeType : std::uint8_t { film = 0, ebu = 1, df = 2, smpte = 3 };

struct Timecode {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    bool operator==(const Timecode &other) const {
        return hours == other.hours && minutes == other.minutes && seconds == other.seconds &&
               frames == other.frames;
    }
};

// "film", "ebu", "df", "smpte".
const char *typeName(TimecodeType type);
// The type of that name, or false.
bool typeFromName(const std::string &name, TimecodeType *type);

// Frame numbers per second: 24, 25, 30 (drop-frame included), 30.
int framesPerSecond(TimecodeType type);
// The length of one frame in milliseconds: 1000 / 24, 40, 1001 / 30, 1000 / 30.
double frameMilliseconds(TimecodeType type);

// Frames in a day, the count at which 23:59:59 and its last frame wrap to 0.
std::int64_t framesPerDay(TimecodeType type);

// Whether the time exists for the type; when not, *why says which field is
// wrong ("frames 30 is not below 25", "frames 0 does not exist at 00:01:00 in
// drop-frame").
bool isValid(const Timecode &time, TimecodeType type, std::string *why);

// The range part of isValid for one field (0 hours, 1 minutes, 2 seconds, 3
// frames) of any size, the value named by `text` as the patch gave it: a time
// from a patch can hold a number no int does ("hours 10000000 is not below 24").
bool fieldInRange(int field, double value, const std::string &text, TimecodeType type, std::string *why);

// The number of frames from 00:00:00:00 to `time` (a valid one).
std::int64_t frameIndex(const Timecode &time, TimecodeType type);
// The time of frame `index`, counted from 00:00:00:00 and wrapping every day.
Timecode timeOfFrame(std::int64_t index, TimecodeType type);

}  // namespace zelartnet_timecode
