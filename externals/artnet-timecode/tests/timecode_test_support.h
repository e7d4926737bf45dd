// Shared pieces of the zel.artnet.timecode tests: the built external loaded
// into the stand-in host, ArtTimeCode datagrams made and read back, and the
// box's output as text. Every test binds UDP 6454 through the engine: run them
// through scripts/in-netns.sh.
#pragma once

#include <maxhost/host.h>
#include <maxhost/testing.h>

#include "artnet/testing/engine_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace timecode_test {

using maxhost::Box;
using maxhost::Host;
using zelartnet::testkit::Bytes;
using namespace std::chrono_literals;

inline Host &host() {
    return Host::instance();
}

inline const maxhost::LoadResult &loadExternal() {
    static const maxhost::LoadResult loaded = host().load(ZEL_TIMECODE_EXTERNAL);
    return loaded;
}

// OLA's own test vector: SMPTE 10:20:30:11 on the master stream.
inline const Bytes olaSmpteVector{0x41, 0x72, 0x74, 0x2D, 0x4E, 0x65, 0x74, 0x00, 0x00, 0x97,
                                  0x00, 0x0E, 0x00, 0x00, 0x0B, 0x1E, 0x14, 0x0A, 0x03};

// An ArtTimeCode as it travels.
inline Bytes timecodeDatagram(unsigned h, unsigned m, unsigned s, unsigned f, unsigned type,
                              unsigned stream = 0) {
    Bytes b = olaSmpteVector;
    b[13] = static_cast<std::uint8_t>(stream);
    b[14] = static_cast<std::uint8_t>(f);
    b[15] = static_cast<std::uint8_t>(s);
    b[16] = static_cast<std::uint8_t>(m);
    b[17] = static_cast<std::uint8_t>(h);
    b[18] = static_cast<std::uint8_t>(type);
    return b;
}

inline bool isTimecode(const Bytes &b) {
    return b.size() == 19 && std::equal(olaSmpteVector.begin(), olaSmpteVector.begin() + 10, b.begin());
}

// "hh:mm:ss:ff" of a datagram.
inline std::string timeText(const Bytes &b) {
    char text[48];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u:%02u", b[17], b[16], b[15], b[14]);
    return text;
}

inline std::vector<std::string> texts(const Box &box) {
    std::vector<std::string> out;
    for (const maxhost::OutletEvent &e : box.events())
        out.push_back(std::to_string(e.outlet) + " " + e.text());
    return out;
}

// The text of every error line on the console, in order.
constexpr auto errorTexts = &maxhost::testing::consoleErrors;

// Every test starts from a host with the external loaded, no boxes, an empty
// console and virtual time at 0.
class TimecodeTest : public maxhost::testing::ExternalsTest {
protected:
    maxhost::LoadResult load() override { return loadExternal(); }
};

}  // namespace timecode_test
