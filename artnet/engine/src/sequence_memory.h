// The Sequence the process last sent to each destination and Port-Address.
//
// Max frees a box and makes a new one whenever its text is edited, and all
// boxes of a process send from one socket, so a receiver sees one sender. A new
// Controller that started again at Sequence 1 would lie behind the last output
// that receiver saw, and a receiver that checks Sequence would drop its
// outputs for up to half the cycle. So a Controller that starts sending to a
// destination and range of Port-Addresses (its first output, or a new
// destination or start address) continues from what was sent there last. This
// memory outlives the engine, which ends with the last box, as a patch edited
// down to no box and up again is still one sender to the receivers.
//
// Bounded: one table of PortAddress::count entries per destination, for the most recently
// used `maxDestinations` destinations. Thread-safe.
#pragma once

#include "artnet/wire/port_address.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <utility>
#include <vector>

namespace zelartnet {

class SequenceMemory {
public:
    static constexpr std::size_t maxDestinations = 16;

    // The process's one memory.
    static SequenceMemory& process();

    // The Sequence most recently sent to any addressable Port-Address of
    // `window` at `address`:`port` (host byte order); 0 when none was.
    std::uint8_t lastSent(std::uint32_t address, std::uint16_t port, const PortWindow& window);

    // Records `sequence` as sent to those Port-Addresses.
    void sent(std::uint32_t address, std::uint16_t port, const PortWindow& window, std::uint8_t sequence);

private:
    struct Destination {
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        // Per Port-Address: the output's number in the high bits, for "most
        // recently", and its Sequence in the low 8; 0 where nothing was sent.
        std::vector<std::uint64_t> entries;
    };

    // The entries of the window's addressable Port-Addresses, as indices into
    // a destination's table; empty when it has none.
    static std::pair<std::ptrdiff_t, std::ptrdiff_t> span(const PortWindow& window);

    // The destination's table, most recently used first; made when `make`.
    Destination* find(std::uint32_t address, std::uint16_t port, bool make);

    std::mutex mutex_;
    std::list<Destination> destinations_;
    std::uint64_t outputs_ = 0;
};

}  // namespace zelartnet
