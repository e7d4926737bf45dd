// Art-Net's universe numbers. A Port-Address has 15 bits: Net (7 bits), Sub-Net
// (4) and Universe (4), joined as net * 256 + subnet * 16 + universe; on the wire
// an ArtDmx carries it as Net and SubUni (Sub-Net in the high nibble). Every
// join, split and bound check of the project is here, so that no two places can
// disagree on where the addresses end.
#pragma once

#include <cstdint>
#include <optional>

namespace zelartnet {

class PortAddress {
public:
    // Net's top bit is always 0: no Port-Address lies above this one.
    static constexpr std::uint16_t last = 32767;
    static constexpr std::uint32_t count = last + 1u;

    constexpr PortAddress() = default;

    // None outside 0 .. last.
    static constexpr std::optional<PortAddress> fromValue(std::int64_t value) {
        if (value < 0 || value > last) return std::nullopt;
        return PortAddress(static_cast<std::uint16_t>(value));
    }
    // None when a part is outside its range (net 0..127, subnet and universe 0..15).
    static constexpr std::optional<PortAddress> fromParts(std::int64_t net, std::int64_t subnet,
                                                          std::int64_t universe) {
        if (net < 0 || net > 127 || subnet < 0 || subnet > 15 || universe < 0 || universe > 15) {
            return std::nullopt;
        }
        return PortAddress(static_cast<std::uint16_t>(net * 256 + subnet * 16 + universe));
    }
    // The two bytes of an ArtDmx. None when Net's reserved top bit is set: such
    // a packet names no Port-Address.
    static constexpr std::optional<PortAddress> fromWire(std::uint8_t net, std::uint8_t subUni) {
        return fromValue(std::int64_t{net} * 256 + subUni);
    }

    constexpr std::uint16_t value() const { return value_; }
    constexpr std::uint8_t net() const { return static_cast<std::uint8_t>(value_ >> 8); }
    constexpr std::uint8_t subnet() const { return static_cast<std::uint8_t>(value_ >> 4 & 0x0F); }
    constexpr std::uint8_t universe() const { return static_cast<std::uint8_t>(value_ & 0x0F); }
    // Sub-Net and Universe as one byte, as ArtDmx and ArtPollReply carry them.
    constexpr std::uint8_t subUni() const { return static_cast<std::uint8_t>(value_ & 0xFF); }

    friend constexpr bool operator==(PortAddress a, PortAddress b) { return a.value_ == b.value_; }
    friend constexpr bool operator!=(PortAddress a, PortAddress b) { return a.value_ != b.value_; }
    friend constexpr bool operator<(PortAddress a, PortAddress b) { return a.value_ < b.value_; }

private:
    explicit constexpr PortAddress(std::uint16_t value) : value_(value) {}
    std::uint16_t value_ = 0;
};

// A run of consecutive Port-Addresses, as a sender's or a receiver's box sets it:
// a start and a number of universes. The start comes from fields that need not
// be checked (net * 256 + subnet * 16 + universe of whatever they hold), so it
// may lie past the last Port-Address, and the run may cross it: the universes
// from there on have no address and are skipped.
class PortWindow {
public:
    constexpr PortWindow() = default;
    constexpr PortWindow(std::int64_t first, std::uint64_t universes)
        : first_(first), universes_(universes) {}

    // The start joined from its parts, unchecked.
    static constexpr PortWindow fromParts(std::int64_t net, std::int64_t subnet, std::int64_t universe,
                                          std::uint64_t universes) {
        return PortWindow(net * 256 + subnet * 16 + universe, universes);
    }
    // The universes that `channels` channels fill, 512 to a universe.
    static constexpr std::uint64_t universesFor(std::int64_t channels) {
        return channels <= 0 ? 0 : (static_cast<std::uint64_t>(channels) + 511) / 512;
    }

    constexpr std::int64_t first() const { return first_; }
    constexpr std::uint64_t universes() const { return universes_; }

    // The universes that have an address: from the start up to the last
    // Port-Address. None when the start lies outside 0 .. PortAddress::last.
    constexpr std::uint64_t addressable() const {
        if (first_ < 0 || first_ > PortAddress::last) return 0;
        const std::uint64_t room = static_cast<std::uint64_t>(PortAddress::last - first_) + 1;
        return universes_ < room ? universes_ : room;
    }
    // The universes left without an address: the last `skipped()` of the run,
    // from universe index `addressable()` on (counted from 0).
    constexpr std::uint64_t skipped() const { return universes_ - addressable(); }

    // Universe k's address; k below addressable().
    constexpr PortAddress at(std::uint64_t k) const {
        return *PortAddress::fromValue(first_ + static_cast<std::int64_t>(k));
    }
    constexpr bool contains(PortAddress address) const {
        return address.value() >= first_ &&
               static_cast<std::uint64_t>(address.value() - first_) < addressable();
    }
    // Universe index of an address that the window contains.
    constexpr std::uint64_t indexOf(PortAddress address) const {
        return static_cast<std::uint64_t>(address.value() - first_);
    }

    friend constexpr bool operator==(const PortWindow& a, const PortWindow& b) {
        return a.first_ == b.first_ && a.universes_ == b.universes_;
    }
    friend constexpr bool operator!=(const PortWindow& a, const PortWindow& b) { return !(a == b); }

private:
    std::int64_t first_ = 0;
    std::uint64_t universes_ = 0;
};

}  // namespace zelartnet
