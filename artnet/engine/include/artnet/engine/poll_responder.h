// When the engine answers the ArtPolls it receives, and whom it answers first.
//
// Art-Net 4 asks a node to unicast its ArtPollReply to the controller that
// polled, after a random delay of up to one second so that the replies of many
// nodes do not arrive in one burst, and within the three seconds after which a
// controller takes a silent node for gone. Limits keep a flood of polls from
// turning into a flood of replies and from taking the socket away from the
// boxes' output: a sender that polls again while its reply is still waiting gets
// that one reply, and at most `pollsPerSecond` polls are answered per second
// (a bucket that holds as many), more than any real set of controllers sends at
// one poll every 2.5 to 3 seconds each.
//
// The limit is shared out, so that a flood cannot take it all: a poll does not
// take a reply when it arrives but waits, among at most `maxWaiting` others,
// until it is due; then the best-placed due polls take what the bucket holds. A
// sender that polls at an ordinary rate (its last poll at least
// `ordinaryInterval` ago) comes first, then one heard for the first time, then
// one that polls faster; among equals, the one answered longest ago (or never)
// goes first. A poll that finds no reply within `maxWait` of its due time is
// given up: its sender's next poll tries again. So a controller polling every
// 2.5 s is answered at every poll while thousands of addresses poll faster, or
// only once each. Senders are remembered in a bounded table: the ones answered
// once in a smaller part of their own, so that a stream of new addresses cannot
// push them out.
//
// Only bookkeeping: the I/O thread records polls, the core thread takes the
// answers when they are due and sends them. Thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace zelartnet {

class PollResponder {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds maxDelay{1000};
    static constexpr int pollsPerSecond = 10;
    static constexpr std::chrono::milliseconds maxWait{1000};
    static constexpr std::chrono::milliseconds ordinaryInterval{2000};
    static constexpr std::size_t maxWaiting = 64;
    // Senders remembered: up to `maxAnsweredSenders` that have been answered,
    // and up to `maxNewSenders` others, each part forgetting the sender heard
    // from least recently. The others cover more than three seconds of 10,000
    // new addresses a second, longer than an ordinary poller waits between polls.
    static constexpr std::size_t maxAnsweredSenders = 1024;
    static constexpr std::size_t maxNewSenders = 32768;

    struct Poller {
        std::uint32_t address = 0;  // host byte order
        std::uint16_t port = 0;
    };

    // A poll from `poller` at `now`, due for an answer after `delay` (held to
    // maxDelay). False when it is absorbed at once: its sender already has a
    // poll waiting, or it places below all of maxWaiting waiting polls. A poll
    // taken may still be absorbed later, pushed out by a better-placed one or
    // given up after maxWait. `*wake` (if given) becomes true when the poll is
    // due before the time takeDue last gave as next: the answering thread must
    // then look again.
    bool pollReceived(const Poller &poller, Clock::time_point now, Clock::duration delay,
                      bool *wake = nullptr);

    // The pollers to answer at `now`, best-placed first, as many as the bucket
    // allows; *next becomes the time to call again (a poll falls due, or the
    // bucket refills while due polls wait), or Clock::time_point::max() if none
    // waits.
    std::vector<Poller> takeDue(Clock::time_point now, Clock::time_point *next);

    // Polls absorbed so far: at once, pushed out or given up.
    std::uint64_t absorbed() const;

private:
    enum class Pace : std::uint8_t { ordinary = 0, first = 1, fast = 2 };
    struct Waiting {
        Poller poller;
        Clock::time_point due;
        Pace pace;
        Clock::time_point lastAnswered;  // Clock::time_point::min() if never
    };
    struct Sender {
        Clock::time_point lastPoll;
        Clock::time_point lastAnswered = Clock::time_point::min();
        bool answered = false;  // in answeredOrder_, else in newOrder_
        bool waiting = false;   // a poll of it is in waiting_
        std::list<std::uint64_t>::iterator place;
    };

    static std::uint64_t key(const Poller &poller) {
        return std::uint64_t{poller.address} << 16 | poller.port;
    }
    // Whether `a` goes before `b`.
    static bool placedBefore(const Waiting &a, const Waiting &b);
    void refill(Clock::time_point now);
    void giveUpExpired(Clock::time_point now);
    // A poll leaves waiting_ (answered or absorbed): its sender may poll again.
    void left(const Waiting &poll);
    // The sender's entry, made if needed, moved to the front of its part.
    Sender &heard(const Poller &poller);
    void remember(std::list<std::uint64_t> &order, std::size_t limit);

    mutable std::mutex mutex_;
    std::vector<Waiting> waiting_;
    std::unordered_map<std::uint64_t, Sender> senders_;
    std::list<std::uint64_t> answeredOrder_, newOrder_;  // most recently heard first
    double tokens_ = pollsPerSecond;
    Clock::time_point refilled_{};
    bool started_ = false;
    Clock::time_point next_ = Clock::time_point::max();         // as takeDue last gave it
    Clock::time_point firstExpiry_ = Clock::time_point::max();  // none in waiting_ before
    bool waitingForBucket_ = false;                             // due polls wait for a reply's worth
    std::uint64_t absorbed_ = 0;
};

}  // namespace zelartnet
