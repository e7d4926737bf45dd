#include "output_warnings.h"

#include "artnet/wire/port_address.h"

namespace zelartnet_controller {

std::vector<std::string> OutputWarnings::afterOutput(const zelartnet::Controller::SendReport &report,
                                                     std::uint32_t firstPortAddress, double nowMs) {
    std::vector<std::string> lines;

    if (report.unaddressable == 0) {
        limitWarned_ = false;
    } else if (!limitWarned_ || warnedFirst_ != firstPortAddress || warnedUniverses_ != report.universes) {
        limitWarned_ = true;
        warnedFirst_ = firstPortAddress;
        warnedUniverses_ = report.universes;
        const std::size_t firstLeftOut = report.universes - report.unaddressable + 1;
        lines.push_back("universes " + std::to_string(firstLeftOut) + " to " +
                        std::to_string(report.universes) +
                        " are not sent: Art-Net has no Port-Address above " +
                        std::to_string(zelartnet::PortAddress::last));
    }

    // Losses are counted here, per box, from what its own outputs lost: that is
    // the box whose output is not what the patch asked for. The counts run from
    // the last warning; with no loss for longer than the interval they start
    // afresh, so a new spell reports on itself alone. A datagram that replaced
    // an earlier one stands for the one that went out in its place.
    const bool warnedRecently = everWarnedDrops_ && nowMs - lastDropWarningMs_ < dropWarningIntervalMs;
    if (dropped_ == 0 && superseded_ == 0 && !warnedRecently) sent_ = 0;
    dropped_ += report.dropped;
    superseded_ += report.superseded;
    sent_ += report.queued - report.superseded;
    if ((dropped_ > 0 || superseded_ > 0) && !warnedRecently) {
        if (superseded_ > 0) {
            lines.push_back("sent " + std::to_string(sent_) + ", skipped " + std::to_string(superseded_) +
                            " superseded frames in the last second: the network does not take "
                            "the output as fast as it is made");
        }
        if (dropped_ > 0) {
            lines.push_back(std::to_string(dropped_) +
                            (dropped_ == 1 ? " ArtDmx packet" : " ArtDmx packets") + " dropped and " +
                            std::to_string(sent_) +
                            " sent since the last warning: the engine has no memory left for "
                            "its send queue");
        }
        everWarnedDrops_ = true;
        lastDropWarningMs_ = nowMs;
        dropped_ = 0;
        superseded_ = 0;
        sent_ = 0;
    }
    return lines;
}

}  // namespace zelartnet_controller
