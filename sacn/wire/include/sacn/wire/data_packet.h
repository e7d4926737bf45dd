// The E1.31 data packet: one universe of up to 512 slots after a START code,
// from one source (its CID and name) at one priority. 638 bytes with 512 slots.
#pragma once

#include "sacn/wire/cid.h"
#include "sacn/wire/root_layer.h"
#include "sacn/wire/source_name.h"
#include "sacn/wire/universe.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zelsacn {

// The Options bits of a data packet's framing layer; the other five are reserved.
namespace option {
inline constexpr std::uint8_t preview = 0x80;               // Preview_Data: for visualisers, not for output
inline constexpr std::uint8_t streamTerminated = 0x40;      // the source stops sending this universe
inline constexpr std::uint8_t forceSynchronization = 0x20;  // Force_Synchronization
}  // namespace option

inline constexpr std::uint8_t maxPriority = 200;
inline constexpr std::uint8_t defaultPriority = 100;

// START codes: DMX512's null START code, and per-address priority (one priority
// a slot, 0 meaning the source does not send that slot).
inline constexpr std::uint8_t dmxStartCode = 0x00;
inline constexpr std::uint8_t perAddressPriorityStartCode = 0xDD;

class DataPacket {
public:
    static constexpr std::size_t maxSlots = 512;
    // Bytes before the first slot: the three layers' fields and the START code.
    static constexpr std::size_t headerSize = 126;
    static constexpr std::size_t maxWireSize = headerSize + maxSlots;

    // The DMP layer's fixed fields.
    static constexpr std::uint8_t addressAndDataType = 0xA1;
    static constexpr std::uint16_t firstPropertyAddress = 0x0000;
    static constexpr std::uint16_t addressIncrement = 0x0001;

    // Wire layout after the root layer (RootLayer::Offset), offsets from the
    // start of the UDP payload.
    struct Offset {
        // Framing layer.
        static constexpr std::size_t framingFlagsLength = 38;  // 2; the length counts from here
        static constexpr std::size_t framingVector = 40;       // 4
        static constexpr std::size_t sourceName = 44;          // 64
        static constexpr std::size_t priority = 108;
        static constexpr std::size_t syncAddress = 109;  // 2
        static constexpr std::size_t sequence = 111;
        static constexpr std::size_t options = 112;
        static constexpr std::size_t universe = 113;  // 2
        // DMP layer.
        static constexpr std::size_t dmpFlagsLength = 115;  // 2; the length counts from here
        static constexpr std::size_t dmpVector = 117;
        static constexpr std::size_t addressDataType = 118;
        static constexpr std::size_t firstPropertyAddress = 119;  // 2
        static constexpr std::size_t addressIncrement = 121;      // 2
        static constexpr std::size_t propertyValueCount = 123;    // 2: the START code and the slots
        static constexpr std::size_t startCode = 125;
        static constexpr std::size_t slots = 126;
    };

    Cid cid;
    SourceName sourceName;
    // 0 to 200; more is written as 200.
    std::uint8_t priority = defaultPriority;
    // The universe whose synchronization packets release this data; none: the
    // data takes effect when it arrives.
    std::optional<Universe> syncAddress;
    std::uint8_t sequence = 0;
    // option:: bits; reserved bits are written and read as they are.
    std::uint8_t options = 0;
    Universe universe;
    std::uint8_t startCode = dmxStartCode;
    std::array<std::uint8_t, maxSlots> slots{};
    // The meaningful slots at the start of `slots`; more than 512 is written as 512.
    std::size_t slotCount = 0;

    bool preview() const { return (options & option::preview) != 0; }
    bool streamTerminated() const { return (options & option::streamTerminated) != 0; }
    bool forceSynchronization() const { return (options & option::forceSynchronization) != 0; }

    // 126 + slots.
    std::size_t wireSize() const;

    // Writes the whole wire form at `out` and returns its size, or writes
    // nothing and returns 0 when `capacity` is less than wireSize().
    std::size_t write(std::uint8_t* out, std::size_t capacity) const;

    // Fills the packet from a datagram of `size` bytes; see data_packet.cpp for
    // what is refused. Slots past the received count keep what they held.
    ParseResult read(const std::uint8_t* datagram, std::size_t size);
};

// The send path's data packet: the fields that stay the same for every universe
// and frame of one sender (CID, name, priority, synchronization address) laid
// out once, so that each packet costs a copy of its 126 header bytes and its
// slots and the patching of what differs. Writes exactly the bytes
// DataPacket::write writes for the same fields.
class DataPacketTemplate {
public:
    explicit DataPacketTemplate(const Cid& cid, const SourceName& sourceName = SourceName(),
                                std::uint8_t priority = defaultPriority,
                                std::optional<Universe> syncAddress = std::nullopt);

    void setCid(const Cid& cid);
    void setSourceName(const SourceName& sourceName);
    // More than 200 is taken as 200.
    void setPriority(std::uint8_t priority);
    void setSyncAddress(std::optional<Universe> syncAddress);

    // One data packet at `out`: the template's fields, then `universe`,
    // `sequence`, `options` (option:: bits), `startCode` and `slotCount` slots
    // from `slots` (more than 512 are cut to 512; `slots` may be null when
    // `slotCount` is 0). Returns the bytes written, or writes nothing and returns
    // 0 when `capacity` is less than 126 + the slots.
    std::size_t write(std::uint8_t* out, std::size_t capacity, Universe universe, std::uint8_t sequence,
                      std::uint8_t options, const std::uint8_t* slots, std::size_t slotCount,
                      std::uint8_t startCode = dmxStartCode) const;

private:
    std::array<std::uint8_t, DataPacket::headerSize> header_{};
};

}  // namespace zelsacn
