#include "output_warnings.h"

#include <cstdio>

namespace zelartnet_controller {

std::vector<std::string> OutputWarnings::afterOutput(
    const zelartnet::Controller::SendReport &report, std::uint32_t firstPortAddress,
    double nowMs) {
    std::vector<std::string> lines;
    char text[200];

    if (report.unaddressable == 0) {
        limitWarned_ = false;
    } else if (!limitWarned_ || warnedFirst_ != firstPortAddress ||
               warnedUniverses_ != report.universes) {
        limitWarned_ = true;
        warnedFirst_ = firstPortAddress;
        warnedUniverses_ = report.universes;
        const std::size_t firstLeftOut = report.universes - report.unaddressable + 1;
        std::snprintf(text, sizeof text,
                      "universes %zu to %zu are not sent: Art-Net has no Port-Address above 32767",
                      firstLeftOut, report.universes);
        lines.emplace_back(text);
    }

    // Drops are counted here, per box, from what its own outputs lost: that is
    // the box whose output is not what the patch asked for. The counts run from
    // the last warning; with no drop for longer than the interval they start
    // afresh, so a new spell of drops reports on itself alone.
    const bool warnedRecently =
        everWarnedDrops_ && nowMs - lastDropWarningMs_ < dropWarningIntervalMs;
    if (dropped_ == 0 && !warnedRecently) sent_ = 0;
    dropped_ += report.dropped;
    sent_ += report.queued;
    if (dropped_ > 0 && !warnedRecently) {
        std::snprintf(text, sizeof text,
                      "%llu ArtDmx packets dropped and %llu sent since the last warning: the "
                      "network does not take the output as fast as it is made",
                      static_cast<unsigned long long>(dropped_),
                      static_cast<unsigned long long>(sent_));
        lines.emplace_back(text);
        everWarnedDrops_ = true;
        lastDropWarningMs_ = nowMs;
        dropped_ = 0;
        sent_ = 0;
    }
    return lines;
}

}  // namespace zelartnet_controller
