// What the system says to a box's datagrams, and what the box says about it on
// the Max Console. Every box that sends (controller, nodes, timecode) reports
// refused sends the same way, from here: "cannot send to 10.1.2.3: Network is
// unreachable" at most once a second, and "sending to 10.1.2.3 works again"
// once a datagram goes out after that. Free of Boost, as the externals include
// it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zelengine {

// What the system said to the datagrams for one destination.
struct SendHealth {
    std::string destination;     // "2.255.255.255"; empty before the first send
    std::uint64_t failures = 0;  // datagrams it refused, over the engine's life
    std::string error;           // its words for the last refusal
    int errorCode = 0;           // its number for it: errno, or Winsock's on Windows
    bool recovered = false;      // a datagram went out there after that refusal
};

// The system whose words a line explains. A parameter, so that the text of
// every system can be checked on any of them.
enum class Platform { macos, other };
#ifdef __APPLE__
constexpr Platform buildPlatform = Platform::macos;
#else
constexpr Platform buildPlatform = Platform::other;
#endif

// "cannot send to <destination>: <the system's words>". On macOS a refusal
// with EHOSTUNREACH or EPERM also names where Max is allowed onto the local
// network: macOS 15 and later refuse so the sends of an app the user has not
// allowed there, and nothing else tells the user why.
std::string refusalText(const SendHealth &health, Platform platform = buildPlatform);

// The lines one box posts about its sends, from the health of its destination
// read after the engine said that some destination's health changed. Pure
// bookkeeping in host time (milliseconds); the caller posts the lines, on one
// thread or under its lock.
class SendHealthLines {
public:
    // At most one refusal line per this many milliseconds.
    static constexpr double intervalMs = 1000.0;

    struct Line {
        bool error;  // an error, else a plain post
        std::string text;
        bool operator==(const Line &other) const { return error == other.error && text == other.text; }
    };

    // Takes the health of the box's destination at `nowMs` and returns the
    // lines to post: refusalText while datagrams are refused, and "sending to
    // <address> works again" once one goes out after the box said that. A box
    // that moved from a destination that refused to one that never did hears
    // that too, when its first datagram goes out there (the engine marks it
    // recovered, ArtNetUdpService::followMove).
    std::vector<Line> after(const SendHealth &health, double nowMs);

private:
    // The destination watched, and the refusals there already dealt with.
    std::string destination_;
    std::uint64_t seenFailures_ = 0;
    bool reportedFailing_ = false;  // the box's last word: a refusal
    bool everReported_ = false;
    double lastReportMs_ = 0;
};

// A function that the engine's I/O thread runs whenever a destination refused
// a datagram or took one again after refusals: its owner then reads its
// destination's health on its own thread (a Max box sets a queue element).
// Thread-safe; once set(nullptr, ...) returns, no call is running or will start.
class HealthWake {
public:
    using Function = void (*)(void *);
    void set(Function function, void *argument);
    // I/O thread.
    void run();

private:
    std::mutex mutex_;
    Function function_ = nullptr;
    void *argument_ = nullptr;
};

}  // namespace zelengine
