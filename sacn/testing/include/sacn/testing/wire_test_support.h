// Helpers for the sACN wire tests: datagrams spelled out byte by byte in wire
// order, so that the expected bytes never come from the offset tables under
// test, and guarded writes and exactly sized reads of the packet classes.
#pragma once

#include "sacn/wire/root_layer.h"
#include "testkit/bytes.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zelsacn {

// So that a failed expectation names the result.
inline std::ostream& operator<<(std::ostream& out, ParseResult result) {
    return out << describe(result);
}

}  // namespace zelsacn

namespace zelsacn::test {

using Bytes = zeltest::Bytes;
using zeltest::pattern;

// Appends byte runs in order: Builder().u16(0x0010).u16(0).run({...})...
class Builder : public zeltest::ByteBuilder<Builder> {
public:
    Builder& u16(unsigned value) { return u8(value >> 8).u8(value); }
    Builder& u32(unsigned long value) {
        return u8(static_cast<unsigned>(value >> 24))
            .u8(static_cast<unsigned>(value >> 16))
            .u8(static_cast<unsigned>(value >> 8))
            .u8(static_cast<unsigned>(value));
    }
    // `text` in a zero-padded field of `size` bytes.
    Builder& text(const std::string& text, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) u8(i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
        return *this;
    }
};

// The 16 bytes of preamble size, postamble size and "ASC-E1.17\0\0\0".
inline Bytes rootPreamble() {
    return Builder()
        .run({0x00, 0x10, 0x00, 0x00, 0x41, 0x53, 0x43, 0x2D, 0x45, 0x31, 0x2E, 0x31, 0x37, 0x00, 0x00, 0x00})
        .bytes();
}

// The CID the datagram builders below put in.
inline Bytes testCidBytes() {
    return {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x46, 0x17, 0x98, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
}

// The fields of a data packet, for tables of cases; lengths follow from the slots.
struct DataFields {
    std::string name = "zel test";
    unsigned priority = 100, sync = 0, sequence = 0, options = 0, universe = 1, startCode = 0;
    Bytes slots;
};

// A data packet spelled out layer by layer, each length computed from the bytes
// that follow it.
inline Bytes dataDatagram(const DataFields& f) {
    const std::size_t total = 126 + f.slots.size();
    return Builder()
        .run(rootPreamble())
        .u16(0x7000 | static_cast<unsigned>(total - 16))
        .u32(0x00000004)
        .run(testCidBytes())
        .u16(0x7000 | static_cast<unsigned>(total - 38))
        .u32(0x00000002)
        .text(f.name, 64)
        .u8(f.priority)
        .u16(f.sync)
        .u8(f.sequence)
        .u8(f.options)
        .u16(f.universe)
        .u16(0x7000 | static_cast<unsigned>(total - 115))
        .run({0x02, 0xA1, 0x00, 0x00, 0x00, 0x01})
        .u16(static_cast<unsigned>(1 + f.slots.size()))
        .u8(f.startCode)
        .run(f.slots)
        .bytes();
}

// A synchronization packet, 49 bytes.
inline Bytes syncDatagram(unsigned sequence, unsigned address) {
    return Builder()
        .run(rootPreamble())
        .run({0x70, 0x21})
        .u32(0x00000008)
        .run(testCidBytes())
        .run({0x70, 0x0B})
        .u32(0x00000001)
        .u8(sequence)
        .u16(address)
        .run({0x00, 0x00})
        .bytes();
}

// A universe discovery page of the universes in `list`.
inline Bytes discoveryDatagram(const std::string& name, unsigned page, unsigned lastPage,
                               const std::vector<unsigned>& list) {
    const std::size_t total = 120 + 2 * list.size();
    Builder b;
    b.run(rootPreamble())
        .u16(0x7000 | static_cast<unsigned>(total - 16))
        .u32(0x00000008)
        .run(testCidBytes())
        .u16(0x7000 | static_cast<unsigned>(total - 38))
        .u32(0x00000002)
        .text(name, 64)
        .u32(0)
        .u16(0x7000 | static_cast<unsigned>(total - 112))
        .u32(0x00000001)
        .u8(page)
        .u8(lastPage);
    for (unsigned u : list) b.u16(u);
    return b.bytes();
}

// The bytes a `write(out, capacity)` produced into a guarded buffer of
// maxPacketSize bytes and some, and whether it stayed inside what it reported.
struct Written {
    Bytes bytes;
    std::size_t reported = 0;
    bool guardIntact = false;  // nothing touched past the reported size
};

template <class Writer>
Written writeGuarded(Writer&& write, std::size_t capacity = maxPacketSize) {
    const zeltest::Guarded guarded = zeltest::writeGuarded(
        maxPacketSize + 64, [&](std::uint8_t* buffer) { return write(buffer, capacity); });
    Written out;
    out.bytes = guarded.bytes;
    out.reported = guarded.size;
    out.guardIntact = guarded.guardIntact;
    return out;
}

template <class Kind>
Written writeOut(const Kind& packet, std::size_t capacity = maxPacketSize) {
    return writeGuarded([&](std::uint8_t* out, std::size_t room) { return packet.write(out, room); },
                        capacity);
}

// Runs `read` on an exactly sized heap copy, so that the sanitizer builds catch
// a read past the datagram.
template <class Kind>
ParseResult readFrom(Kind& packet, const Bytes& datagram) {
    const Bytes exact = zeltest::exactCopy(datagram);
    return packet.read(exact.empty() ? nullptr : exact.data(), exact.size());
}

}  // namespace zelsacn::test
