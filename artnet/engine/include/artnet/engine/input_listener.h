// A receiver of ArtDmx packets that the core picked up from the network.
//
// The core offers every received ArtDmx whose Port-Address falls into a
// listener's window of universes to that listener, and every received
// ArtPollReply, ArtTimeCode and ArtSync to all listeners.
#pragma once

#include "artnet/wire/port_address.h"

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

    // The run of Port-Addresses this listener covers, in the same terms as a
    // Controller's outputWindow: its start need not be a Port-Address, and only
    // the universes up to the last Port-Address count (PortWindow::addressable).
    // The core reads it on the I/O thread for every ArtDmx and on its own
    // thread, to announce the window as output ports when it answers an
    // ArtPoll: it must be safe to call from any thread.
    virtual PortWindow window() const = 0;

    // Every ArtDmx whose Port-Address the window contains, with its sender. Runs
    // on the engine's I/O thread with the core's registry lock held: it must
    // return quickly and must not call back into the core. The packet is only
    // valid during the call.
    virtual void deliver(const PacketArtOutput& packet, const DatagramSource& source) = 0;

    // Every ArtPollReply the engine receives, with its sender; the same rules as
    // `deliver`. A listener that only wants these reports an empty window.
    virtual void deliverPollReply(const PacketArtPollReply& reply, const DatagramSource& source) {
        (void)reply;
        (void)source;
    }

    // Every ArtTimeCode the engine receives, with its sender; the same rules as
    // `deliver`. Timecode belongs to no Port-Address: a listener that wants only
    // these reports an empty window.
    virtual void deliverTimecode(const PacketArtTimecode& timecode, const DatagramSource& source) {
        (void)timecode;
        (void)source;
    }

    // Every ArtSync the engine receives, with its sender; the same rules as
    // `deliver`. It closes a frame of the ArtDmx before it: which ones, and
    // whether it counts at all, is the listener's to judge.
    virtual void deliverSync(const DatagramSource& source) { (void)source; }

protected:
    InputListener() = default;
    InputListener(const InputListener&) = default;
    InputListener& operator=(const InputListener&) = default;
};

}  // namespace zelartnet
