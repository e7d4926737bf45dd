// What a box says on the console about outputs that did not fully go out:
// universes beyond the last Port-Address, frames the engine's send queue skipped
// because a newer output of the same universe replaced them while the network
// was behind, datagrams it had no memory for, and sends the system refused.
//
// Pure bookkeeping over the Controller's report of each output; the caller
// posts the texts. Runs under the box's lock.
#pragma once

#include "artnet/engine/controller.h"
#include "engine/send_health.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zelartnet_controller {

class OutputWarnings {
public:
    // At most one drop warning per this many milliseconds.
    static constexpr double dropWarningIntervalMs = 1000.0;

    // Takes the report of one output made at `nowMs` (host time) from the first
    // Port-Address `firstPortAddress`, and returns the lines to post, if any.
    std::vector<std::string> afterOutput(const zelartnet::Controller::SendReport &report,
                                         std::uint32_t firstPortAddress, double nowMs);

    // At most one refusal line per this many milliseconds.
    static constexpr double sendErrorIntervalMs = zelengine::SendHealthLines::intervalMs;

    using HealthLine = zelengine::SendHealthLines::Line;
    // Takes the health of the box's destination, read at `nowMs` after the
    // engine said it changed, and returns the lines to post: the error "cannot
    // send to <address>: <the system's words>" while datagrams are refused, and
    // "sending to <address> works again" once one goes out after that. The
    // same lines as every box that sends (send_health.h).
    std::vector<HealthLine> afterSendHealth(const zelartnet::Controller::SendHealth &health, double nowMs) {
        return health_.after(health, nowMs);
    }

private:
    zelengine::SendHealthLines health_;

    // The setting last warned about: start address and universe count. Warned
    // once while it lasts; an output that fits forgets it.
    bool limitWarned_ = false;
    std::uint32_t warnedFirst_ = 0;
    std::size_t warnedUniverses_ = 0;

    // Since the last drop warning.
    std::uint64_t dropped_ = 0;
    std::uint64_t superseded_ = 0;
    std::uint64_t sent_ = 0;
    bool everWarnedDrops_ = false;
    double lastDropWarningMs_ = 0;
};

}  // namespace zelartnet_controller
