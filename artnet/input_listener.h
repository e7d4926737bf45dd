// A receiver of ArtDmx packets that the core picked up from the network.
//
// Nothing in the externals registers one; the core offers every received ArtDmx
// whose Port-Address falls into a listener's window of universes to that listener.
#pragma once

#include <cstdint>

namespace zelartnet {

class PacketArtOutput;

class InputListener {
public:
    virtual ~InputListener() = default;

    // The window of Port-Addresses this listener covers starts at
    // net * 256 + subnet * 16 + universe and spans ceil(channelCount / 512)
    // universes, in the same terms as a Controller's start address.
    virtual std::int32_t channelCount() const = 0;
    virtual std::int32_t universe() const = 0;
    virtual std::int32_t subnet() const = 0;
    virtual std::int32_t net() const = 0;

    // Runs on the engine's I/O thread with the core's registry lock held: it must
    // return quickly and must not call back into the core. The packet is only
    // valid during the call.
    virtual void deliver(const PacketArtOutput& packet) = 0;

protected:
    InputListener() = default;
    InputListener(const InputListener&) = default;
    InputListener& operator=(const InputListener&) = default;
};

}  // namespace zelartnet
