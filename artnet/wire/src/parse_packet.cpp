#include "artnet/wire/parse_packet.h"

#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/packet_art_poll.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/packet_art_sync.h"
#include "artnet/wire/packet_art_timecode.h"

#include <cstring>

namespace zelartnet {

namespace {

template <class Kind>
ParseResult decodeAs(const std::uint8_t* datagram, std::size_t length, std::unique_ptr<Packet>& packet) {
    auto decoded = std::make_unique<Kind>();
    const std::uint8_t* cursor = datagram;
    const ParseResult result = decoded->read(cursor, datagram + length);
    if (result == Ok) {
        packet = std::move(decoded);
    }
    return result;
}

}  // namespace

ParseResult parsePacket(const std::uint8_t* datagram, std::size_t length, std::unique_ptr<Packet>& packet) {
    // The ID and OpCode are checked here before anything is allocated, so that the
    // common junk on port 6454 costs no allocation.
    if (datagram == nullptr || length < header::sizeWithoutVersion ||
        std::memcmp(datagram, artNetId.data(), artNetId.size()) != 0) {
        return BadPacket;
    }
    const std::int32_t opCode = static_cast<std::int32_t>(datagram[header::opCodeLo]) |
                                (static_cast<std::int32_t>(datagram[header::opCodeHi]) << 8);
    switch (opCode) {
    case OpOutput:
        return decodeAs<PacketArtOutput>(datagram, length, packet);
    case OpPoll:
        return decodeAs<PacketArtPoll>(datagram, length, packet);
    case OpPollReply:
        return decodeAs<PacketArtPollReply>(datagram, length, packet);
    case OpTimeCode:
        return decodeAs<PacketArtTimecode>(datagram, length, packet);
    case OpSync:
        return decodeAs<PacketArtSync>(datagram, length, packet);
    default:
        return UnsupportedOpCode;
    }
}

}  // namespace zelartnet
