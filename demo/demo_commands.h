// The demo's commands, added to the command-line host's script runner: an Art-Net monitor on the engine's
// core, a chase generator and a closing summary.
//
//   monitor <first port-address> <universes>   watch the ArtDmx that comes back to the
//                                             engine's socket; a live table on a terminal,
//                                             plain "monitor ..." lines otherwise
//   chase <name> <ms> [<step ms>]              feed the box a moving chase for <ms>, one
//                                             list every <step ms> (default 40) from the
//                                             scheduler thread, as a timed source would
//   summary                                   stop the view, wait for the last datagrams
//                                             and print the summary; an error when what
//                                             the monitor received differs from what the
//                                             boxes sent
//
// The monitor registers with the process's one ArtNetCore, the engine the controller
// boxes use (the engine is a shared library in this build, so the host and the
// externals it loads share it). It counts, per box, every output (outlet bang) and
// the universes it carried, read from the box's num_channels at the bang. The
// controller's bangs are not printed one by one: a line "<box>.<outlet>: <n> bangs"
// before the summary counts them.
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
