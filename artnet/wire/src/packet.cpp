#include "artnet/wire/packet.h"

#include <algorithm>
#include <cstring>

namespace zelartnet {

bool takesProtocolVersion(const std::uint8_t* datagram) {
    const std::int32_t version =
        static_cast<std::int32_t>(datagram[header::protVerHi]) * 256 + datagram[header::protVerLo];
    return version >= protocolVersion;
}

Packet::Packet(std::int32_t code) : opCode(code) {}

Packet::~Packet() = default;

void Packet::writeHeader(std::uint8_t*& cursor, bool withProtocolVersion) const {
    std::memcpy(cursor + header::id, artNetId.data(), artNetId.size());
    cursor[header::opCodeLo] = static_cast<std::uint8_t>(opCode & 0xFF);
    cursor[header::opCodeHi] = static_cast<std::uint8_t>((opCode >> 8) & 0xFF);
    if (withProtocolVersion) {
        cursor[header::protVerHi] = static_cast<std::uint8_t>((protocolVersion >> 8) & 0xFF);
        cursor[header::protVerLo] = static_cast<std::uint8_t>(protocolVersion & 0xFF);
        cursor += header::sizeWithVersion;
    } else {
        cursor += header::sizeWithoutVersion;
    }
}

ParseResult Packet::readHeader(const std::uint8_t*& cursor, const std::uint8_t* end) {
    // Compare sizes, not pointers past `end`: the datagram may be shorter than the
    // header and `cursor + 10` would then point outside it.
    if (end < cursor || static_cast<std::size_t>(end - cursor) < header::sizeWithoutVersion) {
        return BadPacket;
    }
    if (std::memcmp(cursor + header::id, artNetId.data(), artNetId.size()) != 0) {
        return BadPacket;
    }
    opCode = static_cast<std::int32_t>(cursor[header::opCodeLo]) |
             (static_cast<std::int32_t>(cursor[header::opCodeHi]) << 8);
    cursor += header::sizeWithoutVersion;
    return Ok;
}

const std::uint8_t* Packet::readFixedHeader(const std::uint8_t* cursor, const std::uint8_t* end,
                                            std::int32_t kind, std::size_t least) {
    const std::int32_t previousOpCode = opCode;
    const std::uint8_t* at = cursor;
    if (readHeader(at, end) != Ok) return nullptr;
    if (opCode != kind || static_cast<std::size_t>(end - cursor) < std::max(least, header::sizeWithVersion) ||
        !takesProtocolVersion(cursor)) {
        opCode = previousOpCode;
        return nullptr;
    }
    return cursor;
}

}  // namespace zelartnet
