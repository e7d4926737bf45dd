// Conversion of patch numbers into DMX channel bytes.
//
// Patch input reaches the box as 64-bit integers and doubles. The conversion
// clamps before it narrows: a double that is NaN, infinite or beyond the range
// of any integer type has no defined integer conversion, so the clamp has to be
// done in floating point.
#pragma once

#include <cmath>
#include <cstdint>

namespace zelartnet_controller {

inline std::uint8_t channelValueFromInteger(long long value) {
    if (value <= 0) return 0;
    if (value >= 255) return 255;
    return static_cast<std::uint8_t>(value);
}

// Rounds half up (floor(f + 0.5)); infinities saturate. The boxes leave a
// channel given NaN as it was and never ask; here NaN counts as 0.
inline std::uint8_t channelValueFromFloat(double value) {
    if (std::isnan(value) || value < 0.0) return 0;
    if (value >= 255.0) return 255;
    return static_cast<std::uint8_t>(std::floor(value + 0.5));
}

}  // namespace zelartnet_controller
