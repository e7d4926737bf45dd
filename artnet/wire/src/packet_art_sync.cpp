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

// Refused with BadPacket: fewer than 14 bytes or an OpCode other than ArtSync.
// Accepted: any protocol version, any Aux bytes (reserved, but a node must not
// lose a frame's sync over them) and longer datagrams, whose extra bytes are not
// consumed.
ParseResult PacketArtSync::read(const std::uint8_t*& cursor, const std::uint8_t* end) {
    const std::int32_t previousOpCode = opCode;
    const std::uint8_t* const start = cursor;
    const std::uint8_t* at = cursor;
    if (readHeader(at, end) != Ok) {
        return BadPacket;
    }
    if (opCode != OpSync || static_cast<std::size_t>(end - start) < wireSize) {
        opCode = previousOpCode;
        return BadPacket;
    }
    aux1 = start[Offset::aux1];
    aux2 = start[Offset::aux2];
    cursor = start + wireSize;
    return Ok;
}

}  // namespace zelartnet
