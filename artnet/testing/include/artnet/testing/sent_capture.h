// The proof an engine test needs before it counts what a Capture received: the
// engine has nothing left to send, and the capture has read everything the
// kernel had for it. A quiet period proves neither; a slow machine (Wine on a
// busy host) can hold the I/O thread for longer than any of them.
#pragma once

#include "artnet/engine/art_net_udp_service.h"
#include "artnet/testing/engine_test_support.h"

#include <chrono>
#include <vector>

namespace zelartnet::testkit {

// Every datagram `send` accepted so far is settled: handed to the kernel, refused
// by it, or replaced in the queue by a newer one.
inline bool sendQueueEmpty(const ArtNetUdpService& service) {
    const ArtNetUdpService::Statistics s = service.statistics();
    return s.sent + s.failed + s.superseded >= s.queued;
}

// Everything of what `service` was given so far that reached `capture`, once no
// more of it can: waits until the send queue is empty (the kernel puts a
// loopback datagram into the receiving socket before the send returns), then
// reads the capture up to a marker of its own. Empty if the queue did not empty
// within `timeout`.
inline std::vector<Bytes> allSent(Capture& capture, const ArtNetUdpService& service,
                                  std::chrono::milliseconds timeout = 10s) {
    if (!eventually([&] { return sendQueueEmpty(service); }, timeout)) return {};
    return capture.readSoFar(timeout);
}

}  // namespace zelartnet::testkit
