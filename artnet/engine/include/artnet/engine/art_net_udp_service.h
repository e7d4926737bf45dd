// The process's one Art-Net network endpoint: the engine's UDP service
// (engine/udp_service.h: the socket, its I/O thread, the send queue and the
// health of the destinations) bound to port 6454.
//
// Receiving: every datagram is decoded on the I/O thread, and each packet that
// parses goes to the owner's PacketHandler.
//
// Sending: `send` may be called from any thread. It writes the packet into the
// service's queue as its stream (packet_queue.h: an ArtDmx's is its
// Port-Address, so while the network is behind it replaces only the waiting
// ArtDmx of its own destination and Port-Address; other kinds always queue) and
// returns at once.
#pragma once

#include "artnet/engine/packet_queue.h"
#include "artnet/wire/packet.h"
#include "engine/send_health.h"
#include "engine/send_queue.h"
#include "engine/udp_service.h"

#include <boost/asio/ip/udp.hpp>

#include <functional>

namespace zelartnet {

using zelengine::HealthWake;
using zelengine::SendHealth;

class ArtNetUdpService : public zelengine::UdpService {
public:
    using PacketHandler = std::function<void(Packet&)>;
    // The same, also told where the datagram came from.
    using SourcedPacketHandler = std::function<void(Packet&, const boost::asio::ip::udp::endpoint& sender)>;

    static constexpr unsigned short artNetPort = 6454;

    // Binds 0.0.0.0:6454 as UdpService does, and throws as it does. A packet
    // handler that throws loses that packet only, which `delivered` still counts.
    explicit ArtNetUdpService(PacketHandler handler);
    explicit ArtNetUdpService(SourcedPacketHandler handler);

    // Serialises `packet` as one datagram for `target` and returns at once
    // (UdpService::send). Thread-safe.
    SendOutcome send(const Packet& packet, const boost::asio::ip::udp::endpoint& target);

    // 2.255.255.255:6454 and 10.255.255.255:6454.
    const boost::asio::ip::udp::endpoint& broadcastEndpoint() const { return broadcastEndpoint_; }
    const boost::asio::ip::udp::endpoint& altBroadcastEndpoint() const { return altBroadcastEndpoint_; }

private:
    boost::asio::ip::udp::endpoint broadcastEndpoint_;
    boost::asio::ip::udp::endpoint altBroadcastEndpoint_;
};

}  // namespace zelartnet
