// ArtPollReply (OpPollReply): a node's answer to ArtPoll. The engine sends its own
// (poll_reply.h) and hands those it receives to its listeners.
#pragma once

#include "artnet/wire/packet.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelartnet {

class PacketArtPollReply : public Packet {
public:
    // The length this kind writes. It carries no protocol version.
    static constexpr std::size_t wireSize = 239;

    // Many nodes leave out the trailing filler, and older ones the fields that later
    // revisions put into it (BindIp, BindIndex, Status2). A reply is accepted down to
    // the end of the MAC address; a field not wholly present reads as zero.
    static constexpr std::size_t minimumSize = 207;

    // Wire layout, offsets from the start of the UDP payload.
    struct Offset {
        static constexpr std::size_t ipAddress = 10;  // 4
        static constexpr std::size_t portLo = 14;
        static constexpr std::size_t portHi = 15;
        static constexpr std::size_t versInfoH = 16;
        static constexpr std::size_t versInfoL = 17;
        static constexpr std::size_t netSwitch = 18;
        static constexpr std::size_t subSwitch = 19;
        static constexpr std::size_t oemHi = 20;
        static constexpr std::size_t oem = 21;
        static constexpr std::size_t ubeaVersion = 22;
        static constexpr std::size_t status1 = 23;
        static constexpr std::size_t estaManLo = 24;
        static constexpr std::size_t estaManHi = 25;
        static constexpr std::size_t shortName = 26;    // 18
        static constexpr std::size_t longName = 44;     // 64
        static constexpr std::size_t nodeReport = 108;  // 64
        static constexpr std::size_t numPortsHi = 172;
        static constexpr std::size_t numPortsLo = 173;
        static constexpr std::size_t portTypes = 174;   // 4
        static constexpr std::size_t goodInput = 178;   // 4
        static constexpr std::size_t goodOutput = 182;  // 4
        static constexpr std::size_t swIn = 186;        // 4
        static constexpr std::size_t swOut = 190;       // 4
        static constexpr std::size_t swVideo = 194;
        static constexpr std::size_t swMacro = 195;
        static constexpr std::size_t swRemote = 196;
        static constexpr std::size_t spare = 197;  // 3, zero
        static constexpr std::size_t style = 200;
        static constexpr std::size_t mac = 201;     // 6
        static constexpr std::size_t bindIp = 207;  // 4
        static constexpr std::size_t bindIndex = 211;
        static constexpr std::size_t status2 = 212;
        static constexpr std::size_t filler = 213;  // 26, zero
    };

    std::array<std::uint8_t, 4> ipAddress{};  // first octet first
    // Read from the datagram; `write` always sends 6454.
    std::uint16_t port = 0;
    std::uint8_t versInfoH = 0;
    std::uint8_t versInfoL = 0;
    std::uint8_t netSwitch = 0;
    std::uint8_t subSwitch = 0;
    std::uint8_t oemHi = 0;
    std::uint8_t oem = 0;
    std::uint8_t ubeaVersion = 0;
    // The 32-bit fields travel as their low 8 bits and read back as 0 to 255.
    std::int32_t status1 = 0;
    std::uint8_t estaManLo = 0;
    std::uint8_t estaManHi = 0;
    // Raw bytes, written and read in full: no terminating zero is added or needed.
    std::array<std::uint8_t, 18> shortName{};
    std::array<std::uint8_t, 64> longName{};
    std::array<std::uint8_t, 64> nodeReport{};
    std::uint8_t numPortsHi = 0;
    std::uint8_t numPortsLo = 0;
    std::array<std::int32_t, 4> portTypes{};
    std::array<std::int32_t, 4> goodInput{};
    std::array<std::int32_t, 4> goodOutput{};
    std::array<std::uint8_t, 4> swIn{};
    std::array<std::uint8_t, 4> swOut{};
    std::int32_t swVideo = 0;
    std::int32_t swMacro = 0;
    std::int32_t swRemote = 0;
    std::int32_t style = 0;
    std::array<std::uint8_t, 6> mac{};
    std::array<std::uint8_t, 4> bindIp{};
    std::uint8_t bindIndex = 0;
    std::int32_t status2 = 0;

    PacketArtPollReply();

    // Always writes 239 bytes.
    void write(std::uint8_t*& cursor) const override;
    ParseResult read(const std::uint8_t*& cursor, const std::uint8_t* end) override;
};

}  // namespace zelartnet
