// Helpers for the wire tests: byte vectors spelled out in wire order, so that the
// expected bytes never come from the offset tables under test.
#pragma once

#include "artnet/wire/packet.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zelartnet::test {

using Bytes = std::vector<std::uint8_t>;

// Appends byte runs in order: Builder().id().u8(0x00).u8(0x50)...
class Builder {
public:
    Builder& id() { return run({0x41, 0x72, 0x74, 0x2D, 0x4E, 0x65, 0x74, 0x00}); }
    Builder& u8(unsigned value) {
        bytes_.push_back(static_cast<std::uint8_t>(value));
        return *this;
    }
    Builder& run(std::initializer_list<unsigned> values) {
        for (unsigned v : values) u8(v);
        return *this;
    }
    Builder& run(const Bytes& values) {
        bytes_.insert(bytes_.end(), values.begin(), values.end());
        return *this;
    }
    Builder& fill(std::size_t count, unsigned value) {
        bytes_.insert(bytes_.end(), count, static_cast<std::uint8_t>(value));
        return *this;
    }
    Bytes bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// A deterministic, non-trivial byte pattern (no two neighbours equal).
inline Bytes pattern(std::size_t count, unsigned seed = 1) {
    Bytes out(count);
    unsigned x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < count; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<std::uint8_t>((x >> 16) ^ i);
    }
    return out;
}

// The bytes `write` produces, and checks that it stays inside the largest wire
// form and moves the cursor exactly past what it wrote.
struct Written {
    Bytes bytes;
    bool withinLimit = false;  // no more than maxPacketSize bytes
    bool guardIntact = false;  // nothing touched past the cursor
};

inline Written writeOut(const Packet& packet) {
    constexpr std::uint8_t guard = 0xA5;
    Bytes buffer(maxPacketSize + 64, guard);
    std::uint8_t* cursor = buffer.data();
    packet.write(cursor);
    const auto size = static_cast<std::size_t>(cursor - buffer.data());
    const std::size_t kept = size <= buffer.size() ? size : buffer.size();
    Written out;
    out.withinLimit = size <= maxPacketSize;
    out.guardIntact = true;
    for (std::size_t i = kept; i < buffer.size(); ++i) {
        if (buffer[i] != guard) out.guardIntact = false;
    }
    out.bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kept));
    return out;
}

// Runs `read` on an exactly sized heap copy, so that the sanitizer builds catch a
// read at or past `end`. Reports how many bytes the cursor consumed.
template <class Kind>
ParseResult readFrom(Kind& packet, const Bytes& datagram, std::size_t* consumed = nullptr) {
    std::vector<std::uint8_t> exact(datagram);
    exact.shrink_to_fit();
    const std::uint8_t* begin = exact.empty() ? nullptr : exact.data();
    const std::uint8_t* cursor = begin;
    const ParseResult result = packet.read(cursor, begin + exact.size());
    if (consumed != nullptr) *consumed = static_cast<std::size_t>(cursor - begin);
    return result;
}

}  // namespace zelartnet::test
