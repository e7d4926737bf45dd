#include "art_net_monitor.h"

#include "artnet/wire/packet_art_output.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace zelmonitor {

ArtNetMonitor::ArtNetMonitor(std::uint16_t firstPortAddress, int universes,
                             std::function<MonitorClock::time_point()> now)
    : window_(firstPortAddress, universes < 0 ? 0 : static_cast<std::uint64_t>(universes)),
      now_(std::move(now)) {
    if (universes < 1 || window_.skipped() > 0) {
        throw std::invalid_argument("monitor window outside the Port-Address range");
    }
    slots_.resize(window_.universes());
    for (std::uint64_t k = 0; k < window_.universes(); ++k)
        slots_[k].stats.portAddress = window_.at(k).value();
}

void ArtNetMonitor::trim(Slot& slot, MonitorClock::time_point now) {
    while (!slot.recent.empty() && now - slot.recent.front() > rateWindow) {
        slot.recent.pop_front();
    }
}

void ArtNetMonitor::deliver(const zelartnet::PacketArtOutput& packet, const zelartnet::DatagramSource&) {
    const std::optional<zelartnet::PortAddress> address = packet.address();
    if (!address || !window_.contains(*address)) {
        return;
    }
    const auto now = now_();
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = slots_[window_.indexOf(*address)];
    UniverseStats& s = slot.stats;
    if (s.datagrams == 0) {
        s.first = now;
    } else if (packet.sequence != 0) {
        const std::uint8_t expected =
            s.lastSequence == 255 ? 1 : static_cast<std::uint8_t>(s.lastSequence + 1);
        if (packet.sequence != expected) {
            ++s.sequenceBreaks;
        }
    }
    ++s.datagrams;
    s.last = now;
    s.lastSequence = packet.sequence;
    s.lastLength = std::min(packet.length(), zelartnet::PacketArtOutput::maxLength);
    std::copy_n(packet.data.begin(), s.lastLength, s.lastData.begin());
    std::fill(s.lastData.begin() + static_cast<std::ptrdiff_t>(s.lastLength), s.lastData.end(), 0);
    slot.recent.push_back(now);
    trim(slot, now);
}

std::vector<UniverseStats> ArtNetMonitor::snapshot() const {
    const auto now = now_();
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<UniverseStats> out;
    out.reserve(slots_.size());
    for (Slot& slot : slots_) {
        trim(slot, now);
        UniverseStats s = slot.stats;
        s.recentRate =
            static_cast<double>(slot.recent.size()) * 1000.0 / static_cast<double>(rateWindow.count());
        if (s.datagrams >= 2 && s.last > s.first) {
            const double seconds = std::chrono::duration<double>(s.last - s.first).count();
            s.meanRate = static_cast<double>(s.datagrams - 1) / seconds;
        }
        out.push_back(s);
    }
    return out;
}

std::uint64_t ArtNetMonitor::totalDatagrams() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uint64_t total = 0;
    for (const Slot& slot : slots_) {
        total += slot.stats.datagrams;
    }
    return total;
}

}  // namespace zelmonitor
