#include "artnet/engine/poll_responder.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace zelartnet {

bool PollResponder::placedBefore(const Waiting &a, const Waiting &b) {
    return std::tie(a.pace, a.lastAnswered, a.due) < std::tie(b.pace, b.lastAnswered, b.due);
}

void PollResponder::refill(Clock::time_point now) {
    if (!started_) {
        started_ = true;
        refilled_ = now;
    }
    const double elapsed = std::chrono::duration<double>(now - refilled_).count();
    if (elapsed > 0) {
        tokens_ = std::min<double>(pollsPerSecond, tokens_ + elapsed * pollsPerSecond);
        refilled_ = now;
    }
}

void PollResponder::left(const Waiting &poll) {
    const auto found = senders_.find(key(poll.poller));
    if (found != senders_.end()) found->second.waiting = false;
}

void PollResponder::giveUpExpired(Clock::time_point now) {
    if (now <= firstExpiry_) return;
    firstExpiry_ = Clock::time_point::max();
    std::size_t kept = 0;
    for (const Waiting &w : waiting_) {
        if (w.due + maxWait < now) {
            left(w);
            ++absorbed_;
        } else {
            firstExpiry_ = std::min(firstExpiry_, w.due + maxWait);
            waiting_[kept++] = w;
        }
    }
    waiting_.resize(kept);
}

void PollResponder::remember(std::list<std::uint64_t> &order, std::size_t limit) {
    while (order.size() > limit) {
        const std::uint64_t oldest = order.back();
        Sender &sender = senders_.at(oldest);
        if (&order == &answeredOrder_) {
            // Back among the others, where it is forgotten in its turn.
            newOrder_.splice(newOrder_.begin(), answeredOrder_, sender.place);
            sender.answered = false;
            remember(newOrder_, maxNewSenders);
        } else {
            order.pop_back();
            senders_.erase(oldest);
        }
    }
}

PollResponder::Sender &PollResponder::heard(const Poller &poller) {
    const std::uint64_t k = key(poller);
    auto found = senders_.find(k);
    if (found == senders_.end()) {
        newOrder_.push_front(k);
        found = senders_.emplace(k, Sender{}).first;
        found->second.place = newOrder_.begin();
        remember(newOrder_, maxNewSenders);
        return senders_.at(k);
    }
    Sender &sender = found->second;
    std::list<std::uint64_t> &order = sender.answered ? answeredOrder_ : newOrder_;
    order.splice(order.begin(), order, sender.place);
    return sender;
}

bool PollResponder::pollReceived(const Poller &poller, Clock::time_point now, Clock::duration delay,
                                 bool *wake) {
    if (wake) *wake = false;
    std::lock_guard<std::mutex> lock(mutex_);
    giveUpExpired(now);
    const bool known = senders_.count(key(poller)) != 0;
    Sender &sender = heard(poller);
    Waiting poll;
    poll.poller = poller;
    poll.due = now + std::clamp<Clock::duration>(delay, Clock::duration::zero(), maxDelay);
    poll.pace = !known                                      ? Pace::first
                : now - sender.lastPoll >= ordinaryInterval ? Pace::ordinary
                                                            : Pace::fast;
    poll.lastAnswered = sender.lastAnswered;
    sender.lastPoll = now;

    if (sender.waiting) {
        ++absorbed_;
        return false;
    }
    if (waiting_.size() >= maxWaiting) {
        const auto worst = std::max_element(waiting_.begin(), waiting_.end(), placedBefore);
        if (!placedBefore(poll, *worst)) {
            ++absorbed_;
            return false;
        }
        left(*worst);
        *worst = poll;
        ++absorbed_;
    } else {
        waiting_.push_back(poll);
    }
    sender.waiting = true;
    firstExpiry_ = std::min(firstExpiry_, poll.due + maxWait);
    // While due polls wait for the bucket, nothing can be answered before the
    // time already set.
    if (!waitingForBucket_ && poll.due < next_) {
        next_ = poll.due;
        if (wake) *wake = true;
    }
    return true;
}

std::vector<PollResponder::Poller> PollResponder::takeDue(Clock::time_point now, Clock::time_point *next) {
    std::lock_guard<std::mutex> lock(mutex_);
    refill(now);
    giveUpExpired(now);
    // Due polls first, best-placed first; the rest by due time.
    const auto dueEnd =
        std::partition(waiting_.begin(), waiting_.end(), [&](const Waiting &w) { return w.due <= now; });
    std::sort(waiting_.begin(), dueEnd, placedBefore);
    std::vector<Poller> answered;
    auto it = waiting_.begin();
    for (; it != dueEnd && tokens_ >= 1.0; ++it) {
        tokens_ -= 1.0;
        answered.push_back(it->poller);
        auto found = senders_.find(key(it->poller));
        if (found == senders_.end()) continue;
        Sender &sender = found->second;
        sender.waiting = false;
        sender.lastAnswered = now;
        if (!sender.answered) {
            answeredOrder_.splice(answeredOrder_.begin(), newOrder_, sender.place);
            sender.answered = true;
            remember(answeredOrder_, maxAnsweredSenders);
        }
    }
    const bool stillDue = it != dueEnd;
    waiting_.erase(waiting_.begin(), it);
    waitingForBucket_ = stillDue;

    if (stillDue) {
        // The bucket is empty: the next reply is possible when it holds one again.
        // A microsecond more, so that rounding never finds it a hair short.
        const double missing = std::max(0.0, 1.0 - tokens_);
        next_ = now + std::chrono::microseconds(
                          static_cast<long long>(std::ceil(missing * 1e6 / pollsPerSecond)) + 1);
    } else {
        next_ = Clock::time_point::max();
        for (const Waiting &w : waiting_) next_ = std::min(next_, w.due);
    }
    if (next) *next = next_;
    return answered;
}

std::uint64_t PollResponder::absorbed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return absorbed_;
}

}  // namespace zelartnet
