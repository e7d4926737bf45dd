#include "artnet/controller.h"

#include "artnet/art_net_core.h"
#include "artnet/art_net_udp_service.h"
#include "artnet/packet_art_output.h"

#include <boost/asio/ip/udp.hpp>

#include <algorithm>
#include <cstring>
#include <utility>

namespace zelartnet {

Controller::Controller(std::shared_ptr<ArtNetCore> engine) : core(std::move(engine)) {}

void Controller::send(const std::uint8_t* data, std::size_t length) {
    if (length > 0) {
        ArtNetUdpService& service = core->udpService();
        const boost::asio::ip::udp::endpoint target =
            unicast ? boost::asio::ip::udp::endpoint(unicastAddress, ArtNetUdpService::artNetPort)
            : altBroadcast ? service.altBroadcastEndpoint()
                           : service.broadcastEndpoint();

        // Unsigned arithmetic: the fields are not validated here, and a start
        // address plus universe index above 32767 is sent as it is (Net 128..255).
        const std::uint32_t first = static_cast<std::uint32_t>(startNet) * 256u +
                                    static_cast<std::uint32_t>(startSubnet) * 16u +
                                    static_cast<std::uint32_t>(startUniverse);

        // One packet reused for every universe: the transport copies each one out
        // during its send, so nothing of the output needs to stay alive here.
        PacketArtOutput packet;
        packet.sequence = sequenceNumber;
        packet.physical = 0;
        if (blackout) packet.data.fill(0);

        const std::size_t universes = (length + PacketArtOutput::maxLength - 1) /
                                      PacketArtOutput::maxLength;
        sentWindow.store(std::uint64_t{first} << 32 | static_cast<std::uint32_t>(universes),
                         std::memory_order_relaxed);
        for (std::size_t k = 0; k < universes; ++k) {
            const std::size_t offset = k * PacketArtOutput::maxLength;
            const std::size_t count = std::min(PacketArtOutput::maxLength, length - offset);
            const std::uint32_t address = first + static_cast<std::uint32_t>(k);
            packet.net = static_cast<std::uint8_t>((address >> 8) & 0xFFu);
            packet.subUni = static_cast<std::uint8_t>(address & 0xFFu);
            packet.setLength(count);
            if (!blackout) std::memcpy(packet.data.data(), data + offset, count);
            service.send(packet, target);
        }
    }
    sequenceNumber = sequenceNumber >= 255 ? std::uint8_t{1}
                                           : static_cast<std::uint8_t>(sequenceNumber + 1);
}

}  // namespace zelartnet
