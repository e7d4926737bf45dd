#include "sacn/wire/sync_packet.h"

#include "wire_format.h"

namespace zelsacn {

std::size_t SyncPacket::write(std::uint8_t* out, std::size_t capacity) const {
    if (capacity < wireSize) return 0;
    detail::writeRootLayer(out, vector::rootExtended, cid, wireSize);
    detail::putFlagsAndLength(out + Offset::framingFlagsLength, wireSize - Offset::framingFlagsLength);
    detail::put32(out + Offset::framingVector, vector::extendedSynchronization);
    out[Offset::sequence] = sequence;
    detail::put16(out + Offset::syncAddress, syncAddress.value());
    out[Offset::reserved] = 0;
    out[Offset::reserved + 1] = 0;
    return wireSize;
}

ParseResult SyncPacket::read(const std::uint8_t* datagram, std::size_t size) {
    detail::RootFields root;
    if (!detail::readRootLayer(datagram, size, root) || root.vector != vector::rootExtended ||
        RootLayer::Offset::flagsLength + root.length != wireSize) {
        return ParseResult::BadPacket;
    }
    if (detail::layerLength(datagram + Offset::framingFlagsLength) !=
            static_cast<long>(wireSize - Offset::framingFlagsLength) ||
        detail::get32(datagram + Offset::framingVector) != vector::extendedSynchronization) {
        return ParseResult::BadPacket;
    }
    const std::optional<Universe> address =
        Universe::fromValue(detail::get16(datagram + Offset::syncAddress));
    if (!address) return ParseResult::BadPacket;
    cid = Cid::fromWire(datagram + RootLayer::Offset::cid);
    sequence = datagram[Offset::sequence];
    syncAddress = *address;
    return ParseResult::Ok;
}

}  // namespace zelsacn
