#include "sacn/wire/root_layer.h"

#include "wire_format.h"

#include <cstring>

namespace zelsacn {

const char* describe(ParseResult result) {
    switch (result) {
    case ParseResult::Ok:
        return "ok";
    case ParseResult::BadPacket:
        return "bad packet";
    case ParseResult::Unsupported:
        return "unsupported";
    }
    return "unknown result";
}

namespace detail {

void writeRootLayer(std::uint8_t* out, std::uint32_t rootVector, const Cid& cid, std::size_t total) {
    put16(out + RootLayer::Offset::preambleSize, preambleSize);
    put16(out + RootLayer::Offset::postambleSize, postambleSize);
    std::memcpy(out + RootLayer::Offset::identifier, acnPacketIdentifier.data(), acnPacketIdentifier.size());
    putFlagsAndLength(out + RootLayer::Offset::flagsLength, total - RootLayer::Offset::flagsLength);
    put32(out + RootLayer::Offset::vector, rootVector);
    std::memcpy(out + RootLayer::Offset::cid, cid.bytes().data(), Cid::size);
}

// Preamble, postamble and identifier: a receiver discards a packet that has
// any other (E1.31 sections 5.1 to 5.3). The Flags & Length word must carry
// the flags every E1.31 layer has; a length that runs past the datagram means
// a packet cut short, and one shorter than the root PDU's own fields is no PDU.
bool readRootLayer(const std::uint8_t* datagram, std::size_t size, RootFields& root) {
    if (datagram == nullptr || size < RootLayer::size) return false;
    if (get16(datagram + RootLayer::Offset::preambleSize) != preambleSize ||
        get16(datagram + RootLayer::Offset::postambleSize) != postambleSize ||
        std::memcmp(datagram + RootLayer::Offset::identifier, acnPacketIdentifier.data(),
                    acnPacketIdentifier.size()) != 0) {
        return false;
    }
    const long length = layerLength(datagram + RootLayer::Offset::flagsLength);
    if (length < static_cast<long>(rootPduHeader) ||
        static_cast<std::size_t>(length) > size - RootLayer::Offset::flagsLength) {
        return false;
    }
    root.vector = get32(datagram + RootLayer::Offset::vector);
    root.length = static_cast<std::size_t>(length);
    return true;
}

}  // namespace detail
}  // namespace zelsacn
