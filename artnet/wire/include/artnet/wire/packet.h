// Common base and header of every Art-Net packet kind this engine knows.
//
// Each packet kind is a plain value class that writes its own wire form at a byte
// cursor and fills itself from a received datagram. The classes do no I/O, hold no
// resources besides their own storage and throw nothing: failures are plain
// integer results.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelartnet {

// Result of decoding a datagram. The values travel as plain integers.
enum ParseResult : int {
    Ok = 0,
    BadPacket = 4,         // not an Art-Net packet, or malformed for its kind
    UnsupportedOpCode = 5  // an Art-Net OpCode that this engine does not decode
};

// "Art-Net" followed by one zero byte: the first 8 bytes of every packet.
inline constexpr std::array<std::uint8_t, 8> artNetId{0x41, 0x72, 0x74, 0x2D, 0x4E, 0x65, 0x74, 0x00};

inline constexpr std::int32_t OpPoll = 0x2000;
inline constexpr std::int32_t OpPollReply = 0x2100;
inline constexpr std::int32_t OpOutput = 0x5000;  // ArtDmx
inline constexpr std::int32_t OpSync = 0x5200;
inline constexpr std::int32_t OpTimeCode = 0x9700;

// Art-Net 14, sent high byte first after the OpCode by the kinds that carry it.
inline constexpr std::int32_t protocolVersion = 14;

// The largest wire form any packet kind writes (an ArtDmx with 512 channels).
// A buffer of this size is enough for every `write`.
inline constexpr std::size_t maxPacketSize = 530;

// Common header layout, offsets from the start of the UDP payload.
namespace header {
inline constexpr std::size_t id = 0;        // 8 bytes, artNetId
inline constexpr std::size_t opCodeLo = 8;  // OpCode travels low byte first
inline constexpr std::size_t opCodeHi = 9;
inline constexpr std::size_t protVerHi = 10;  // only in kinds that carry a version
inline constexpr std::size_t protVerLo = 11;
inline constexpr std::size_t sizeWithoutVersion = 10;
inline constexpr std::size_t sizeWithVersion = 12;
}  // namespace header

// Whether a received packet of a kind that carries a protocol version may be
// taken: Art-Net 4 asks a receiver to ignore every packet below version 14, and
// to take any later one, whose layout only grows at the end. `datagram` points
// at byte 0 (the ID) of at least `header::sizeWithVersion` bytes. ArtPollReply
// carries no version (its IP address follows the OpCode) and is never asked.
bool takesProtocolVersion(const std::uint8_t* datagram);

class Packet {
public:
    // Art-Net OpCode of the packet kind; set by each subclass's constructor and
    // overwritten by `read` with the (identical) OpCode found in the datagram.
    std::int32_t opCode;

    // Writes the whole wire form from `cursor` on and leaves `cursor` just past the
    // last byte written. Checks no bounds: the caller provides `maxPacketSize`
    // bytes. Leaves the packet unchanged.
    virtual void write(std::uint8_t*& cursor) const = 0;

    // Fills the packet from the datagram [cursor, end), where `cursor` points at
    // byte 0 (the ID). Never reads at or past `end`. On `Ok` the cursor is left past
    // the last byte consumed; on failure neither the packet nor the cursor changes.
    virtual ParseResult read(const std::uint8_t*& cursor, const std::uint8_t* end) = 0;

    virtual ~Packet();

protected:
    explicit Packet(std::int32_t opCode);

    // Plain values: subclasses keep their default copy and move. They are
    // protected here so that a packet cannot be sliced through a base reference.
    Packet(const Packet&) = default;
    Packet(Packet&&) = default;
    Packet& operator=(const Packet&) = default;
    Packet& operator=(Packet&&) = default;

    // The 8 ID bytes, the OpCode low byte first and, when asked, the protocol
    // version high byte first.
    void writeHeader(std::uint8_t*& cursor, bool withProtocolVersion) const;

    // Matches the ID and takes the OpCode (low byte first), leaving the cursor at
    // byte 10. A datagram shorter than the 10 bytes of ID and OpCode is refused
    // with `BadPacket` without reading past `end`. The protocol version is left to
    // each kind. On failure neither `opCode` nor the cursor changes.
    ParseResult readHeader(const std::uint8_t*& cursor, const std::uint8_t* end);

    // For a kind read from fixed offsets, all of which carry a protocol version:
    // readHeader, then that the OpCode is `kind`, that the datagram holds at least
    // `least` bytes (12 or more) and that `takesProtocolVersion` takes it. Returns
    // the datagram's first byte, or null with `opCode` as it was when a check
    // fails. Reads nothing at or past `end`.
    const std::uint8_t* readFixedHeader(const std::uint8_t* cursor, const std::uint8_t* end,
                                        std::int32_t kind, std::size_t least);
};

}  // namespace zelartnet
