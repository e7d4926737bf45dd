#include "artnet/wire/packet_art_output.h"

#include <algorithm>
#include <cstring>

namespace zelartnet {

PacketArtOutput::PacketArtOutput() : Packet(OpOutput) {}

void PacketArtOutput::setLength(std::size_t count) {
    count = std::min(count, maxLength);
    lengthHi = static_cast<std::uint8_t>(count >> 8);
    lengthLo = static_cast<std::uint8_t>(count & 0xFF);
}

void PacketArtOutput::write(std::uint8_t*& cursor) const {
    // Length is kept at most 512 by its owner. Should the two bytes have been set
    // to more by hand, the packet still goes out self-consistent as 512 channels
    // rather than reading past `data` or announcing bytes it does not carry.
    const std::size_t count = std::min(length(), maxLength);
    std::uint8_t* const start = cursor;
    writeHeader(cursor, true);
    start[Offset::sequence] = sequence;
    start[Offset::physical] = physical;
    start[Offset::subUni] = subUni;
    start[Offset::net] = net;
    start[Offset::lengthHi] = static_cast<std::uint8_t>(count >> 8);
    start[Offset::lengthLo] = static_cast<std::uint8_t>(count & 0xFF);
    std::memcpy(start + Offset::data, data.data(), count);
    cursor = start + Offset::data + count;
}

// What is refused, and why:
//  - fewer than the 18 bytes before the channel data, a protocol version below
//    14 (takesProtocolVersion, the rule of every kind that carries one), or an
//    OpCode other than ArtDmx: BadPacket. A later version is taken, as Art-Net
//    asks of a receiver, since it keeps this layout;
//  - Length above 512: BadPacket. No valid sender produces it, and which 512 of
//    the bytes would be the universe is anybody's guess;
//  - Length above the channel bytes actually present: BadPacket. The frame is
//    damaged; applying part of it, or shifting a short Length onto the universe,
//    puts fixtures at values nobody sent, whereas dropping it holds the last good
//    frame as a DMX receiver does with a broken frame.
// Bytes after the Length channels (padding some senders add) are accepted and
// not consumed. Channels past Length keep the values they had.
ParseResult PacketArtOutput::read(const std::uint8_t*& cursor, const std::uint8_t* end) {
    const std::int32_t previousOpCode = opCode;
    const std::uint8_t* const start = cursor;
    const std::uint8_t* at = cursor;
    if (readHeader(at, end) != Ok) {
        return BadPacket;
    }
    const auto refuse = [&] {
        opCode = previousOpCode;
        return BadPacket;
    };
    const auto available = static_cast<std::size_t>(end - start);
    if (opCode != OpOutput || available < fixedSize) return refuse();
    if (!takesProtocolVersion(start)) return refuse();
    const std::size_t count =
        static_cast<std::size_t>(start[Offset::lengthHi]) * 256u + start[Offset::lengthLo];
    if (count > maxLength || count > available - fixedSize) {
        return refuse();
    }
    sequence = start[Offset::sequence];
    physical = start[Offset::physical];
    subUni = start[Offset::subUni];
    net = start[Offset::net];
    lengthHi = start[Offset::lengthHi];
    lengthLo = start[Offset::lengthLo];
    std::memcpy(data.data(), start + Offset::data, count);
    cursor = start + Offset::data + count;
    return Ok;
}

}  // namespace zelartnet
