// Whether another program has a UDP port bound beside the engine's socket.
//
// The engine's socket sets address reuse (so that tools on the same computer
// can take broadcasts too), and so does every lighting program; the system then
// lets both bind without a word. Broadcasts reach each of them, but a datagram
// unicast to this computer goes to one socket only, so the boxes say so.
#pragma once

#include <cstdint>

namespace zelengine {

// True when a socket bound to UDP `port` (any local address, IPv4 or IPv6)
// belongs to another process. Sockets of this process, the engine's own and
// any other, never count. False too where the system does not say.
bool otherProgramHoldsPort(std::uint16_t port);

}  // namespace zelengine
