// What this process tells the network about itself when it answers an ArtPoll:
// one controller ("StController") whose input ports are the Port-Addresses its
// boxes send to and whose output ports are the ones its input boxes take in.
//
// An ArtPollReply carries at most four ports, all under one Net and Sub-Net, so a
// description with more ports, or ports under several Sub-Nets, becomes several
// replies with BindIndex 1, 2, 3 ..., as Art-Net 4 describes devices with many
// ports.
#pragma once

#include "artnet/wire/packet_art_poll_reply.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelartnet {

inline constexpr std::uint8_t styleController = 0x01;       // StController
inline constexpr std::uint8_t status2PortAddress15 = 0x08;  // 15-bit Port-Addresses
inline constexpr std::uint8_t portTypeInput = 0x40;         // input to Art-Net
inline constexpr std::uint8_t portTypeOutput = 0x80;        // output from Art-Net
inline constexpr std::uint16_t reportPowerOk = 0x0001;      // RcPowerOk
// BindIndex is one byte and starts at 1.
inline constexpr std::size_t maxPollReplies = 255;
inline constexpr std::size_t portsPerPollReply = 4;

struct NodeDescription {
    std::array<std::uint8_t, 4> ipAddress{};  // first octet first
    std::string shortName;
    std::string longName;
    std::vector<std::int32_t> inputPorts;   // Port-Addresses, 0..32767
    std::vector<std::int32_t> outputPorts;  // Port-Addresses, 0..32767
    // The counter of the first reply's NodeReport, and its text.
    std::uint32_t replyCount = 0;
    std::string reportText;
};

// "#xxxx [nnnn] text": the report code in hex, the counter modulo 10000.
std::string nodeReport(std::uint16_t code, std::uint32_t count, const std::string &text);

// The replies, in BindIndex order. Ports are sorted and taken once each; beyond
// maxPollReplies replies the rest is left out. Without any port, one reply with
// no ports.
std::vector<PacketArtPollReply> buildPollReplies(const NodeDescription &node);

}  // namespace zelartnet
