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

// The engine's datagrams as Art-Net packets: what parses goes to `handler`. A
// named type rather than a lambda, as WithoutSender below says why.
struct Decoding {
    ArtNetUdpService::SourcedPacketHandler handler;
    bool operator()(const std::uint8_t* bytes, std::size_t length, const udp::endpoint& sender) const {
        std::unique_ptr<Packet> packet;
        if (parsePacket(bytes, length, packet) != Ok) return false;
        try {
            handler(*packet, sender);
        } catch (...) {
            // Dropped like any datagram that cannot be handled.
        }
        return true;
    }
};

// A packet handler for an owner that does not ask who sent the packet. A named
// type, not a lambda: the Clang of the macOS builds names a capturing lambda's
// destructor in the debug information after the full path of its source file,
// which no prefix map rewrites, and a release holds no path of the machine
// that built it.
struct WithoutSender {
    ArtNetUdpService::PacketHandler handler;
    void operator()(Packet& packet, const udp::endpoint&) const { handler(packet); }
};

}  // namespace

ArtNetUdpService::ArtNetUdpService(PacketHandler handler)
    : ArtNetUdpService(SourcedPacketHandler(WithoutSender{std::move(handler)})) {}

ArtNetUdpService::ArtNetUdpService(SourcedPacketHandler handler)
    : UdpService(artNetPort, Decoding{std::move(handler)}),
      broadcastEndpoint_(asio::ip::make_address("2.255.255.255"), artNetPort),
      altBroadcastEndpoint_(asio::ip::make_address("10.255.255.255"), artNetPort) {}

ArtNetUdpService::SendOutcome ArtNetUdpService::send(const Packet& packet, const udp::endpoint& target) {
    return UdpService::send(target, streamKeyOf(packet), PacketWriter{packet});
}

}  // namespace zelartnet
