// A live record of the ArtDmx traffic the process's Art-Net engine receives.
//
// The monitor is an input listener of the engine: registered on the core that the
// controller boxes use, it sees every ArtDmx that comes back to the engine's socket,
// decoded by the engine itself. It keeps, per Port-Address of its window, the
// count of datagrams, the last sequence number and Length, the last channel values
// and the arrival times from which it derives frame rates. It is a tool of the
// package's hosts; the externals never register one.
#pragma once

#include "artnet/engine/input_listener.h"
#include "artnet/wire/port_address.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace zelmonitor {

using MonitorClock = std::chrono::steady_clock;

struct UniverseStats {
    std::uint16_t portAddress = 0;  // always a Port-Address: see address()
    std::uint64_t datagrams = 0;
    // Datagrams whose sequence was neither 0 (sequencing off) nor the successor of
    // the previous one (255 wraps to 1): lost, repeated or reordered packets.
    std::uint64_t sequenceBreaks = 0;
    std::uint8_t lastSequence = 0;
    std::size_t lastLength = 0;
    std::array<std::uint8_t, 512> lastData{};
    // Arrivals during the last rateWindow before the snapshot, per second.
    double recentRate = 0.0;
    // (datagrams - 1) over the time from the first to the last arrival; 0 below two.
    double meanRate = 0.0;
    MonitorClock::time_point first{};
    MonitorClock::time_point last{};

    zelartnet::PortAddress address() const { return zelartnet::PortAddress::fromValue(portAddress).value(); }
};

class ArtNetMonitor : public zelartnet::InputListener {
public:
    static constexpr std::chrono::milliseconds rateWindow{1000};

    // Covers `universes` consecutive Port-Addresses from `firstPortAddress` on,
    // all of which must be Port-Addresses. `now` is the time source of the
    // arrival stamps; tests pass their own.
    ArtNetMonitor(std::uint16_t firstPortAddress, int universes,
                  std::function<MonitorClock::time_point()> now = &MonitorClock::now);

    zelartnet::PortWindow window() const override { return window_; }

    // On the engine's I/O thread, with the core's registry lock held: records and
    // returns; takes only the monitor's own lock. Packets outside the window are
    // ignored.
    void deliver(const zelartnet::PacketArtOutput& packet, const zelartnet::DatagramSource& source) override;

    // A consistent copy of every universe of the window, in Port-Address order.
    std::vector<UniverseStats> snapshot() const;

    // Sum of datagrams over the window.
    std::uint64_t totalDatagrams() const;

private:
    struct Slot {
        UniverseStats stats;
        std::deque<MonitorClock::time_point> recent;
    };

    static void trim(Slot& slot, MonitorClock::time_point now);

    const zelartnet::PortWindow window_;
    const std::function<MonitorClock::time_point()> now_;
    mutable std::mutex mutex_;
    mutable std::vector<Slot> slots_;
};

}  // namespace zelmonitor
