// A receiver of ArtDmx packets that the core picked up from the network.
//
// The core offers every received ArtDmx whose Port-Address falls into a
// listener's window of universes to that listener, and every received
// ArtPollReply and ArtTimeCode to all listeners.
#pragma once

#include <cstdint>

namespace zelartnet {

class PacketArtOutput;
class PacketArtPollReply;
class PacketArtTimecode;

// Where a received datagram came from: an IPv4 address and a UDP port, both in
// host byte order (192.168.0.10 is 0xC0A8000A). All zero when unknown.
struct DatagramSource {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

class InputListener {
public:
    virtual ~InputListener() = default;

    // The window of Port-Addresses this listener covers starts at
    // net * 256 + subnet * 16 + universe and spans ceil(channelCount / 512)
    // universes, in the same terms as a Controller's start address. The core also
    // reads them on its own thread, to announce the window as output ports when
    // it answers an ArtPoll: they must be safe to call from any thread.
    virtual std::int32_t channelCount() const = 0;
    virtual std::int32_t universe() const = 0;
    virtual std::int32_t subnet() const = 0;
    virtual std::int32_t net() const = 0;

    // Runs on the engine's I/O thread with the core's registry lock held: it must
    // return quickly and must not call back into the core. The packet is only
    // valid during the call.
    virtual void deliver(const PacketArtOutput& packet) = 0;

    // What the core calls, with the datagram's sender; the same rules as
    // `deliver`. Listeners that do not care where packets come from keep this one.
    virtual void deliverFrom(const PacketArtOutput& packet, const DatagramSource& source) {
        (void)source;
        deliver(packet);
    }

    // Every ArtPollReply the engine receives, with its sender; the same rules as
    // `deliver`. A listener that only wants these reports a channel count of 0,
    // which covers no Port-Address.
    virtual void deliverPollReply(const PacketArtPollReply& reply, const DatagramSource& source) {
        (void)reply;
        (void)source;
    }

    // Every ArtTimeCode the engine receives, with its sender; the same rules as
    // `deliver`. Timecode belongs to no Port-Address: a listener that wants only
    // these reports a channel count of 0.
    virtual void deliverTimecode(const PacketArtTimecode& timecode, const DatagramSource& source) {
        (void)timecode;
        (void)source;
    }

protected:
    InputListener() = default;
    InputListener(const InputListener&) = default;
    InputListener& operator=(const InputListener&) = default;
};

}  // namespace zelartnet
