// Art-Net's packets in the engine's send queue. The queue knows streams, not
// packets: an ArtDmx is a frame of the universe its Port-Address names, so a
// newer one for the same destination may take its place while the network is
// behind; every other packet (ArtSync, ArtPoll, ArtTimeCode, an ArtDmx whose
// Port-Address is out of range) always queues, in order.
#pragma once

#include "artnet/wire/packet.h"
#include "engine/send_queue.h"

#include <cstddef>
#include <cstdint>

namespace zelartnet {

using zelengine::SendQueue;

// Writes `packet` into a queue slot: SendQueue::push's writer.
struct PacketWriter {
    const Packet& packet;
    std::size_t operator()(std::uint8_t* bytes) const;
};

// The stream `packet` belongs to: an ArtDmx's Port-Address value, else none.
SendQueue::StreamKey streamKeyOf(const Packet& packet);

// Serialises `packet` as one datagram for `target` into `queue`, as its stream.
SendQueue::Pushed pushPacket(SendQueue& queue, const Packet& packet, const SendQueue::Endpoint& target);

}  // namespace zelartnet
