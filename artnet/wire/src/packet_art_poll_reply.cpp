#include "artnet/wire/packet_art_poll_reply.h"

#include <algorithm>
#include <cstring>

namespace zelartnet {

namespace {

template <std::size_t N>
void putBytes(std::uint8_t* at, const std::array<std::uint8_t, N>& from) {
    std::memcpy(at, from.data(), N);
}

template <std::size_t N>
void putLowBytes(std::uint8_t* at, const std::array<std::int32_t, N>& from) {
    for (std::size_t i = 0; i < N; ++i) {
        at[i] = static_cast<std::uint8_t>(from[i] & 0xFF);
    }
}

template <std::size_t N>
void getBytes(std::array<std::uint8_t, N>& to, const std::uint8_t* at) {
    std::memcpy(to.data(), at, N);
}

template <std::size_t N>
void getLowBytes(std::array<std::int32_t, N>& to, const std::uint8_t* at) {
    for (std::size_t i = 0; i < N; ++i) {
        to[i] = at[i];
    }
}

std::uint8_t low8(std::int32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// End of the last field a reply of `present` bytes carries whole. Below it every
// field is present by the minimum length; above it are the optional trailing
// fields, each taken only when all its bytes arrived.
std::size_t wholeFieldsEnd(std::size_t present) {
    using O = PacketArtPollReply::Offset;
    if (present >= O::filler) return O::filler;        // through Status2
    if (present >= O::status2) return O::status2;      // through BindIndex
    if (present >= O::bindIndex) return O::bindIndex;  // through BindIp
    return PacketArtPollReply::minimumSize;            // through MAC
}

}  // namespace

PacketArtPollReply::PacketArtPollReply() : Packet(OpPollReply) {}

void PacketArtPollReply::write(std::uint8_t*& cursor) const {
    std::uint8_t* const p = cursor;
    // Spare and filler bytes go out as zeros; every other byte is set below.
    std::memset(p, 0, wireSize);
    writeHeader(cursor, false);
    putBytes(p + Offset::ipAddress, ipAddress);
    // Art-Net nodes always answer from UDP 6454, whatever `port` holds.
    p[Offset::portLo] = 0x36;
    p[Offset::portHi] = 0x19;
    p[Offset::versInfoH] = versInfoH;
    p[Offset::versInfoL] = versInfoL;
    p[Offset::netSwitch] = netSwitch;
    p[Offset::subSwitch] = subSwitch;
    p[Offset::oemHi] = oemHi;
    p[Offset::oem] = oem;
    p[Offset::ubeaVersion] = ubeaVersion;
    p[Offset::status1] = low8(status1);
    p[Offset::estaManLo] = estaManLo;
    p[Offset::estaManHi] = estaManHi;
    putBytes(p + Offset::shortName, shortName);
    putBytes(p + Offset::longName, longName);
    putBytes(p + Offset::nodeReport, nodeReport);
    p[Offset::numPortsHi] = numPortsHi;
    p[Offset::numPortsLo] = numPortsLo;
    putLowBytes(p + Offset::portTypes, portTypes);
    putLowBytes(p + Offset::goodInput, goodInput);
    putLowBytes(p + Offset::goodOutput, goodOutput);
    putBytes(p + Offset::swIn, swIn);
    putBytes(p + Offset::swOut, swOut);
    p[Offset::swVideo] = low8(swVideo);
    p[Offset::swMacro] = low8(swMacro);
    p[Offset::swRemote] = low8(swRemote);
    p[Offset::style] = low8(style);
    putBytes(p + Offset::mac, mac);
    putBytes(p + Offset::bindIp, bindIp);
    p[Offset::bindIndex] = bindIndex;
    p[Offset::status2] = low8(status2);
    cursor = p + wireSize;
}

// Refused with BadPacket: fewer than 207 bytes (a reply without even the node's
// style and MAC address) or an OpCode other than ArtPollReply. Accepted: 207 to
// 238 bytes, as sent by nodes that leave out the filler or predate BindIp,
// BindIndex and Status2; those fields read as zero unless wholly present. Longer
// datagrams are accepted and bytes past 239 not consumed.
ParseResult PacketArtPollReply::read(const std::uint8_t*& cursor, const std::uint8_t* end) {
    const std::int32_t previousOpCode = opCode;
    const std::uint8_t* const start = cursor;
    const std::uint8_t* at = cursor;
    if (readHeader(at, end) != Ok) {
        return BadPacket;
    }
    const std::size_t present = std::min(static_cast<std::size_t>(end - start), wireSize);
    if (opCode != OpPollReply || present < minimumSize) {
        opCode = previousOpCode;
        return BadPacket;
    }

    // Decode from a zero-padded copy so that absent trailing fields read as zero
    // with no per-field bounds checks.
    std::array<std::uint8_t, Offset::filler> b{};
    std::memcpy(b.data(), start, wholeFieldsEnd(present));

    getBytes(ipAddress, &b[Offset::ipAddress]);
    port = static_cast<std::uint16_t>(b[Offset::portLo] | (b[Offset::portHi] << 8));
    versInfoH = b[Offset::versInfoH];
    versInfoL = b[Offset::versInfoL];
    netSwitch = b[Offset::netSwitch];
    subSwitch = b[Offset::subSwitch];
    oemHi = b[Offset::oemHi];
    oem = b[Offset::oem];
    ubeaVersion = b[Offset::ubeaVersion];
    status1 = b[Offset::status1];
    estaManLo = b[Offset::estaManLo];
    estaManHi = b[Offset::estaManHi];
    getBytes(shortName, &b[Offset::shortName]);
    getBytes(longName, &b[Offset::longName]);
    getBytes(nodeReport, &b[Offset::nodeReport]);
    numPortsHi = b[Offset::numPortsHi];
    numPortsLo = b[Offset::numPortsLo];
    getLowBytes(portTypes, &b[Offset::portTypes]);
    getLowBytes(goodInput, &b[Offset::goodInput]);
    getLowBytes(goodOutput, &b[Offset::goodOutput]);
    getBytes(swIn, &b[Offset::swIn]);
    getBytes(swOut, &b[Offset::swOut]);
    swVideo = b[Offset::swVideo];
    swMacro = b[Offset::swMacro];
    swRemote = b[Offset::swRemote];
    style = b[Offset::style];
    getBytes(mac, &b[Offset::mac]);
    getBytes(bindIp, &b[Offset::bindIp]);
    bindIndex = b[Offset::bindIndex];
    status2 = b[Offset::status2];
    cursor = start + present;
    return Ok;
}

}  // namespace zelartnet
