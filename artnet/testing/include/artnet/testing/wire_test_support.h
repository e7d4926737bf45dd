// Helpers for the wire tests: byte vectors spelled out in wire order, so that the
// expected bytes never come from the offset tables under test.
#pragma once

#include "artnet/wire/packet.h"
#include "testkit/bytes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelartnet::test {

using Bytes = zeltest::Bytes;
using zeltest::pattern;

// Appends byte runs in order: Builder().id().u8(0x00).u8(0x50)...
class Builder : public zeltest::ByteBuilder<Builder> {
public:
    Builder& id() { return run({0x41, 0x72, 0x74, 0x2D, 0x4E, 0x65, 0x74, 0x00}); }
};

// The bytes `write` produces, and checks that it stays inside the largest wire
// form and moves the cursor exactly past what it wrote.
struct Written {
    Bytes bytes;
    bool withinLimit = false;  // no more than maxPacketSize bytes
    bool guardIntact = false;  // nothing touched past the cursor
};

inline Written writeOut(const Packet& packet) {
    const zeltest::Guarded guarded = zeltest::writeGuarded(maxPacketSize + 64, [&](std::uint8_t* begin) {
        std::uint8_t* cursor = begin;
        packet.write(cursor);
        return static_cast<std::size_t>(cursor - begin);
    });
    Written out;
    out.bytes = guarded.bytes;
    out.withinLimit = guarded.size <= maxPacketSize;
    out.guardIntact = guarded.guardIntact;
    return out;
}

// Runs `read` on an exactly sized heap copy, so that the sanitizer builds catch a
// read at or past `end`. Reports how many bytes the cursor consumed.
template <class Kind>
ParseResult readFrom(Kind& packet, const Bytes& datagram, std::size_t* consumed = nullptr) {
    const Bytes exact = zeltest::exactCopy(datagram);
    const std::uint8_t* begin = exact.empty() ? nullptr : exact.data();
    const std::uint8_t* cursor = begin;
    const ParseResult result = packet.read(cursor, begin + exact.size());
    if (consumed != nullptr) *consumed = static_cast<std::size_t>(cursor - begin);
    return result;
}

}  // namespace zelartnet::test
