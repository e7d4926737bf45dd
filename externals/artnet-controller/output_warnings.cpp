#include "output_warnings.h"

namespace zelartnet_controller {

std::vector<std::string> OutputWarnings::afterOutput(
    const zelartnet::Controller::SendReport &report, std::uint32_t firstPortAddress,
    double nowMs) {
    std::vector<std::string> lines;

    if (report.unaddressable == 0) {
        limitWarned_ = false;
    } else if (!limitWarned_ || warnedFirst_ != firstPortAddress ||
               warnedUniverses_ != report.universes) {
        limitWarned_ = true;
        warnedFirst_ = firstPortAddress;
        warnedUniverses_ = report.universes;
        const std::size_t firstLeftOut = report.universes - report.unaddressable + 1;
        lines.push_back("universes " + std::to_string(firstLeftOut) + " to " +
                        std::to_string(report.universes) +
                        " are not sent: Art-Net has no Port-Address above 32767");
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
        lines.push_back(std::to_string(dropped_) + " ArtDmx packets dropped and " +
                        std::to_string(sent_) +
                        " sent since the last warning: the network does not take the output as "
                        "fast as it is made");
        everWarnedDrops_ = true;
        lastDropWarningMs_ = nowMs;
        dropped_ = 0;
        sent_ = 0;
    }
    return lines;
}

}  // namespace zelartnet_controller
