// Text views of an ArtNetMonitor: a live table that redraws in place on a terminal,
// or plain lines for logs, pipes and tests.
#pragma once

#include "art_net_monitor.h"

#include "artnet/wire/port_address.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zelmonitor {

struct ViewStyle {
    bool live = false;             // ANSI cursor movement; otherwise plain appended lines
    bool unicodeBars = false;      // block characters; otherwise ASCII levels
    std::size_t barChannels = 16;  // channels shown from channel 1 on
};

class MonitorView {
public:
    MonitorView(std::ostream& out, ViewStyle style);

    // Live: draws one row per universe under a heading, and on later calls first
    // moves the cursor back to the heading so the table is overwritten in place.
    // Plain: appends one line per universe, stamped with `elapsedSeconds`.
    void draw(const std::vector<UniverseStats>& universes, double elapsedSeconds);

    // Live: the table stays on screen and whatever follows is printed below it.
    void finish();

    // "net:sub-net:universe" of a Port-Address, as Art-Net tools show it.
    static std::string portAddressText(zelartnet::PortAddress portAddress);
    // One character per channel for the first `count` values; channels past
    // `length` show as blanks.
    static std::string bar(const UniverseStats& u, std::size_t count, bool unicode);
    static std::string liveRow(const UniverseStats& u, const ViewStyle& style);
    static std::string plainLine(const UniverseStats& u, double elapsedSeconds, std::size_t channels);

private:
    std::ostream& out_;
    ViewStyle style_;
    std::size_t drawnLines_ = 0;
};

// Whether the locale of the environment asks for UTF-8 output.
bool environmentIsUtf8();

}  // namespace zelmonitor
