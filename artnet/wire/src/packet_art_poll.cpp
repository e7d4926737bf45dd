#include "artnet/wire/packet_art_poll.h"

namespace zelartnet {

PacketArtPoll::PacketArtPoll() : Packet(OpPoll) {}

void PacketArtPoll::write(std::uint8_t*& cursor) const {
    std::uint8_t* const start = cursor;
    writeHeader(cursor, true);
    start[Offset::talkToMe] = talkToMe;
    start[Offset::priority] = static_cast<std::uint8_t>(priority & 0xFF);
    cursor = start + wireSize;
}

// Refused with BadPacket: fewer than 14 bytes (even the first revisions of the
// protocol sent both TalkToMe and Priority), an OpCode other than ArtPoll or a
// protocol version below 14 (takesProtocolVersion: no reply to such a poller).
// Accepted: any later version, and longer datagrams, whose appended fields
// (target port range, ESTA and OEM filters of later revisions) are not consumed.
ParseResult PacketArtPoll::read(const std::uint8_t*& cursor, const std::uint8_t* end) {
    const std::uint8_t* const start = readFixedHeader(cursor, end, OpPoll, wireSize);
    if (start == nullptr) return BadPacket;
    talkToMe = start[Offset::talkToMe];
    priority = start[Offset::priority];
    cursor = start + wireSize;
    return Ok;
}

}  // namespace zelartnet
