#include "sacn/wire/parse_packet.h"

#include "wire_format.h"

namespace zelsacn {

namespace {

// Reads in place when `packet` already holds a `Kind`; otherwise into a fresh
// one that replaces what `packet` held only once the read succeeds.
template <class Kind>
ParseResult decodeAs(const std::uint8_t* datagram, std::size_t size, SacnPacket& packet) {
    if (Kind* held = std::get_if<Kind>(&packet)) return held->read(datagram, size);
    Kind decoded;
    const ParseResult result = decoded.read(datagram, size);
    if (result == ParseResult::Ok) packet.emplace<Kind>(decoded);
    return result;
}

// The framing vector's offset is the same in every kind.
constexpr std::size_t framingVector = DataPacket::Offset::framingVector;
static_assert(SyncPacket::Offset::framingVector == framingVector &&
              DiscoveryPacket::Offset::framingVector == framingVector);

}  // namespace

ParseResult parseSacnPacket(const std::uint8_t* datagram, std::size_t size, SacnPacket& packet) {
    detail::RootFields root;
    if (!detail::readRootLayer(datagram, size, root)) return ParseResult::BadPacket;
    switch (root.vector) {
    case vector::rootData:
        return decodeAs<DataPacket>(datagram, size, packet);
    case vector::rootExtended:
        break;
    default:
        return ParseResult::Unsupported;
    }
    // The framing vector lies past the root PDU's own fields: a PDU too short to
    // hold it is no extended packet at all.
    if (root.length < detail::rootPduHeader + 6) return ParseResult::BadPacket;
    switch (detail::get32(datagram + framingVector)) {
    case vector::extendedSynchronization:
        return decodeAs<SyncPacket>(datagram, size, packet);
    case vector::extendedDiscovery:
        return decodeAs<DiscoveryPacket>(datagram, size, packet);
    default:
        return ParseResult::Unsupported;
    }
}

}  // namespace zelsacn
