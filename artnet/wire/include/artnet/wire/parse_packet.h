// Turns one received datagram into a packet object of the kind its OpCode names.
#pragma once

#include "artnet/wire/packet.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zelartnet {

// Decodes `length` bytes at `datagram` (which may be null when `length` is 0).
// Returns `BadPacket` when the ID does not match or the kind's reader refuses the
// bytes, `UnsupportedOpCode` for an OpCode other than ArtPoll, ArtPollReply,
// ArtDmx, ArtSync and ArtTimeCode. On any failure `packet` keeps what it held; on `Ok` it
// owns the new packet and the one it held before is freed.
ParseResult parsePacket(const std::uint8_t* datagram, std::size_t length, std::unique_ptr<Packet>& packet);

}  // namespace zelartnet
