#include "artnet/engine/packet_queue.h"

#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/port_address.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zelartnet {

std::size_t PacketWriter::operator()(std::uint8_t* bytes) const {
    std::uint8_t* cursor = bytes;
    packet.write(cursor);
    return static_cast<std::size_t>(cursor - bytes);
}

SendQueue::StreamKey streamKeyOf(const Packet& packet) {
    if (packet.opCode != OpOutput) return SendQueue::noStream;
    const auto& output = static_cast<const PacketArtOutput&>(packet);
    const std::optional<PortAddress> address = PortAddress::fromWire(output.net, output.subUni);
    return address ? address->value() : SendQueue::noStream;
}

SendQueue::Pushed pushPacket(SendQueue& queue, const Packet& packet, const SendQueue::Endpoint& target) {
    return queue.push(target, streamKeyOf(packet), PacketWriter{packet});
}

}  // namespace zelartnet
