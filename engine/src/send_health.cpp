#include "engine/send_health.h"

#include <cerrno>

namespace zelengine {

namespace {

// Whether `code` is what macOS gives a send that its Local Network privacy
// refused. The numbers are this build's <cerrno>: macOS's own on a Mac; a build
// for another system checks the macOS text with its own numbers for the same
// two errors.
bool localNetworkRefusal(int code) {
#if defined(EHOSTUNREACH) && defined(EPERM)
    return code != 0 && (code == EHOSTUNREACH || code == EPERM);
#else
    (void)code;
    return false;
#endif
}

}  // namespace

std::string refusalText(const SendHealth &health, Platform platform) {
    std::string text = "cannot send to " + health.destination + ": " + health.error;
    if (platform == Platform::macos && localNetworkRefusal(health.errorCode)) {
        // The separators are U+203A, as macOS writes such a path.
        text +=
            " (on macOS 15 and later, allow Max in System Settings \u203A Privacy & Security \u203A "
            "Local Network)";
    }
    return text;
}

std::vector<SendHealthLines::Line> SendHealthLines::after(const SendHealth &health, double nowMs) {
    std::vector<Line> lines;
    if (health.destination != destination_) {
        destination_ = health.destination;
        if (health.failures == 0) {
            // A destination that never refused: the box's sends, if they were
            // refused elsewhere, have yet to show that they go out here.
            seenFailures_ = 0;
        } else if (health.recovered) {
            // Refusals it had before that it has recovered from are none of
            // this box's business.
            seenFailures_ = health.failures;
            reportedFailing_ = false;
        } else {
            // One that still refuses is.
            seenFailures_ = 0;
            reportedFailing_ = false;
        }
    }
    if (health.destination.empty()) return lines;
    const bool recentlyReported = everReported_ && nowMs - lastReportMs_ < intervalMs;
    if (health.failures > seenFailures_ && !recentlyReported) {
        lines.push_back({true, refusalText(health)});
        seenFailures_ = health.failures;
        reportedFailing_ = true;
        everReported_ = true;
        lastReportMs_ = nowMs;
    }
    if (health.recovered) {
        // Refusals not yet reported are over by now.
        seenFailures_ = health.failures;
        if (reportedFailing_) {
            lines.push_back({false, "sending to " + health.destination + " works again"});
            reportedFailing_ = false;
        }
    }
    return lines;
}

void HealthWake::set(Function function, void *argument) {
    std::lock_guard<std::mutex> lock(mutex_);
    function_ = function;
    argument_ = argument;
}

void HealthWake::run() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (function_) function_(argument_);
}

}  // namespace zelengine
