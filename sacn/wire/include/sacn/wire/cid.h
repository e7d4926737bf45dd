// The CID: the 16-byte UUID (RFC 4122) that names an sACN source. Receivers tell
// sources apart by it alone, so one process sends with one CID, made at random
// when its engine starts (two processes on one computer are two sources).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace zelsacn {

class Cid {
public:
    static constexpr std::size_t size = 16;
    // 8-4-4-4-12 hex digits.
    static constexpr std::size_t textSize = 36;
    using Bytes = std::array<std::uint8_t, size>;

    // The nil UUID, all zero: names no source.
    constexpr Cid() = default;
    explicit constexpr Cid(const Bytes& bytes) : bytes_(bytes) {}

    // The 16 bytes at `wire`, in the order they travel.
    static Cid fromWire(const std::uint8_t* wire) {
        Cid cid;
        std::memcpy(cid.bytes_.data(), wire, size);
        return cid;
    }

    // A random (version 4) UUID from 16 bytes of the caller's randomness: the
    // version and variant bits are set over them, the other 122 bits kept.
    static constexpr Cid fromRandomBytes(Bytes bytes) {
        bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
        bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
        return Cid(bytes);
    }
    // The same, drawing the bytes from any standard random bit generator
    // (std::random_device for a source's CID; a seeded engine in tests).
    template <class Generator>
    static Cid random(Generator& generator) {
        std::uniform_int_distribution<unsigned> byte(0, 255);
        Bytes bytes{};
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(byte(generator));
        return fromRandomBytes(bytes);
    }

    // Reads the text form: 36 characters, hyphens after the 8th, 12th, 16th and
    // 20th hex digit, digits in either case. None for anything else (braces,
    // "urn:uuid:", spaces around it).
    static std::optional<Cid> fromText(std::string_view text);

    // The text form in lowercase, as RFC 4122 writes it.
    std::string text() const;
    // The same into `out`, exactly textSize characters and no terminator.
    void writeText(char* out) const;

    constexpr const Bytes& bytes() const { return bytes_; }
    constexpr bool isNil() const {
        for (std::uint8_t b : bytes_) {
            if (b != 0) return false;
        }
        return true;
    }

    friend constexpr bool operator==(const Cid& a, const Cid& b) { return compare(a, b) == 0; }
    friend constexpr bool operator!=(const Cid& a, const Cid& b) { return compare(a, b) != 0; }
    // Byte by byte in wire order, which is the order of the text form.
    friend constexpr bool operator<(const Cid& a, const Cid& b) { return compare(a, b) < 0; }
    friend constexpr bool operator>(const Cid& a, const Cid& b) { return compare(a, b) > 0; }
    friend constexpr bool operator<=(const Cid& a, const Cid& b) { return compare(a, b) <= 0; }
    friend constexpr bool operator>=(const Cid& a, const Cid& b) { return compare(a, b) >= 0; }

private:
    static constexpr int compare(const Cid& a, const Cid& b) {
        for (std::size_t i = 0; i < size; ++i) {
            if (a.bytes_[i] != b.bytes_[i]) return a.bytes_[i] < b.bytes_[i] ? -1 : 1;
        }
        return 0;
    }
    Bytes bytes_{};
};

}  // namespace zelsacn

namespace std {
template <>
struct hash<zelsacn::Cid> {
    std::size_t operator()(const zelsacn::Cid& cid) const noexcept {
        // Version 4 CIDs are random nearly throughout; FNV-1a over all 16 bytes
        // still spreads CIDs that other sources make from clocks or counters.
        std::uint64_t h = 14695981039346656037ull;
        for (std::uint8_t b : cid.bytes()) h = (h ^ b) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};
}  // namespace std
