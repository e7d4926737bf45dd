// ArtDmx (OpOutput): one universe of up to 512 DMX channel values.
#pragma once

#include "artnet/wire/packet.h"
#include "artnet/wire/port_address.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zelartnet {

class PacketArtOutput : public Packet {
public:
    static constexpr std::size_t maxLength = 512;
    // Bytes before the channel data: header, version and the six ArtDmx fields.
    static constexpr std::size_t fixedSize = 18;

    // Wire layout, offsets from the start of the UDP payload.
    struct Offset {
        static constexpr std::size_t sequence = 12;
        static constexpr std::size_t physical = 13;
        static constexpr std::size_t subUni = 14;  // port address, low byte
        static constexpr std::size_t net = 15;     // port address, high byte
        static constexpr std::size_t lengthHi = 16;
        static constexpr std::size_t lengthLo = 17;
        static constexpr std::size_t data = 18;
    };

    std::uint8_t sequence = 0;
    std::uint8_t physical = 0;
    std::uint8_t net = 0;
    std::array<std::uint8_t, maxLength> data{};
    std::uint8_t subUni = 0;
    // Length = lengthHi * 256 + lengthLo, the count of meaningful bytes at the
    // start of `data`; kept at most 512.
    std::uint8_t lengthHi = 0;
    std::uint8_t lengthLo = 0;

    PacketArtOutput();

    std::size_t length() const { return static_cast<std::size_t>(lengthHi) * 256u + lengthLo; }

    // Sets lengthHi/lengthLo; a count above 512 is stored as 512.
    void setLength(std::size_t count);

    // The Port-Address; none when Net's reserved top bit is set.
    std::optional<PortAddress> address() const { return PortAddress::fromWire(net, subUni); }
    // Net and SubUni joined, that top bit not masked (PortAddress::wireValue).
    std::uint16_t portAddress() const { return PortAddress::wireValue(net, subUni); }

    // Writes 18 + Length bytes (at most 530).
    void write(std::uint8_t*& cursor) const override;
    ParseResult read(const std::uint8_t*& cursor, const std::uint8_t* end) override;
};

}  // namespace zelartnet
