#include "artnet/wire/packet_art_sync.h"

namespace zelartnet {

PacketArtSync::PacketArtSync() : Packet(OpSync) {}

void PacketArtSync::write(std::uint8_t*& cursor) const {
    std::uint8_t* const start = cursor;
    writeHeader(cursor, true);
    start[Offset::aux1] = aux1;
    start[Offset::aux2] = aux2;
    cursor = start + wireSize;
}

// Refused with BadPacket: fewer than 14 bytes, an OpCode other than ArtSync or a
// protocol version below 14 (takesProtocolVersion: such a sync holds no
// frame). Accepted: any later version, any Aux bytes (reserved, but a node must not
// lose a frame's sync over them) and longer datagrams, whose extra bytes are not
// consumed.
ParseResult PacketArtSync::read(const std::uint8_t*& cursor, const std::uint8_t* end) {
    const std::uint8_t* const start = readFixedHeader(cursor, end, OpSync, wireSize);
    if (start == nullptr) return BadPacket;
    aux1 = start[Offset::aux1];
    aux2 = start[Offset::aux2];
    cursor = start + wireSize;
    return Ok;
}

}  // namespace zelartnet
