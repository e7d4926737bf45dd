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
// incomplete), an OpCode other than ArtTimeCode or a protocol version below 14.
// Accepted: any later version, any Filler1 byte, any StreamId (the byte older senders leave at 0) and
// longer datagrams, whose extra bytes are not consumed.
ParseResult PacketArtTimecode::read(const std::uint8_t*& cursor, const std::uint8_t* end) {
    const std::uint8_t* const start = readFixedHeader(cursor, end, OpTimeCode, wireSize);
    if (start == nullptr) return BadPacket;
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
