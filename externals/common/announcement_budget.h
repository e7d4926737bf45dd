// How many new senders a box announces with `source` lines (zel.artnet.in,
// zel.artnet.timecode): at most linesPerSecond in each second, the second
// counted from the first of them. A flood of senders (spoofed addresses cost an
// attacker nothing) would otherwise become a flood of messages into the patch,
// and a symbol for each address, which Max keeps for the life of the process.
// Senders beyond the budget are not announced; once their second is over, the
// box says how many there were, in one `source_overflow` line.
//
// Pure bookkeeping in host time (milliseconds); used only on the main thread.
#pragma once

#include <cstdint>

namespace zelexternals {

class AnnouncementBudget {
public:
    static constexpr std::uint32_t linesPerSecond = 10;
    static constexpr double secondMs = 1000.0;

    // Whether a sender new at `nowMs` may be announced; one that may not is
    // counted as held back.
    bool admit(double nowMs) {
        if (!open_ || nowMs >= start_ + secondMs) {
            open_ = true;
            start_ = nowMs;
            admitted_ = 0;
        }
        if (admitted_ < linesPerSecond) {
            ++admitted_;
            return true;
        }
        ++heldBack_;
        return false;
    }

    // The senders held back in a second that is over at `nowMs`, counted once:
    // 0 while there were none or their second still runs.
    std::uint64_t takeHeldBack(double nowMs) {
        if (heldBack_ == 0 || nowMs < start_ + secondMs) return 0;
        const std::uint64_t held = heldBack_;
        heldBack_ = 0;
        return held;
    }

    // While senders are held back: when their second is over.
    bool holdsBack() const { return heldBack_ > 0; }
    double secondEndsAt() const { return start_ + secondMs; }

private:
    bool open_ = false;
    double start_ = 0;
    std::uint32_t admitted_ = 0;
    std::uint64_t heldBack_ = 0;
};

}  // namespace zelexternals
