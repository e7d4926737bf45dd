// An IPv4 address as a plain value, for code that must not see Boost: the
// externals' sources also include Max's headers, whose macros (ext.h defines
// `post`) would rewrite Asio's. The engine converts it to Asio's address_v4
// where it sends.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace zelengine {

class Ipv4Address {
public:
    constexpr Ipv4Address() = default;  // 0.0.0.0
    // The address as one number in host order, first octet highest (127.0.0.1 is 0x7F000001).
    constexpr explicit Ipv4Address(std::uint32_t value) : value_(value) {}
    // From Asio's address_v4, or any address type that gives its value with to_uint().
    template <typename Address, typename = decltype(std::declval<const Address&>().to_uint())>
    Ipv4Address(const Address& address) : value_(address.to_uint()) {}

    static constexpr Ipv4Address loopback() { return Ipv4Address(0x7F000001u); }

    constexpr std::uint32_t toUint() const { return value_; }
    // Dotted decimal, "127.0.0.1".
    std::string toString() const;
    // Four decimal numbers from 0 to 255 joined by dots, without leading zeros;
    // false, and `out` unchanged, for anything else. The platforms' own parsers
    // also take the old short and octal forms ("1.2.3" is 1.2.0.3 on Windows,
    // "010.0.0.1" is 8.0.0.1), so a patch reads the same everywhere only if
    // those are refused.
    static bool parse(const char* text, Ipv4Address& out);

    friend constexpr bool operator==(Ipv4Address a, Ipv4Address b) { return a.value_ == b.value_; }
    friend constexpr bool operator!=(Ipv4Address a, Ipv4Address b) { return a.value_ != b.value_; }

private:
    std::uint32_t value_ = 0;
};

}  // namespace zelengine
