// The E1.31 universe discovery packet: one page of the sorted list of universes
// a source sends, 512 to a page, sent to the discovery universe (64214). 120
// bytes and two a universe; 1144 for a full page.
#pragma once

#include "sacn/wire/cid.h"
#include "sacn/wire/root_layer.h"
#include "sacn/wire/source_name.h"
#include "sacn/wire/universe.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelsacn {

class DiscoveryPacket {
public:
    static constexpr std::size_t maxUniverses = 512;
    // Bytes before the list of universes.
    static constexpr std::size_t headerSize = 120;
    static constexpr std::size_t maxWireSize = headerSize + 2 * maxUniverses;

    // Wire layout after the root layer (RootLayer::Offset), offsets from the
    // start of the UDP payload.
    struct Offset {
        // Framing layer.
        static constexpr std::size_t framingFlagsLength = 38;  // 2; the length counts from here
        static constexpr std::size_t framingVector = 40;       // 4
        static constexpr std::size_t sourceName = 44;          // 64
        static constexpr std::size_t reserved = 108;           // 4, sent as 0
        // Universe discovery layer.
        static constexpr std::size_t listFlagsLength = 112;  // 2; the length counts from here
        static constexpr std::size_t listVector = 114;       // 4
        static constexpr std::size_t page = 118;
        static constexpr std::size_t lastPage = 119;
        static constexpr std::size_t universes = 120;  // 2 each, high byte first
    };

    Cid cid;
    SourceName sourceName;
    // This page and the last page, counted from 0.
    std::uint8_t page = 0;
    std::uint8_t lastPage = 0;
    // Ascending, none twice; the first `universeCount` are meaningful.
    std::array<Universe, maxUniverses> universes{};
    // More than 512 is written as 512.
    std::size_t universeCount = 0;

    // 120 + 2 a universe.
    std::size_t wireSize() const;

    // Writes the whole wire form at `out` and returns its size, or writes
    // nothing and returns 0 when `capacity` is less than wireSize(). The list
    // goes out as it stands: keeping it sorted is the caller's (setPage does).
    std::size_t write(std::uint8_t* out, std::size_t capacity) const;

    // Fills the packet from a datagram of `size` bytes; see discovery_packet.cpp
    // for what is refused. Universes past the received count keep what they held.
    ParseResult read(const std::uint8_t* datagram, std::size_t size);

    // The pages that list `count` universes: (count + 511) / 512; none for none.
    static constexpr std::size_t pagesFor(std::size_t count) {
        return (count + maxUniverses - 1) / maxUniverses;
    }

    // Makes this packet page `page` of the list `sorted[0 .. count)`: its
    // universes from 512 * page on, at most 512, with the page numbers. False,
    // and nothing changed, when the list is not strictly ascending, holds the
    // discovery universe, or `page` is not one of its pages. (No strictly ascending list of data universes has
    // more than 125 pages, so the page numbers always fit their byte.)
    bool setPage(const Universe* sorted, std::size_t count, std::size_t page);
};

}  // namespace zelsacn
