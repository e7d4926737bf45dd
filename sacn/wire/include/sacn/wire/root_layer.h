// What every sACN (ANSI E1.31-2018) packet shares: the ACN root layer that opens
// it, the vectors that name each layer's kind, the Flags & Length word of each
// layer, and the result of decoding a datagram.
//
// Each packet kind is a plain value class with its wire layout as a table of
// offsets from the start of the UDP payload. `write` puts the whole wire form
// into a caller's buffer whose size it is told; `read` fills the packet from a
// received datagram, reads nothing outside it, allocates nothing, throws
// nothing, and on failure leaves the packet as it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelsacn {

enum class ParseResult : int {
    Ok = 0,
    BadPacket = 1,   // not an E1.31 packet, or malformed for its kind: receivers discard it
    Unsupported = 2  // an ACN root layer of another protocol, or an extended E1.31 kind this
                     // layer does not decode: discarded too, but not a fault of the sender
};

// For log lines: "ok", "bad packet", "unsupported".
const char* describe(ParseResult result);

// The UDP port of every sACN packet, multicast or unicast.
inline constexpr std::uint16_t port = 5568;

// "ASC-E1.17" and three zero bytes, bytes 4 to 15 of every packet.
inline constexpr std::array<std::uint8_t, 12> acnPacketIdentifier{0x41, 0x53, 0x43, 0x2D, 0x45, 0x31,
                                                                  0x2E, 0x31, 0x37, 0x00, 0x00, 0x00};
inline constexpr std::uint16_t preambleSize = 0x0010;
inline constexpr std::uint16_t postambleSize = 0x0000;

// The top four bits of each layer's Flags & Length word: vector, header and
// data present, length in the other 12 bits.
inline constexpr std::uint8_t pduFlags = 0x7;

// The vectors of each layer (the standard's names in the comments).
namespace vector {
inline constexpr std::uint32_t rootData = 0x00000004;                 // VECTOR_ROOT_E131_DATA
inline constexpr std::uint32_t rootExtended = 0x00000008;             // VECTOR_ROOT_E131_EXTENDED
inline constexpr std::uint32_t dataPacket = 0x00000002;               // VECTOR_E131_DATA_PACKET
inline constexpr std::uint32_t extendedSynchronization = 0x00000001;  // VECTOR_E131_EXTENDED_SYNCHRONIZATION
inline constexpr std::uint32_t extendedDiscovery = 0x00000002;        // VECTOR_E131_EXTENDED_DISCOVERY
inline constexpr std::uint8_t dmpSetProperty = 0x02;                  // VECTOR_DMP_SET_PROPERTY
inline constexpr std::uint32_t universeDiscoveryList = 0x00000001;  // VECTOR_UNIVERSE_DISCOVERY_UNIVERSE_LIST
}  // namespace vector

// The largest wire form any kind writes (a discovery page of 512 universes);
// a buffer of this size takes every `write`.
inline constexpr std::size_t maxPacketSize = 1144;

// The root layer, bytes 0 to 37 of every packet.
struct RootLayer {
    struct Offset {
        static constexpr std::size_t preambleSize = 0;   // 2
        static constexpr std::size_t postambleSize = 2;  // 2
        static constexpr std::size_t identifier = 4;     // 12
        static constexpr std::size_t flagsLength = 16;   // 2; the length counts from here
        static constexpr std::size_t vector = 18;        // 4
        static constexpr std::size_t cid = 22;           // 16
    };
    static constexpr std::size_t size = 38;
};

}  // namespace zelsacn
