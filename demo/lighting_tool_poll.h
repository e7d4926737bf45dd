// A lighting tool's ArtPoll, as the demo sends it to its own process.
//
// The process answers every ArtPoll but those of its own socket: a
// zel.artnet.nodes box never lists the process it runs in. To show the process's
// reply anyway, the demo polls like a lighting tool at another loopback address
// would: from that address and a port of its own, to 127.0.0.1:6454. Art-Net
// sends the reply to the poller's port 6454, which on loopback is the process's
// own socket again, where a zel.artnet.nodes box that is gathering takes it in.
#pragma once

#include <string>

namespace zeldemo {

// Sends one ArtPoll from `fromAddress` (a loopback address other than
// 127.0.0.1) to 127.0.0.1:6454. Returns "" or what went wrong.
std::string pollAsLightingTool(const std::string &fromAddress);

}  // namespace zeldemo
