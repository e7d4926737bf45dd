// The words every box of the package uses for a value that is no number:
// <name>: "<value>" is not a number, the value always quoted ("foo", "nan",
// "inf", "-inf"). Plain C++ on no Max header, so that qz.set-matrix, built on
// the Min-API kit (whose Max API lies in a namespace of its own), says it in
// the same words as the Art-Net boxes, which reach it through number_setting.h.
#pragma once

#include <cmath>
#include <string>

namespace zelexternals {

// A float that is no number, quoted as the console shows it; only for NaN and
// the infinities.
inline std::string quotedNonFinite(double value) {
    if (std::isnan(value)) return "\"nan\"";
    return value > 0 ? "\"inf\"" : "\"-inf\"";
}

inline std::string quoted(const std::string &text) {
    return "\"" + text + "\"";
}

// The line for a refused value, `quotedValue` as quoted above; without a name
// (a setter that cannot tell which attribute it serves) just the value.
inline std::string notANumberLine(const char *name, const std::string &quotedValue) {
    const std::string tail = quotedValue + " is not a number";
    return name ? std::string(name) + ": " + tail : tail;
}

}  // namespace zelexternals
