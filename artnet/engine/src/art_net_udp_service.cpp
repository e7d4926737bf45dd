#include "artnet/engine/art_net_udp_service.h"

#include "artnet/wire/parse_packet.h"

#include <boost/asio/ip/address.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace zelartnet {

namespace asio = boost::asio;
using boost::asio::ip::udp;

namespace {

// The engine's datagrams as Art-Net packets: what parses goes to `handler`.
zelengine::UdpService::DatagramHandler decoding(ArtNetUdpService::SourcedPacketHandler handler) {
    return [handler = std::move(handler)](const std::uint8_t* bytes, std::size_t length,
                                          const udp::endpoint& sender) {
        std::unique_ptr<Packet> packet;
        if (parsePacket(bytes, length, packet) != Ok) return false;
        try {
            handler(*packet, sender);
        } catch (...) {
            // Dropped like any datagram that cannot be handled.
        }
        return true;
    };
}

}  // namespace

ArtNetUdpService::ArtNetUdpService(PacketHandler handler)
    : ArtNetUdpService(SourcedPacketHandler(
          [handler = std::move(handler)](Packet& packet, const udp::endpoint&) { handler(packet); })) {}

ArtNetUdpService::ArtNetUdpService(SourcedPacketHandler handler)
    : UdpService(artNetPort, decoding(std::move(handler))),
      broadcastEndpoint_(asio::ip::make_address("2.255.255.255"), artNetPort),
      altBroadcastEndpoint_(asio::ip::make_address("10.255.255.255"), artNetPort) {}

ArtNetUdpService::SendOutcome ArtNetUdpService::send(const Packet& packet, const udp::endpoint& target) {
    return UdpService::send(target, streamKeyOf(packet), PacketWriter{packet});
}

}  // namespace zelartnet
