// Which ArtTimeCode leave a zel.artnet.timecode box with their `source` line.
//
// A sender the box knows keeps its line with every frame, as a patch that
// follows a console's timecode expects. A sender new to the box joins the known
// ones within the announcement budget that zel.artnet.in has too (at most 10
// new senders a second); its frames go out without a source line until it is
// admitted, and once the second is over the box says how many it held back.
// The line's address is a symbol, and Max keeps every symbol for the life of the
// process: only the senders admitted here become one, so a flood of spoofed
// addresses costs the process no memory that it keeps.
//
// Pure bookkeeping in host time (milliseconds); used only on the main thread.
#pragma once

#include "announcement_budget.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelartnet_timecode {

class SourceAnnouncements {
public:
    // Senders the box knows, the one heard longest ago making room for a new
    // one. A network has a few timecode sources; a known one that falls out
    // while a flood admits others is admitted again, within the budget.
    static constexpr std::size_t knownSenders = 32;
    // Senders held back in one second that are remembered, so that one whose
    // frames keep coming counts once in the overflow line; past that many,
    // every held-back frame counts as one more sender.
    static constexpr std::size_t heldBackRemembered = 256;

    // Whether the frame of the sender at `address` (IPv4, host byte order),
    // going out at `nowMs`, carries its source line.
    bool announce(std::uint32_t address, double nowMs);

    // As AnnouncementBudget says: the senders held back in a second that is
    // over at `nowMs`, counted once; when it is over, and whether any wait.
    std::uint64_t takeHeldBack(double nowMs) { return budget_.takeHeldBack(nowMs); }
    bool holdsBack() const { return budget_.holdsBack(); }
    double secondEndsAt() const { return budget_.secondEndsAt(); }

private:
    zelexternals::AnnouncementBudget budget_;
    std::vector<std::uint32_t> known_;     // the most recently heard first
    std::vector<std::uint32_t> heldBack_;  // in the second that heldBackUntil_ ends
    double heldBackUntil_ = 0;
};

}  // namespace zelartnet_timecode
