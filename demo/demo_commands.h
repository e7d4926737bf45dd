// The demo's commands, added to the command-line host's script runner: an Art-Net
// monitor on the engine's core, a chase generator, cell lists into a controller, a
// lighting tool's poll and a closing summary.
//
//   monitor <first port-address> <universes>   watch the ArtDmx that comes back to the
//                                             engine's socket; a live table on a terminal,
//                                             nothing but the summary otherwise
//   chase <name> <ms> [<step ms>]              feed the box a moving chase for <ms>, one
//                                             list every <step ms> (default 40) from the
//                                             scheduler thread, as a timed source would
//   cells <from> <to>                          every cell list "column row 1" of the
//                                             qz.set-matrix box <from> sets channel
//                                             (row - 1) x 16 + column of controller <to> to 255
//   poll-from <address>                        an ArtPoll from a lighting tool at another
//                                             loopback address (lighting_tool_poll.h)
//   summary                                   stop the view, wait for the last datagrams
//                                             and frames, print what each box did; an
//                                             error when what the monitor received
//                                             differs from what the boxes sent, an in box
//                                             missed a universe or its last frame, or a
//                                             node browser listed nothing
//
// The monitor registers with the process's one ArtNetCore, the engine the boxes use
// (the engine is a shared library in this build, so the host and the externals it
// loads share it). Outlet sends are printed through an OutletDigest: the first of
// each kind, the others counted; "print" first says how many went unprinted.
#pragma once

#include "script.h"

#include <memory>

namespace zeldemo {

struct DemoOptions {
    bool live = false;         // redraw in place (a terminal); otherwise plain lines
    bool unicodeBars = false;  // block characters in the live bars
};

class DemoCommands;

// Adds the demo commands to the runner; the result must outlive the script's run.
std::unique_ptr<DemoCommands> addDemoCommands(maxhost::cli::ScriptRunner &runner, maxhost::Host &host,
                                              DemoOptions options);

class DemoCommands {
public:
    ~DemoCommands();
    struct Impl;
    explicit DemoCommands(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zeldemo
