// Wireshark's ACN dissector as an independent decoder of sACN: our datagrams go
// into a capture file (raw IPv4 + UDP records, 127.0.0.1:5568 to
// 127.0.0.1:5568) that tshark reads back field by field, with its E1.31 data
// dissector turned on. No live capture, no network traffic.
#pragma once

#if !defined(_WIN32)

#include "testkit/tshark.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace zelsacn::testkit {

using Bytes = zeltest::Bytes;
using zeltest::number;
using zeltest::tsharkAvailable;

// One IPv4 + UDP record per payload, from and to `port` on 127.0.0.1.
inline void writeCapture(const std::string& path, const std::vector<Bytes>& payloads,
                         std::uint16_t port = 5568) {
    zeltest::writeCapture(path, payloads, port);
}

// tshark's options for sACN: the ACN dissector finds E1.31 by its heuristic
// only, and decodes the data layer only when asked; slot values in hex with
// their leading zeros and zeros as "00", not dots, so that hexSlots can read them.
inline std::string sacnOptions() {
    return "--enable-heuristic acn -o acn.dmx_enable:TRUE -o acn.dmx_display_view:Hex "
           "-o acn.dmx_display_zeros:TRUE -o acn.dmx_display_leading_zeros:TRUE";
}

// One row per frame, one column per requested field, read with sacnOptions().
inline std::vector<std::vector<std::string>> dissect(const std::string& path,
                                                     const std::vector<std::string>& fields) {
    return zeltest::dissect(path, fields, sacnOptions());
}

// The slot values of acn.dmx.data. tshark prints the field once per display
// line, joined by commas: first a ruler of slot numbers, then lines such as
// "001-020: 03 0A ... | 49 50 ..." (a range, then up to 20 values in hex with
// a bar after the tenth). Returns the values of every line after the ruler;
// anything that is not a two-digit hex value makes the result one byte longer,
// so that a comparison fails.
inline Bytes hexSlots(const std::string& field) {
    Bytes out;
    std::stringstream lines(field);
    std::string line;
    bool ruler = true;
    while (std::getline(lines, line, ',')) {
        if (ruler) {
            ruler = false;
            continue;
        }
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            out.push_back(0xFF);
            continue;
        }
        std::istringstream values(line.substr(colon + 2));
        std::string value;
        while (values >> value) {
            if (value == "|") continue;
            char* end = nullptr;
            const unsigned long v = std::strtoul(value.c_str(), &end, 16);
            if (value.size() != 2 || *end != '\0') {
                out.push_back(0xFF);
                out.push_back(0xFF);
                continue;
            }
            out.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return out;
}

inline std::string capturePath(const std::string& name) {
    return zeltest::capturePath("zelsacn_" + name);
}

}  // namespace zelsacn::testkit

#endif
