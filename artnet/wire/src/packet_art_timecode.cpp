#include "artnet/wire/packet_art_timecode.h"

namespace zelartnet {

PacketArtTimecode::PacketArtTimecode() : Packet(OpTimeCode) {}

void PacketArtTimecode::write(std::uint8_t*& cursor) const {
    std::uint8_t* const start = cursor;
    writeHeader(cursor, true);
    start[Offset::filler1] = 0;
    start[Offset::streamId] = streamId;
    start[Offset::frames] = frames;
    start[Offset::seconds] = seconds;
    start[Offset::minutes] = minutes;
    start[Offset::hours] = hours;
    start[Offset::type] = static_cast<std::uint8_t>(type & 0xFF);
    cursor = start + wireSize;
}

// Refused with BadPacket: fewer than 19 bytes (the time code itself would be
// incomplete) or an OpCode other than ArtTimeCode. Accepted: any protocol
// version, any Filler1 byte, any StreamId (the byte older senders leave at 0) and
// longer datagrams, whose extra bytes are not consumed.
ParseResult PacketArtTimecode::read(const std::uint8_t*& cursor, const std::uint8_t* end) {
    const std::int32_t previousOpCode = opCode;
    const std::uint8_t* const start = cursor;
    const std::uint8_t* at = cursor;
    if (readHeader(at, end) != Ok) {
        return BadPacket;
    }
    if (opCode != OpTimeCode || static_cast<std::size_t>(end - start) < wireSize) {
        opCode = previousOpCode;
        return BadPacket;
    }
    streamId = start[Offset::streamId];
    frames = start[Offset::frames];
    seconds = start[Offset::seconds];
    minutes = start[Offset::minutes];
    hours = start[Offset::hours];
    type = start[Offset::type];
    cursor = start + wireSize;
    return Ok;
}

}  // namespace zelartnet
