#include "sacn/wire/data_packet.h"

#include "wire_format.h"

#include <algorithm>
#include <cstring>

namespace zelsacn {

namespace {

using detail::get16;
using detail::get32;
using detail::layerLength;
using detail::put16;
using detail::put32;
using detail::putFlagsAndLength;
using Offset = DataPacket::Offset;

// The fields a sender keeps from packet to packet.
void writeSenderFields(std::uint8_t* out, const Cid& cid, const SourceName& sourceName, std::uint8_t priority,
                       std::optional<Universe> syncAddress) {
    // The root layer's length is put with the others, once the slots are known.
    detail::writeRootLayer(out, vector::rootData, cid, DataPacket::headerSize);
    put32(out + Offset::framingVector, vector::dataPacket);
    sourceName.writeField(out + Offset::sourceName);
    out[Offset::priority] = std::min(priority, maxPriority);
    put16(out + Offset::syncAddress, syncAddress ? syncAddress->value() : 0);
    out[Offset::dmpVector] = vector::dmpSetProperty;
    out[Offset::addressDataType] = DataPacket::addressAndDataType;
    put16(out + Offset::firstPropertyAddress, DataPacket::firstPropertyAddress);
    put16(out + Offset::addressIncrement, DataPacket::addressIncrement);
}

// The fields of one packet: what it is for, and the three layers' lengths and
// the property value count that its slots decide.
void writePacketFields(std::uint8_t* out, Universe universe, std::uint8_t sequence, std::uint8_t options,
                       std::uint8_t startCode, std::size_t slots) {
    const std::size_t total = DataPacket::headerSize + slots;
    putFlagsAndLength(out + RootLayer::Offset::flagsLength, total - RootLayer::Offset::flagsLength);
    putFlagsAndLength(out + Offset::framingFlagsLength, total - Offset::framingFlagsLength);
    putFlagsAndLength(out + Offset::dmpFlagsLength, total - Offset::dmpFlagsLength);
    out[Offset::sequence] = sequence;
    out[Offset::options] = options;
    put16(out + Offset::universe, universe.value());
    put16(out + Offset::propertyValueCount, static_cast<std::uint32_t>(1 + slots));
    out[Offset::startCode] = startCode;
}

}  // namespace

std::size_t DataPacket::wireSize() const {
    return headerSize + std::min(slotCount, maxSlots);
}

std::size_t DataPacket::write(std::uint8_t* out, std::size_t capacity) const {
    const std::size_t count = std::min(slotCount, maxSlots);
    if (capacity < headerSize + count) return 0;
    writeSenderFields(out, cid, sourceName, priority, syncAddress);
    writePacketFields(out, universe, sequence, options, startCode, count);
    std::memcpy(out + Offset::slots, slots.data(), count);
    return headerSize + count;
}

// Refused with BadPacket, so that a receiver discards the datagram:
//  - a root layer that readRootLayer refuses, or another root vector than
//    VECTOR_ROOT_E131_DATA (E1.31 5.5 and 5.6);
//  - any layer's Flags & Length word with flags other than 0x7, or a length
//    that disagrees with the layer around it: each layer runs to the end of
//    the root PDU, the property value count likewise (a packet cut short, or
//    lengths from another packet, names slots nobody can place);
//  - a framing vector other than VECTOR_E131_DATA_PACKET (6.2.1);
//  - a DMP vector other than 0x02, an address and data type other than 0xA1,
//    a first property address other than 0, an address increment other than 1
//    (7.2 to 7.5: "receivers shall discard");
//  - a property value count of 0 (no START code) or above 513;
//  - a priority above 200: no source may send one (6.2.3), and ranking it
//    above or at 200 would each be a guess that lets a faulty source win;
//  - a universe outside 1 to 63999 (0 and the rest are reserved, 6.2.7), and
//    a synchronization address outside 0 to 63999, for the same reason.
// Accepted as sent: any sequence number (ordering is the receiver's), any
// START code (alternate START codes are the receiver's to take or leave), the
// reserved option bits, a source name without its zero byte (SourceName), and
// bytes after the root PDU, which are not part of the packet.
ParseResult DataPacket::read(const std::uint8_t* datagram, std::size_t size) {
    detail::RootFields root;
    if (!detail::readRootLayer(datagram, size, root) || root.vector != vector::rootData) {
        return ParseResult::BadPacket;
    }
    const std::size_t end = RootLayer::Offset::flagsLength + root.length;
    if (end < headerSize) return ParseResult::BadPacket;
    const std::uint8_t* const d = datagram;
    if (layerLength(d + Offset::framingFlagsLength) != static_cast<long>(end - Offset::framingFlagsLength) ||
        get32(d + Offset::framingVector) != vector::dataPacket ||
        layerLength(d + Offset::dmpFlagsLength) != static_cast<long>(end - Offset::dmpFlagsLength) ||
        d[Offset::dmpVector] != vector::dmpSetProperty || d[Offset::addressDataType] != addressAndDataType ||
        get16(d + Offset::firstPropertyAddress) != firstPropertyAddress ||
        get16(d + Offset::addressIncrement) != addressIncrement) {
        return ParseResult::BadPacket;
    }
    const std::size_t values = get16(d + Offset::propertyValueCount);
    if (values != end - Offset::startCode || values > 1 + maxSlots) return ParseResult::BadPacket;
    if (d[Offset::priority] > maxPriority) return ParseResult::BadPacket;
    const std::optional<Universe> received = Universe::fromValue(get16(d + Offset::universe));
    if (!received) return ParseResult::BadPacket;
    const std::uint16_t sync = get16(d + Offset::syncAddress);
    if (sync != 0 && !Universe::fromValue(sync)) return ParseResult::BadPacket;

    cid = Cid::fromWire(d + RootLayer::Offset::cid);
    sourceName = SourceName::fromField(d + Offset::sourceName);
    priority = d[Offset::priority];
    syncAddress = sync == 0 ? std::nullopt : Universe::fromValue(sync);
    sequence = d[Offset::sequence];
    options = d[Offset::options];
    universe = *received;
    startCode = d[Offset::startCode];
    slotCount = values - 1;
    std::memcpy(slots.data(), d + Offset::slots, slotCount);
    return ParseResult::Ok;
}

DataPacketTemplate::DataPacketTemplate(const Cid& cid, const SourceName& sourceName, std::uint8_t priority,
                                       std::optional<Universe> syncAddress) {
    writeSenderFields(header_.data(), cid, sourceName, priority, syncAddress);
}

void DataPacketTemplate::setCid(const Cid& cid) {
    std::memcpy(header_.data() + RootLayer::Offset::cid, cid.bytes().data(), Cid::size);
}

void DataPacketTemplate::setSourceName(const SourceName& sourceName) {
    sourceName.writeField(header_.data() + Offset::sourceName);
}

void DataPacketTemplate::setPriority(std::uint8_t priority) {
    header_[Offset::priority] = std::min(priority, maxPriority);
}

void DataPacketTemplate::setSyncAddress(std::optional<Universe> syncAddress) {
    put16(header_.data() + Offset::syncAddress, syncAddress ? syncAddress->value() : 0);
}

std::size_t DataPacketTemplate::write(std::uint8_t* out, std::size_t capacity, Universe universe,
                                      std::uint8_t sequence, std::uint8_t options, const std::uint8_t* slots,
                                      std::size_t slotCount, std::uint8_t startCode) const {
    const std::size_t count = std::min(slotCount, DataPacket::maxSlots);
    if (capacity < DataPacket::headerSize + count) return 0;
    std::memcpy(out, header_.data(), DataPacket::headerSize);
    writePacketFields(out, universe, sequence, options, startCode, count);
    if (count > 0) std::memcpy(out + Offset::slots, slots, count);
    return DataPacket::headerSize + count;
}

}  // namespace zelsacn
