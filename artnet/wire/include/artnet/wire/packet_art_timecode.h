// ArtTimeCode (OpTimeCode): one time code frame. zel.artnet.timecode sends it
// and takes in the ones it receives.
#pragma once

#include "artnet/wire/packet.h"

#include <cstddef>
#include <cstdint>

namespace zelartnet {

class PacketArtTimecode : public Packet {
public:
    // The length this kind writes and the least it accepts; longer is accepted.
    static constexpr std::size_t wireSize = 19;

    struct Offset {
        static constexpr std::size_t filler1 = 12;
        // Older revisions of the protocol called it Filler2 and sent 0.
        static constexpr std::size_t streamId = 13;
        static constexpr std::size_t frames = 14;
        static constexpr std::size_t seconds = 15;
        static constexpr std::size_t minutes = 16;
        static constexpr std::size_t hours = 17;
        static constexpr std::size_t type = 18;
    };

    // 0 is the master stream.
    std::uint8_t streamId = 0;
    std::uint8_t frames = 0;
    std::uint8_t seconds = 0;
    std::uint8_t minutes = 0;
    std::uint8_t hours = 0;
    // Art-Net time code type; low 8 bits travel, after `read` it is 0 to 255.
    std::int32_t type = 0;

    PacketArtTimecode();

    void write(std::uint8_t*& cursor) const override;
    ParseResult read(const std::uint8_t*& cursor, const std::uint8_t* end) override;
};

}  // namespace zelartnet
