#include "sequence_memory.h"

#include <algorithm>

namespace zelartnet {

namespace {
constexpr std::size_t portAddresses = 32768;
}  // namespace

SequenceMemory& SequenceMemory::process() {
    // Never destroyed: a Controller may still send while the process exits.
    static SequenceMemory* const memory = new SequenceMemory;
    return *memory;
}

SequenceMemory::Destination* SequenceMemory::find(std::uint32_t address, std::uint16_t port, bool make) {
    for (auto it = destinations_.begin(); it != destinations_.end(); ++it) {
        if (it->address == address && it->port == port) {
            destinations_.splice(destinations_.begin(), destinations_, it);
            return &destinations_.front();
        }
    }
    if (!make) return nullptr;
    if (destinations_.size() >= maxDestinations) {
        // The least recently used table is taken over.
        destinations_.splice(destinations_.begin(), destinations_, std::prev(destinations_.end()));
        std::fill(destinations_.front().entries.begin(), destinations_.front().entries.end(), 0);
    } else {
        destinations_.emplace_front();
        destinations_.front().entries.assign(portAddresses, 0);
    }
    destinations_.front().address = address;
    destinations_.front().port = port;
    return &destinations_.front();
}

std::uint8_t SequenceMemory::lastSent(std::uint32_t address, std::uint16_t port, std::uint32_t first,
                                      std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Destination* destination = find(address, port, false);
    if (destination == nullptr || first >= portAddresses) return 0;
    const auto begin = destination->entries.begin() + first;
    const auto end = begin + static_cast<std::ptrdiff_t>(std::min<std::size_t>(count, portAddresses - first));
    const auto newest = std::max_element(begin, end);
    return newest == end ? 0 : static_cast<std::uint8_t>(*newest & 0xFFu);
}

void SequenceMemory::sent(std::uint32_t address, std::uint16_t port, std::uint32_t first, std::size_t count,
                          std::uint8_t sequence) {
    if (first >= portAddresses || count == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Destination* destination = find(address, port, true);
    const std::uint64_t entry = ++outputs_ << 8 | sequence;
    const auto begin = destination->entries.begin() + first;
    std::fill(begin, begin + static_cast<std::ptrdiff_t>(std::min<std::size_t>(count, portAddresses - first)),
              entry);
}

}  // namespace zelartnet
