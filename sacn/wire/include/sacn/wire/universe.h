// sACN's universe numbers. Data travels on universes 1 to 63999; 64214 carries
// universe discovery; 0 and the rest up to 65535 are reserved. Each universe has
// a multicast group of its own, 239.255.hi.lo. Every bound check of a universe
// number and every derived group address of the project is here, so that no two
// places can disagree on where the universes end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace zelsacn {

class Universe {
public:
    static constexpr std::uint16_t first = 1;
    static constexpr std::uint16_t last = 63999;
    // The number of data universes.
    static constexpr std::uint32_t count = last;
    static constexpr std::uint16_t discoveryValue = 64214;

    // Universe 1: a value type needs one, and 0 is no universe.
    constexpr Universe() = default;

    // A data universe; none outside first .. last (the discovery universe
    // included: no data travels on it).
    static constexpr std::optional<Universe> fromValue(std::int64_t value) {
        if (value < first || value > last) return std::nullopt;
        return Universe(static_cast<std::uint16_t>(value));
    }
    // The universe that universe discovery packets are sent on.
    static constexpr Universe discovery() { return Universe(discoveryValue); }

    constexpr std::uint16_t value() const { return value_; }
    constexpr bool isDiscovery() const { return value_ == discoveryValue; }

    // 239.255.hi.lo as a 32-bit IPv4 address in host order
    // (239.255.0.1 is 0xEFFF0001).
    constexpr std::uint32_t multicastGroup() const { return 0xEFFF0000u | value_; }

    friend constexpr bool operator==(Universe a, Universe b) { return a.value_ == b.value_; }
    friend constexpr bool operator!=(Universe a, Universe b) { return a.value_ != b.value_; }
    friend constexpr bool operator<(Universe a, Universe b) { return a.value_ < b.value_; }
    friend constexpr bool operator>(Universe a, Universe b) { return b < a; }
    friend constexpr bool operator<=(Universe a, Universe b) { return !(b < a); }
    friend constexpr bool operator>=(Universe a, Universe b) { return !(a < b); }

private:
    explicit constexpr Universe(std::uint16_t value) : value_(value) {}
    std::uint16_t value_ = first;
};

// A run of consecutive universes, as a sender's or a receiver's box sets it: a
// first universe and a number of universes. The first comes from an attribute
// that need not be checked, so it may lie outside the data universes, and the
// run may cross the last one: the universes from there on have no number and
// are skipped (never wrapped round to 1, never sent on the reserved numbers).
class UniverseWindow {
public:
    constexpr UniverseWindow() = default;
    constexpr UniverseWindow(std::int64_t first, std::uint64_t universes)
        : first_(first), universes_(universes) {}

    // The universes that `channels` channels fill, 512 to a universe.
    static constexpr std::uint64_t universesFor(std::int64_t channels) {
        return channels <= 0 ? 0 : (static_cast<std::uint64_t>(channels) + 511) / 512;
    }

    constexpr std::int64_t first() const { return first_; }
    constexpr std::uint64_t universes() const { return universes_; }

    // The universes that have a number: from the first up to Universe::last.
    // None when the first lies outside Universe::first .. Universe::last.
    constexpr std::uint64_t addressable() const {
        if (first_ < Universe::first || first_ > Universe::last) return 0;
        const std::uint64_t room = static_cast<std::uint64_t>(Universe::last - first_) + 1;
        return universes_ < room ? universes_ : room;
    }
    // The universes left without a number: the last `skipped()` of the run, from
    // index `addressable()` on (counted from 0).
    constexpr std::uint64_t skipped() const { return universes_ - addressable(); }

    // Universe k of the run; k below addressable().
    constexpr Universe at(std::uint64_t k) const {
        return *Universe::fromValue(first_ + static_cast<std::int64_t>(k));
    }
    constexpr bool contains(Universe universe) const {
        return universe.value() >= first_ &&
               static_cast<std::uint64_t>(universe.value() - first_) < addressable();
    }
    // Index in the run of a universe that the window contains.
    constexpr std::uint64_t indexOf(Universe universe) const {
        return static_cast<std::uint64_t>(universe.value() - first_);
    }

    friend constexpr bool operator==(const UniverseWindow& a, const UniverseWindow& b) {
        return a.first_ == b.first_ && a.universes_ == b.universes_;
    }
    friend constexpr bool operator!=(const UniverseWindow& a, const UniverseWindow& b) { return !(a == b); }

private:
    std::int64_t first_ = Universe::first;
    std::uint64_t universes_ = 0;
};

}  // namespace zelsacn

namespace std {
template <>
struct hash<zelsacn::Universe> {
    std::size_t operator()(zelsacn::Universe u) const noexcept { return u.value(); }
};
}  // namespace std
