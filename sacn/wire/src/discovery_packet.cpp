#include "sacn/wire/discovery_packet.h"

#include "wire_format.h"

#include <algorithm>
#include <cstring>

namespace zelsacn {

namespace {

using detail::get16;
using detail::get32;
using detail::layerLength;
using detail::put16;
using detail::put32;
using detail::putFlagsAndLength;
using Offset = DiscoveryPacket::Offset;

}  // namespace

std::size_t DiscoveryPacket::wireSize() const {
    return headerSize + 2 * std::min(universeCount, maxUniverses);
}

std::size_t DiscoveryPacket::write(std::uint8_t* out, std::size_t capacity) const {
    const std::size_t count = std::min(universeCount, maxUniverses);
    const std::size_t total = headerSize + 2 * count;
    if (capacity < total) return 0;
    detail::writeRootLayer(out, vector::rootExtended, cid, total);
    putFlagsAndLength(out + Offset::framingFlagsLength, total - Offset::framingFlagsLength);
    put32(out + Offset::framingVector, vector::extendedDiscovery);
    sourceName.writeField(out + Offset::sourceName);
    std::memset(out + Offset::reserved, 0, 4);
    putFlagsAndLength(out + Offset::listFlagsLength, total - Offset::listFlagsLength);
    put32(out + Offset::listVector, vector::universeDiscoveryList);
    out[Offset::page] = page;
    out[Offset::lastPage] = lastPage;
    for (std::size_t i = 0; i < count; ++i) put16(out + Offset::universes + 2 * i, universes[i].value());
    return total;
}

// Refused with BadPacket:
//  - a root layer that readRootLayer refuses, or another root vector than
//    VECTOR_ROOT_E131_EXTENDED;
//  - a framing or universe discovery layer whose flags are not 0x7 or whose
//    length does not run to the end of the root PDU; a framing vector other
//    than VECTOR_E131_EXTENDED_DISCOVERY; a list vector other than
//    VECTOR_UNIVERSE_DISCOVERY_UNIVERSE_LIST;
//  - a list of an odd number of bytes, or of more than 512 universes;
//  - a page after the last page;
//  - a listed universe outside 1 to 63999, or a list not strictly ascending.
//    The standard has sources sort the list; its pages are consecutive runs
//    of it, and a receiver that joins pages relies on that order. A source
//    whose page breaks it cannot be trusted to have paged the rest right.
// The reserved bytes are ignored, a source name without its zero byte is
// taken (SourceName), and bytes after the root PDU are not part of the packet.
ParseResult DiscoveryPacket::read(const std::uint8_t* datagram, std::size_t size) {
    detail::RootFields root;
    if (!detail::readRootLayer(datagram, size, root) || root.vector != vector::rootExtended) {
        return ParseResult::BadPacket;
    }
    const std::size_t end = RootLayer::Offset::flagsLength + root.length;
    if (end < headerSize) return ParseResult::BadPacket;
    const std::uint8_t* const d = datagram;
    if (layerLength(d + Offset::framingFlagsLength) != static_cast<long>(end - Offset::framingFlagsLength) ||
        get32(d + Offset::framingVector) != vector::extendedDiscovery ||
        layerLength(d + Offset::listFlagsLength) != static_cast<long>(end - Offset::listFlagsLength) ||
        get32(d + Offset::listVector) != vector::universeDiscoveryList) {
        return ParseResult::BadPacket;
    }
    const std::size_t listBytes = end - headerSize;
    if (listBytes % 2 != 0 || listBytes / 2 > maxUniverses) return ParseResult::BadPacket;
    if (d[Offset::page] > d[Offset::lastPage]) return ParseResult::BadPacket;
    const std::size_t count = listBytes / 2;
    std::uint16_t previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t value = get16(d + Offset::universes + 2 * i);
        if (value <= previous || !Universe::fromValue(value)) return ParseResult::BadPacket;
        previous = value;
    }

    cid = Cid::fromWire(d + RootLayer::Offset::cid);
    sourceName = SourceName::fromField(d + Offset::sourceName);
    page = d[Offset::page];
    lastPage = d[Offset::lastPage];
    for (std::size_t i = 0; i < count; ++i) {
        universes[i] = *Universe::fromValue(get16(d + Offset::universes + 2 * i));
    }
    universeCount = count;
    return ParseResult::Ok;
}

bool DiscoveryPacket::setPage(const Universe* sorted, std::size_t count, std::size_t pageIndex) {
    const std::size_t pages = pagesFor(count);
    if (pageIndex >= pages) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (sorted[i].isDiscovery() || (i > 0 && !(sorted[i - 1] < sorted[i]))) return false;
    }
    const std::size_t from = pageIndex * maxUniverses;
    const std::size_t n = std::min(maxUniverses, count - from);
    std::copy(sorted + from, sorted + from + n, universes.begin());
    universeCount = n;
    page = static_cast<std::uint8_t>(pageIndex);
    lastPage = static_cast<std::uint8_t>(pages - 1);
    return true;
}

}  // namespace zelsacn
