// Byte vectors for tests of what goes on the wire: spelled out in wire order, so
// that the expected bytes never come from the offset tables under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zeltest {

using Bytes = std::vector<std::uint8_t>;

// Appends byte runs in order; a protocol's builder derives from it and adds the
// fields its packets have, each returning the derived builder so that calls chain.
template <class Derived>
class ByteBuilder {
public:
    Derived& u8(unsigned value) {
        bytes_.push_back(static_cast<std::uint8_t>(value));
        return self();
    }
    Derived& run(std::initializer_list<unsigned> values) {
        for (unsigned v : values) u8(v);
        return self();
    }
    Derived& run(const Bytes& values) {
        bytes_.insert(bytes_.end(), values.begin(), values.end());
        return self();
    }
    Derived& fill(std::size_t count, unsigned value) {
        bytes_.insert(bytes_.end(), count, static_cast<std::uint8_t>(value));
        return self();
    }
    std::size_t size() const { return bytes_.size(); }
    Bytes bytes() const { return bytes_; }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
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

// What a write into a guarded buffer produced: the bytes up to the size the
// writer gave, and whether it left everything past that size untouched.
struct Guarded {
    Bytes bytes;
    std::size_t size = 0;
    bool guardIntact = false;
};

// Runs `write(buffer)`, which returns how many bytes it wrote, on a buffer of
// `room` bytes filled with a guard value.
template <class Write>
Guarded writeGuarded(std::size_t room, Write&& write) {
    constexpr std::uint8_t guard = 0xA5;
    Bytes buffer(room, guard);
    Guarded out;
    out.size = write(buffer.data());
    const std::size_t kept = out.size <= buffer.size() ? out.size : buffer.size();
    out.guardIntact = true;
    for (std::size_t i = kept; i < buffer.size(); ++i) {
        if (buffer[i] != guard) out.guardIntact = false;
    }
    out.bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kept));
    return out;
}

// An exactly sized heap copy of a datagram, so that the sanitizer builds catch a
// read past its end.
inline Bytes exactCopy(const Bytes& datagram) {
    Bytes exact(datagram);
    exact.shrink_to_fit();
    return exact;
}

}  // namespace zeltest
