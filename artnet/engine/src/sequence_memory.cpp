#include "sequence_memory.h"

#include <algorithm>
#include <utility>

namespace zelartnet {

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
        destinations_.front().entries.assign(PortAddress::count, 0);
    }
    destinations_.front().address = address;
    destinations_.front().port = port;
    return &destinations_.front();
}

std::pair<std::ptrdiff_t, std::ptrdiff_t> SequenceMemory::span(const PortWindow& window) {
    if (window.addressable() == 0) return {0, 0};
    const std::ptrdiff_t begin = window.at(0).value();
    return {begin, begin + static_cast<std::ptrdiff_t>(window.addressable())};
}

std::uint8_t SequenceMemory::lastSent(std::uint32_t address, std::uint16_t port, const PortWindow& window) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Destination* destination = find(address, port, false);
    const auto [first, last] = span(window);
    if (destination == nullptr || first == last) return 0;
    const auto newest =
        std::max_element(destination->entries.begin() + first, destination->entries.begin() + last);
    return static_cast<std::uint8_t>(*newest & 0xFFu);
}

void SequenceMemory::sent(std::uint32_t address, std::uint16_t port, const PortWindow& window,
                          std::uint8_t sequence) {
    const auto [first, last] = span(window);
    if (first == last) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Destination* destination = find(address, port, true);
    const std::uint64_t entry = ++outputs_ << 8 | sequence;
    std::fill(destination->entries.begin() + first, destination->entries.begin() + last, entry);
}

}  // namespace zelartnet
