// When the engine answers the ArtPolls it receives, and whom it answers first.
//
// Art-Net 4 asks a node to unicast its ArtPollReply to the controller that
// polled, after a random delay of up to one second so that the replies of many
// nodes do not arrive in one burst, and within the three seconds after which a
// controller takes a silent node for gone. Limits keep a flood of polls from
// turning into a flood of replies and from taking the socket away from the
// boxes' output: a sender that polls again while its reply is still waiting gets
// that one reply, and one answer follows another `spacing` later at the
// earliest, so that no one-second stretch holds more than `pollsPerSecond` (a
// token bucket would let a burst through), more than any real set of
// controllers asks for at one poll every 2.5 to 3 seconds each. The spacing is a
// tenth of a second and a little more: the little more is room for the time a
// reply takes from here to the socket, so that no second holds more on the wire
// either.
//
// The limit is shared out, so that a flood cannot take it all: a poll does not
// take a reply when it arrives but waits, among at most `maxWaiting` others,
// until it is due; then the best-placed due poll takes the next turn. First come
// established senders, those answered before (up to `maxEstablished` of them),
// that poll at an ordinary rate (their last poll at least `ordinaryInterval`
// ago), the one established earliest first; then other senders that poll at an
// ordinary rate, then ones heard for the first time, then any that poll faster
// (a waiting poll whose sender polls again too soon becomes one of these); in
// those three, the one answered longest ago (or never) goes first. A poll that
// finds no turn within `maxWait` of its due time is given up: its sender's next
// poll tries again.
//
// A flood from spoofed addresses cannot make a sender established: only an
// answer does, and answers are few. So a controller answered before a flood is
// answered through it, even when the flood polls at an ordinary rate too: the
// addresses of the flood that get answered are established after it and come
// behind it. The best-placed due poll is answered at most `spacing` after it is
// due, the k-th best at most k spacings after. The established senders are
// forgotten in the order they were last answered, so one is kept until
// `maxEstablished` others have been answered after it (more than 100 s at the
// limit), whatever else the flood sends.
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
    static constexpr std::chrono::milliseconds spacing{105};
    static_assert(spacing * pollsPerSecond > std::chrono::seconds(1), "room on the way to the socket");
    // Room for the best-placed polls to have their turns even when the core
    // thread wakes late, and still within Art-Net's three seconds of the poll.
    static constexpr std::chrono::milliseconds maxWait{1500};
    static constexpr std::chrono::milliseconds ordinaryInterval{2000};
    static constexpr std::size_t maxWaiting = 64;
    // Senders remembered: up to `maxEstablished` that have been answered, of
    // which the one answered least recently gives way to a newly answered one,
    // and up to `maxNewSenders` others, forgetting the one heard from least
    // recently. The others cover more than three seconds of 10,000 new addresses
    // a second, longer than an ordinary poller waits between polls.
    static constexpr std::size_t maxEstablished = 1024;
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

    // The pollers to answer at `now`, best-placed first, as many as the spacing
    // allows (one, or none); *next becomes the time to call again (a poll falls
    // due, or the next turn comes while due polls wait), or
    // Clock::time_point::max() if none waits.
    std::vector<Poller> takeDue(Clock::time_point now, Clock::time_point *next);

    // Polls absorbed so far: at once, pushed out or given up.
    std::uint64_t absorbed() const;

private:
    // In the order they are answered.
    enum class Place : std::uint8_t { established = 0, ordinary = 1, first = 2, fast = 3 };
    struct Waiting {
        Poller poller;
        Clock::time_point due;
        Place place;
        // Established: the order of establishing; otherwise the time of the
        // last answer (Clock::time_point::min() if never), in ticks.
        std::int64_t rank;
    };
    struct Sender {
        Clock::time_point lastPoll;
        Clock::time_point lastAnswered = Clock::time_point::min();
        std::int64_t establishedAs = 0;  // its order among the established, while it is one
        bool established = false;        // in established_, else in others_
        bool waiting = false;            // a poll of it is in waiting_
        std::list<std::uint64_t>::iterator entry;
    };

    static std::uint64_t key(const Poller &poller) {
        return std::uint64_t{poller.address} << 16 | poller.port;
    }
    // Whether `a` goes before `b`.
    static bool placedBefore(const Waiting &a, const Waiting &b);
    // When the next answer may go.
    Clock::time_point nextTurn() const;
    void giveUpExpired(Clock::time_point now);
    // A poll leaves waiting_ (answered or absorbed): its sender may poll again.
    void left(const Waiting &poll);
    // The sender's entry, made if needed; one not established moves to the
    // front of others_.
    Sender &heard(const Poller &poller);
    void answered(Sender &sender, Clock::time_point now);
    void forgetOthers();

    mutable std::mutex mutex_;
    std::vector<Waiting> waiting_;
    std::unordered_map<std::uint64_t, Sender> senders_;
    std::list<std::uint64_t> established_;  // most recently answered first
    std::list<std::uint64_t> others_;       // most recently heard first
    std::int64_t nextEstablished_ = 0;
    Clock::time_point lastAnswer_ = Clock::time_point::min();
    Clock::time_point next_ = Clock::time_point::max();         // as takeDue last gave it
    Clock::time_point firstExpiry_ = Clock::time_point::max();  // none in waiting_ before
    bool waitingForTurn_ = false;                               // due polls wait for the next turn
    std::uint64_t absorbed_ = 0;
};

}  // namespace zelartnet
