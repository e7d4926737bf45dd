// Tells which E1.31 packet a received datagram is and decodes it.
#pragma once

#include "sacn/wire/data_packet.h"
#include "sacn/wire/discovery_packet.h"
#include "sacn/wire/root_layer.h"
#include "sacn/wire/sync_packet.h"

#include <cstddef>
#include <cstdint>
#include <variant>

namespace zelsacn {

// One decoded packet. A receiver keeps one and decodes every datagram into it:
// a datagram of the kind it already holds is read in place, so the usual
// stream of data packets copies nothing but their fields and allocates nothing.
using SacnPacket = std::variant<std::monostate, DataPacket, SyncPacket, DiscoveryPacket>;

// Decodes `size` bytes at `datagram` (which may be null when `size` is 0):
//  - Ok: `packet` holds the decoded packet;
//  - BadPacket: no E1.31 root layer, a data packet's root vector with another
//    framing vector, or the kind's reader refused it (DataPacket::read,
//    SyncPacket::read, DiscoveryPacket::read say what each refuses);
//  - Unsupported: a valid ACN root layer whose vector is not one of E1.31's
//    (another ACN protocol), or an extended packet whose framing vector is
//    neither synchronization nor discovery.
// On any failure `packet` keeps what it held. Never throws.
ParseResult parseSacnPacket(const std::uint8_t* datagram, std::size_t size, SacnPacket& packet);

}  // namespace zelsacn
