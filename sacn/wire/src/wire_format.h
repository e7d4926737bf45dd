// The byte-level helpers the packet kinds share: big-endian fields, the Flags &
// Length word, and the root layer's write and check. Private to the wire layer.
#pragma once

#include "sacn/wire/cid.h"
#include "sacn/wire/root_layer.h"

#include <cstddef>
#include <cstdint>

namespace zelsacn::detail {

inline void put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}
inline void put32(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}
inline std::uint16_t get16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}
inline std::uint32_t get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

// A layer's Flags & Length word for a layer of `length` bytes (at most 4095:
// every layer of every kind fits 12 bits).
inline void putFlagsAndLength(std::uint8_t* at, std::size_t length) {
    put16(at, static_cast<std::uint32_t>(pduFlags) << 12 | static_cast<std::uint32_t>(length));
}
// The length a Flags & Length word gives, or -1 when its flags are not 0x7.
inline long layerLength(const std::uint8_t* at) {
    if (at[0] >> 4 != pduFlags) return -1;
    return static_cast<long>(get16(at) & 0x0FFF);
}

// Bytes 0 to 37 of a packet of `total` bytes whose root vector is `rootVector`.
void writeRootLayer(std::uint8_t* out, std::uint32_t rootVector, const Cid& cid, std::size_t total);

// What the root layer of a datagram says.
struct RootFields {
    std::uint32_t vector = 0;
    // Bytes of the root layer's PDU, from byte 16 on; ends within the datagram.
    std::size_t length = 0;
};

// Checks the root layer of [datagram, datagram + size): preamble and postamble
// sizes, the packet identifier, the Flags & Length word, and that the PDU it
// announces holds its own vector and CID and lies within the datagram (bytes
// after it are allowed: they are not part of the packet). False when any fails.
bool readRootLayer(const std::uint8_t* datagram, std::size_t size, RootFields& root);

// The root PDU's own fields before the layer it carries: Flags & Length,
// vector, CID.
inline constexpr std::size_t rootPduHeader = RootLayer::size - RootLayer::Offset::flagsLength;

}  // namespace zelsacn::detail
