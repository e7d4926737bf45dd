// artnet-demo: the command-line host with the demo's commands (demo_commands.h):
// an Art-Net monitor on the engine's core, a chase and a summary.
#include "cli_main.h"
#include "demo_commands.h"
#include "monitor_view.h"

#include <cstdio>
#include <memory>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool stdoutIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) == 1;
#endif
}

}  // namespace

int main(int argc, char **argv) {
    bool plain = false;
    maxhost::cli::CliExtension demo;
    demo.usage_lines =
        "  --plain            the Art-Net monitor prints plain lines even on a terminal\n"
        "                     (it redraws a table in place there otherwise)\n";
    demo.option = [&plain](const std::string &arg) {
        if (arg != "--plain") return false;
        plain = true;
        return true;
    };
    demo.setup = [&plain](maxhost::cli::ScriptRunner &runner, maxhost::Host &host) {
        zeldemo::DemoOptions options;
        options.live = !plain && stdoutIsTerminal();
        options.unicodeBars = zelmonitor::environmentIsUtf8();
        return std::shared_ptr<void>(zeldemo::addDemoCommands(runner, host, options));
    };
    return maxhost::cli::run_cli(argc, argv, "artnet-demo", demo);
}
