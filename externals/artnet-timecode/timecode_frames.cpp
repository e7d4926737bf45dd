#include "timecode_frames.h"

#include <cstdio>

namespace zelartnet_timecode {

namespace {

// Drop-frame: numbers left out at each minute that is not a tenth one, and the
// frames of a ten-minute block (the first minute 1800, the nine others 1798).
constexpr std::int64_t dropped = 2;
constexpr std::int64_t dfMinute = 60 * 30 - dropped;
constexpr std::int64_t dfTenMinutes = 60 * 30 + 9 * dfMinute;

}  // namespace

const char *typeName(TimecodeType type) {
    switch (type) {
    case TimecodeType::film:
        return "film";
    case TimecodeType::ebu:
        return "ebu";
    case TimecodeType::df:
        return "df";
    case TimecodeType::smpte:
        break;
    }
    return "smpte";
}

bool typeFromName(const std::string &name, TimecodeType *type) {
    for (const TimecodeType t :
         {TimecodeType::film, TimecodeType::ebu, TimecodeType::df, TimecodeType::smpte}) {
        if (name == typeName(t)) {
            *type = t;
            return true;
        }
    }
    return false;
}

int framesPerSecond(TimecodeType type) {
    switch (type) {
    case TimecodeType::film:
        return 24;
    case TimecodeType::ebu:
        return 25;
    case TimecodeType::df:
    case TimecodeType::smpte:
        break;
    }
    return 30;
}

double frameMilliseconds(TimecodeType type) {
    if (type == TimecodeType::df) return 1001.0 / 30.0;
    return 1000.0 / framesPerSecond(type);
}

std::int64_t framesPerDay(TimecodeType type) {
    if (type == TimecodeType::df) return 24 * 6 * dfTenMinutes;
    return std::int64_t{24} * 3600 * framesPerSecond(type);
}

bool fieldInRange(int field, double value, const std::string &text, TimecodeType type, std::string *why) {
    static const char *const names[] = {"hours", "minutes", "seconds", "frames"};
    const int limits[] = {24, 60, 60, framesPerSecond(type)};
    if (value >= 0 && value < limits[field]) return true;
    if (why) {
        *why = std::string(names[field]) + " " + text +
               (value < 0 ? " is below 0" : " is not below " + std::to_string(limits[field]));
    }
    return false;
}

bool isValid(const Timecode &time, TimecodeType type, std::string *why) {
    const int fields[] = {time.hours, time.minutes, time.seconds, time.frames};
    for (int i = 0; i < 4; ++i) {
        if (!fieldInRange(i, fields[i], std::to_string(fields[i]), type, why)) return false;
    }
    if (type == TimecodeType::df && time.seconds == 0 && time.frames < dropped && time.minutes % 10 != 0) {
        if (why) {
            char at[48];
            std::snprintf(at, sizeof at, "%02d:%02d:00", time.hours, time.minutes);
            *why = "frames " + std::to_string(time.frames) + " does not exist at " + at + " in drop-frame";
        }
        return false;
    }
    return true;
}

std::int64_t frameIndex(const Timecode &time, TimecodeType type) {
    const std::int64_t fps = framesPerSecond(type);
    const std::int64_t totalMinutes = std::int64_t{time.hours} * 60 + time.minutes;
    std::int64_t index = (totalMinutes * 60 + time.seconds) * fps + time.frames;
    if (type == TimecodeType::df) index -= dropped * (totalMinutes - totalMinutes / 10);
    return index;
}

Timecode timeOfFrame(std::int64_t index, TimecodeType type) {
    const std::int64_t day = framesPerDay(type);
    index %= day;
    if (index < 0) index += day;
    const std::int64_t fps = framesPerSecond(type);
    if (type == TimecodeType::df) {
        // Put back the numbers left out before this frame: two for every
        // minute begun in a ten-minute block, past its first.
        const std::int64_t blocks = index / dfTenMinutes;
        const std::int64_t rest = index % dfTenMinutes;
        const std::int64_t skipped = rest < 60 * 30 ? 0 : (rest - 60 * 30) / dfMinute + 1;
        index += dropped * (9 * blocks + skipped);
    }
    Timecode t;
    t.frames = static_cast<int>(index % fps);
    const std::int64_t seconds = index / fps;
    t.seconds = static_cast<int>(seconds % 60);
    t.minutes = static_cast<int>(seconds / 60 % 60);
    t.hours = static_cast<int>(seconds / 3600);
    return t;
}

}  // namespace zelartnet_timecode
