#include "artnet/engine/poll_responder.h"

#include <algorithm>
#include <tuple>

namespace zelartnet {

bool PollResponder::placedBefore(const Waiting &a, const Waiting &b) {
    return std::tie(a.place, a.rank, a.due) < std::tie(b.place, b.rank, b.due);
}

PollResponder::Clock::time_point PollResponder::nextTurn() const {
    return lastAnswer_ == Clock::time_point::min() ? lastAnswer_ : lastAnswer_ + spacing;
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

void PollResponder::forgetOthers() {
    while (others_.size() > maxNewSenders) {
        senders_.erase(others_.back());
        others_.pop_back();
    }
}

PollResponder::Sender &PollResponder::heard(const Poller &poller) {
    const std::uint64_t k = key(poller);
    auto found = senders_.find(k);
    if (found == senders_.end()) {
        others_.push_front(k);
        found = senders_.emplace(k, Sender{}).first;
        found->second.entry = others_.begin();
        Sender &sender = found->second;
        forgetOthers();
        return sender;
    }
    Sender &sender = found->second;
    // The established keep the order of their answers, which polls cannot change.
    if (!sender.established) others_.splice(others_.begin(), others_, sender.entry);
    return sender;
}

void PollResponder::answered(Sender &sender, Clock::time_point now) {
    sender.waiting = false;
    sender.lastAnswered = now;
    if (sender.established) {
        established_.splice(established_.begin(), established_, sender.entry);
        return;
    }
    established_.splice(established_.begin(), others_, sender.entry);
    sender.established = true;
    sender.establishedAs = nextEstablished_++;
    if (established_.size() <= maxEstablished) return;
    // The one answered least recently goes back among the others, where it is
    // forgotten in its turn; if it polls again, it comes after every
    // established sender.
    const std::uint64_t oldest = established_.back();
    Sender &demoted = senders_.at(oldest);
    others_.splice(others_.begin(), established_, demoted.entry);
    demoted.established = false;
    forgetOthers();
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
    if (!known) {
        poll.place = Place::first;
    } else if (now - sender.lastPoll < ordinaryInterval) {
        poll.place = Place::fast;
    } else {
        poll.place = sender.established ? Place::established : Place::ordinary;
    }
    poll.rank = poll.place == Place::established ? sender.establishedAs
                                                 : sender.lastAnswered.time_since_epoch().count();
    sender.lastPoll = now;

    if (sender.waiting) {
        // Its waiting poll now places as the sender polls.
        if (poll.place == Place::fast) {
            for (Waiting &w : waiting_) {
                if (key(w.poller) != key(poller)) continue;
                w.place = Place::fast;
                w.rank = poll.rank;
                break;
            }
        }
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
    // While due polls wait for their turn, nothing can be answered before the
    // time already set.
    if (!waitingForTurn_ && poll.due < next_) {
        next_ = poll.due;
        if (wake) *wake = true;
    }
    return true;
}

std::vector<PollResponder::Poller> PollResponder::takeDue(Clock::time_point now, Clock::time_point *next) {
    std::lock_guard<std::mutex> lock(mutex_);
    giveUpExpired(now);
    // Due polls first, best-placed first; the rest by due time.
    const auto dueEnd =
        std::partition(waiting_.begin(), waiting_.end(), [&](const Waiting &w) { return w.due <= now; });
    std::sort(waiting_.begin(), dueEnd, placedBefore);
    std::vector<Poller> answers;
    auto it = waiting_.begin();
    for (; it != dueEnd && nextTurn() <= now; ++it) {
        lastAnswer_ = now;
        answers.push_back(it->poller);
        const auto found = senders_.find(key(it->poller));
        if (found != senders_.end()) answered(found->second, now);
    }
    const bool stillDue = it != dueEnd;
    waiting_.erase(waiting_.begin(), it);
    waitingForTurn_ = stillDue;

    if (stillDue) {
        next_ = nextTurn();
    } else {
        next_ = Clock::time_point::max();
        for (const Waiting &w : waiting_) next_ = std::min(next_, w.due);
    }
    if (next) *next = next_;
    return answers;
}

std::uint64_t PollResponder::absorbed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return absorbed_;
}

}  // namespace zelartnet
