// libFuzzer target for parseSacnPacket: any datagram, however hostile, must
// decode or be refused without touching memory outside its buffers; a refusal
// must leave the caller's packet alone; whatever decodes must hold the packet
// invariants, survive a write/parse round trip intact, and go out again with
// the fields it came in with.
#include "sacn/wire/parse_packet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace zelsacn;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "parse_sacn_packet_fuzzer: %s\n", what);
        std::abort();
    }
}

using Buffer = std::array<std::uint8_t, maxPacketSize + 64>;

void checkInvariants(const SacnPacket& packet) {
    if (const auto* d = std::get_if<DataPacket>(&packet)) {
        check(d->priority <= maxPriority, "data priority above 200");
        check(d->slotCount <= DataPacket::maxSlots, "data slot count above 512");
        check(!d->universe.isDiscovery(), "data on the discovery universe");
        check(!d->syncAddress || !d->syncAddress->isDiscovery(), "synchronized on the discovery universe");
        check(d->sourceName.size() <= SourceName::maxBytes, "source name above 63 bytes");
        check(d->sourceName.view().find('\0') == std::string_view::npos, "zero byte inside a source name");
    } else if (const auto* s = std::get_if<SyncPacket>(&packet)) {
        check(!s->syncAddress.isDiscovery(), "sync on the discovery universe");
    } else if (const auto* u = std::get_if<DiscoveryPacket>(&packet)) {
        check(u->universeCount <= DiscoveryPacket::maxUniverses, "discovery list above 512");
        check(u->page <= u->lastPage, "discovery page after the last");
        for (std::size_t i = 0; i < u->universeCount; ++i) {
            check(!u->universes[i].isDiscovery(), "discovery lists the discovery universe");
            check(i == 0 || u->universes[i - 1] < u->universes[i], "discovery list not ascending");
        }
        check(u->sourceName.size() <= SourceName::maxBytes, "source name above 63 bytes");
    } else {
        check(false, "Ok without a packet");
    }
}

// Writes the packet into a guarded buffer; returns the byte count.
std::size_t writeGuarded(const SacnPacket& packet, Buffer& buf) {
    buf.fill(0xA5);
    std::size_t size = 0;
    std::size_t expected = 0;
    if (const auto* d = std::get_if<DataPacket>(&packet)) {
        size = d->write(buf.data(), maxPacketSize);
        expected = d->wireSize();
    } else if (const auto* s = std::get_if<SyncPacket>(&packet)) {
        size = s->write(buf.data(), maxPacketSize);
        expected = SyncPacket::wireSize;
    } else if (const auto* u = std::get_if<DiscoveryPacket>(&packet)) {
        size = u->write(buf.data(), maxPacketSize);
        expected = u->wireSize();
    }
    check(size == expected && size > 0, "write's size is not wireSize");
    for (std::size_t i = size; i < buf.size(); ++i) check(buf[i] == 0xA5, "write past its size");
    return size;
}

// A decoded packet, held before each call to see that a refusal leaves it alone.
SacnPacket sentinel() {
    DataPacket held;
    held.sequence = 0x5A;
    held.slotCount = 3;
    held.slots[2] = 0xC3;
    return held;
}

bool stillSentinel(const SacnPacket& packet) {
    const auto* d = std::get_if<DataPacket>(&packet);
    return d != nullptr && d->sequence == 0x5A && d->slotCount == 3 && d->slots[2] == 0xC3 && d->cid.isNil();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SacnPacket packet = sentinel();
    const ParseResult result = parseSacnPacket(data, size, packet);
    check(result == ParseResult::Ok || result == ParseResult::BadPacket || result == ParseResult::Unsupported,
          "result outside Ok, BadPacket, Unsupported");
    if (result != ParseResult::Ok) {
        check(stillSentinel(packet), "packet changed on a refusal");
        // A slot that held nothing stays empty too.
        SacnPacket empty;
        check(parseSacnPacket(data, size, empty) == result, "result depends on what the slot held");
        check(std::holds_alternative<std::monostate>(empty), "empty slot filled on a refusal");
        return 0;
    }
    checkInvariants(packet);

    // What we decoded, written and decoded again, writes the very same bytes.
    Buffer first{};
    Buffer second{};
    const std::size_t firstSize = writeGuarded(packet, first);
    SacnPacket again;
    check(parseSacnPacket(first.data(), firstSize, again) == ParseResult::Ok, "own wire form refused");
    check(again.index() == packet.index(), "round trip changed the kind");
    const std::size_t secondSize = writeGuarded(again, second);
    check(firstSize == secondSize && std::memcmp(first.data(), second.data(), firstSize) == 0,
          "round trip changed the wire form");

    // The fields go out as they came in: the CID, and for a data packet
    // everything from the priority to the last slot (what a receiver passes on);
    // for a sync packet the sequence and address; for a discovery page the pages
    // and the list. Only the name's bytes after its end and reserved bytes may
    // differ.
    check(std::memcmp(first.data() + RootLayer::Offset::cid, data + RootLayer::Offset::cid, Cid::size) == 0,
          "CID written back otherwise");
    if (std::holds_alternative<DataPacket>(packet)) {
        constexpr std::size_t from = DataPacket::Offset::priority;
        check(size >= firstSize && std::memcmp(first.data() + from, data + from, firstSize - from) == 0,
              "data packet written back with other fields or slots");
    } else if (std::holds_alternative<SyncPacket>(packet)) {
        constexpr std::size_t from = SyncPacket::Offset::sequence;
        check(std::memcmp(first.data() + from, data + from, 3) == 0, "sync packet written back otherwise");
    } else {
        constexpr std::size_t from = DiscoveryPacket::Offset::listFlagsLength;
        check(size >= firstSize && std::memcmp(first.data() + from, data + from, firstSize - from) == 0,
              "discovery page written back with another list");
    }

    // The send path's template writes the same data packet.
    if (const auto* d = std::get_if<DataPacket>(&packet)) {
        const DataPacketTemplate tmpl(d->cid, d->sourceName, d->priority, d->syncAddress);
        Buffer fromTemplate{};
        fromTemplate.fill(0xA5);
        const std::size_t n = tmpl.write(fromTemplate.data(), maxPacketSize, d->universe, d->sequence,
                                         d->options, d->slots.data(), d->slotCount, d->startCode);
        check(n == firstSize && std::memcmp(fromTemplate.data(), first.data(), n) == 0,
              "template writes another data packet");
        for (std::size_t i = n; i < fromTemplate.size(); ++i)
            check(fromTemplate[i] == 0xA5, "template wrote past");
    }
    return 0;
}
