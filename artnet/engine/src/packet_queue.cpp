#include "artnet/engine/packet_queue.h"

#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/port_address.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zelartnet {

SendQueue::StreamKey streamKeyOf(const Packet& packet) {
    if (packet.opCode != OpOutput) return SendQueue::noStream;
    const auto& output = static_cast<const PacketArtOutput&>(packet);
    const std::optional<PortAddress> address = PortAddress::fromWire(output.net, output.subUni);
    return address ? address->value() : SendQueue::noStream;
}

SendQueue::Pushed pushPacket(SendQueue& queue, const Packet& packet, const SendQueue::Endpoint& target) {
    return queue.push(target, streamKeyOf(packet), [&packet](std::uint8_t* bytes) {
        std::uint8_t* cursor = bytes;
        packet.write(cursor);
        return static_cast<std::size_t>(cursor - bytes);
    });
}

}  // namespace zelartnet
