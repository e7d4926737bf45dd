// Where a controller's ArtSync goes when its ArtDmx go by unicast: Art-Net wants
// the sync broadcast, never unicast, so that every node that takes part in one
// frame sees it at the same moment. The broadcast that reaches the destination is
// the directed broadcast of the local network that holds it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelartnet {

// The directed broadcast address (host byte order) of the network of the first
// up IPv4 interface of this host whose network holds `destination`. A loopback
// destination (127.0.0.0/8) is its own answer: loopback has no broadcast, and
// what is sent there only ever reaches this host. So is a destination that no
// interface's network holds (a node behind a router, which would not forward a
// directed broadcast anyway).
std::uint32_t syncDestinationFor(std::uint32_t destination);

// The same rule over a given list of interface networks, for tests: each entry
// an address and its netmask, host byte order.
struct InterfaceNetwork {
    std::uint32_t address = 0;
    std::uint32_t netmask = 0;
};
std::uint32_t syncDestinationAmong(std::uint32_t destination, const InterfaceNetwork* networks,
                                   std::size_t count);

}  // namespace zelartnet
