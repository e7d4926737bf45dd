// When the engine answers the ArtPolls it receives.
//
// Art-Net 4 asks a node to unicast its ArtPollReply to the controller that
// polled, after a random delay of up to one second so that the replies of many
// nodes do not arrive in one burst, and within the three seconds after which a
// controller takes a silent node for gone. Two limits keep a flood of polls from
// turning into a flood of replies and from taking the socket away from the
// boxes' output: a sender that polls again while its reply is still waiting gets
// that one reply, and at most `pollsPerSecond` polls are answered per second
// (a bucket that holds as many), more than any real set of controllers sends at
// one poll every 2.5 to 3 seconds each.
//
// Only bookkeeping: the I/O thread records polls, the core thread takes the
// answers when they are due and sends them. Thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zelartnet {

class PollResponder {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds maxDelay{1000};
    static constexpr int pollsPerSecond = 10;

    struct Poller {
        std::uint32_t address = 0;  // host byte order
        std::uint16_t port = 0;
    };

    // A poll from `poller` at `now`, to be answered after `delay` (below
    // maxDelay). False when it is absorbed: its sender already has an answer
    // waiting, or the bucket is empty.
    bool pollReceived(const Poller &poller, Clock::time_point now, Clock::duration delay);

    // The pollers whose answer is due at `now`, in order of their due times;
    // *next becomes the next due time, or Clock::time_point::max() if none waits.
    std::vector<Poller> takeDue(Clock::time_point now, Clock::time_point *next);

    // Polls absorbed so far.
    std::uint64_t absorbed() const;

private:
    struct Waiting {
        Poller poller;
        Clock::time_point due;
    };

    mutable std::mutex mutex_;
    std::vector<Waiting> waiting_;
    double tokens_ = pollsPerSecond;
    Clock::time_point refilled_{};
    bool started_ = false;
    std::uint64_t absorbed_ = 0;
};

}  // namespace zelartnet
