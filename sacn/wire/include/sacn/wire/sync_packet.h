// The E1.31 synchronization packet: sent on a synchronization universe after
// the data packets of one output that name it as their synchronization
// address, so that receivers put those universes out at the same moment.
// 49 bytes.
#pragma once

#include "sacn/wire/cid.h"
#include "sacn/wire/root_layer.h"
#include "sacn/wire/universe.h"

#include <cstddef>
#include <cstdint>

namespace zelsacn {

class SyncPacket {
public:
    static constexpr std::size_t wireSize = 49;

    // Wire layout after the root layer (RootLayer::Offset), offsets from the
    // start of the UDP payload.
    struct Offset {
        static constexpr std::size_t framingFlagsLength = 38;  // 2; the length counts from here
        static constexpr std::size_t framingVector = 40;       // 4
        static constexpr std::size_t sequence = 44;
        static constexpr std::size_t syncAddress = 45;  // 2
        static constexpr std::size_t reserved = 47;     // 2, sent as 0
    };

    Cid cid;
    // Counted apart from the data packets' sequences: one count per
    // synchronization universe.
    std::uint8_t sequence = 0;
    Universe syncAddress;

    // Writes the 49 bytes at `out` and returns 49, or writes nothing and
    // returns 0 when `capacity` is less.
    std::size_t write(std::uint8_t* out, std::size_t capacity) const;

    // Refused with BadPacket: a root layer that readRootLayer refuses, a root
    // vector other than VECTOR_ROOT_E131_EXTENDED, a framing layer whose flags
    // are not 0x7, whose length is not the 11 bytes this kind has or does not
    // end where the root PDU ends, a framing vector other than
    // VECTOR_E131_EXTENDED_SYNCHRONIZATION, and a synchronization address
    // outside 1 to 63999 (0 would synchronize nothing). The reserved bytes are
    // ignored, as the standard asks, and bytes after the root PDU too.
    ParseResult read(const std::uint8_t* datagram, std::size_t size);
};

}  // namespace zelsacn
