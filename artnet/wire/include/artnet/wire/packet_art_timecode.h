// ArtTimeCode (OpTimeCode): one time code frame. Decoded, never sent.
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
        static constexpr std::size_t filler2 = 13;
        static constexpr std::size_t frames = 14;
        static constexpr std::size_t seconds = 15;
        static constexpr std::size_t minutes = 16;
        static constexpr std::size_t hours = 17;
        static constexpr std::size_t type = 18;
    };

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
