// ArtPoll (OpPoll): a controller's discovery request. zel.artnet.nodes sends it;
// the engine answers the ones it receives.
#pragma once

#include "artnet/wire/packet.h"

#include <cstddef>
#include <cstdint>

namespace zelartnet {

class PacketArtPoll : public Packet {
public:
    // The length this kind writes and the least it accepts. Newer protocol
    // revisions append fields; a longer datagram is accepted and the extra bytes
    // are not consumed.
    static constexpr std::size_t wireSize = 14;

    struct Offset {
        static constexpr std::size_t talkToMe = 12;
        static constexpr std::size_t priority = 13;
    };

    std::uint8_t talkToMe = 0;
    // Low 8 bits travel as the diagnostics priority; after `read` it is 0 to 255.
    std::int32_t priority = 0;

    PacketArtPoll();

    void write(std::uint8_t*& cursor) const override;
    ParseResult read(const std::uint8_t*& cursor, const std::uint8_t* end) override;
};

}  // namespace zelartnet
