// ArtSync (OpSync): closes one frame of several universes. A controller sends it
// after the last ArtDmx of an output, so that nodes in synchronous mode put out
// every universe of that output at the same moment; nodes hold back ArtDmx
// until it arrives.
#pragma once

#include "artnet/wire/packet.h"

#include <cstddef>
#include <cstdint>

namespace zelartnet {

class PacketArtSync : public Packet {
public:
    // The length this kind writes and the least it accepts; longer is accepted.
    static constexpr std::size_t wireSize = 14;

    struct Offset {
        static constexpr std::size_t aux1 = 12;
        static constexpr std::size_t aux2 = 13;
    };

    // Both travel as zero; a received packet may carry anything there, which
    // `read` keeps so that the fuzzer's round trip sees what came in.
    std::uint8_t aux1 = 0;
    std::uint8_t aux2 = 0;

    PacketArtSync();

    void write(std::uint8_t*& cursor) const override;
    ParseResult read(const std::uint8_t*& cursor, const std::uint8_t* end) override;
};

}  // namespace zelartnet
