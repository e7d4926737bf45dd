#include "artnet/engine/poll_responder.h"

#include <algorithm>

namespace zelartnet {

bool PollResponder::pollReceived(const Poller &poller, Clock::time_point now, Clock::duration delay) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
        started_ = true;
        refilled_ = now;
    }
    const double elapsed = std::chrono::duration<double>(now - refilled_).count();
    if (elapsed > 0) {
        tokens_ = std::min<double>(pollsPerSecond, tokens_ + elapsed * pollsPerSecond);
        refilled_ = now;
    }
    const bool waiting = std::any_of(waiting_.begin(), waiting_.end(), [&](const Waiting &w) {
        return w.poller.address == poller.address && w.poller.port == poller.port;
    });
    if (waiting || tokens_ < 1.0) {
        ++absorbed_;
        return false;
    }
    tokens_ -= 1.0;
    const Clock::duration bounded = std::clamp<Clock::duration>(delay, Clock::duration::zero(), maxDelay);
    waiting_.push_back({poller, now + bounded});
    return true;
}

std::vector<PollResponder::Poller> PollResponder::takeDue(Clock::time_point now, Clock::time_point *next) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::stable_sort(waiting_.begin(), waiting_.end(),
                     [](const Waiting &a, const Waiting &b) { return a.due < b.due; });
    std::vector<Poller> due;
    auto it = waiting_.begin();
    for (; it != waiting_.end() && it->due <= now; ++it) due.push_back(it->poller);
    waiting_.erase(waiting_.begin(), it);
    if (next) *next = waiting_.empty() ? Clock::time_point::max() : waiting_.front().due;
    return due;
}

std::uint64_t PollResponder::absorbed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return absorbed_;
}

}  // namespace zelartnet
