#include "timecode_sources.h"

#include <algorithm>

namespace zelartnet_timecode {

bool SourceAnnouncements::announce(std::uint32_t address, double nowMs) {
    const auto known = std::find(known_.begin(), known_.end(), address);
    if (known != known_.end()) {
        std::rotate(known_.begin(), known, known + 1);
        return true;
    }
    if (nowMs >= heldBackUntil_) heldBack_.clear();
    if (std::find(heldBack_.begin(), heldBack_.end(), address) != heldBack_.end()) return false;
    if (!budget_.admit(nowMs)) {
        heldBackUntil_ = budget_.secondEndsAt();
        if (heldBack_.size() < heldBackRemembered) heldBack_.push_back(address);
        return false;
    }
    if (known_.size() >= knownSenders) known_.pop_back();
    known_.insert(known_.begin(), address);
    return true;
}

}  // namespace zelartnet_timecode
