// maxhost: loads Max externals and plays a script of boxes and messages,
// printing every outlet send and every console line. See script.h for the
// script commands.
#include "monitor/demo_commands.h"
#include "script.h"

#include "tools/artnet-monitor/monitor_view.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#ifdef _WIN32
#  include <io.h>
#  include <stdio.h>
#else
#  include <unistd.h>
#endif

namespace {

bool stdout_is_terminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(STDOUT_FILENO) == 1;
#endif
}

void usage(std::ostream &os) {
  os << "usage: maxhost [--externals <dir>]... [--realtime] [--timestamps] [--plain] [<script> | -]\n"
        "  Reads the script from the file, or from standard input when it is \"-\" or absent.\n"
        "  --externals <dir>  where externals are found by class name (repeatable)\n"
        "  --realtime         clocks fire at wall-clock time (default: virtual time,\n"
        "                     moved only by the script's advance/wait commands)\n"
        "  --timestamps       prefix every output line with the scheduler time in ms\n"
        "  --plain            the Art-Net monitor prints plain lines even on a terminal\n"
        "                     (it redraws a table in place there otherwise)\n";
}

}  // namespace

int main(int argc, char **argv) {
  maxhost::cli::ScriptRunner::Options options;
  bool realtime = false;
  bool plain = false;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--externals" && i + 1 < argc) {
      options.externals_dirs.push_back(argv[++i]);
    } else if (a == "--realtime") {
      realtime = true;
    } else if (a == "--timestamps") {
      options.timestamps = true;
    } else if (a == "--plain") {
      plain = true;
    } else if (a == "-h" || a == "--help") {
      usage(std::cout);
      return 0;
    } else if (script.empty() && (a == "-" || a.rfind("--", 0) != 0)) {
      script = a;
    } else {
      usage(std::cerr);
      return 2;
    }
  }

  maxhost::Host &host = maxhost::Host::instance();
  if (realtime) host.set_time_mode(maxhost::TimeMode::real_time);
  int errors = 0;
  {
    maxhost::cli::ScriptRunner runner(host, options, std::cout);
    maxhost::cli::DemoOptions demo_options;
    demo_options.live = !plain && stdout_is_terminal();
    demo_options.unicodeBars = zelmonitor::environmentIsUtf8();
    if (demo_options.live) {
      // The table redraws in place; the outputs' bangs, dozens a second, would
      // scroll it away. The monitor and the summary count them all the same.
      runner.set_outlet_filter([](const maxhost::OutletEvent &e) {
        return !(e.selector == "bang" && e.object &&
                 std::string(object_classname(e.object)->s_name) == "zel.artnet.controller");
      });
    }
    const auto demo = maxhost::cli::add_demo_commands(runner, host, demo_options);
    if (script.empty() || script == "-") {
      errors = runner.run(std::cin, "stdin", std::filesystem::current_path().string());
    } else {
      std::ifstream in(script);
      if (!in) {
        std::cerr << "maxhost: cannot read " << script << "\n";
        return 2;
      }
      const std::filesystem::path dir = std::filesystem::absolute(script).parent_path();
      errors = runner.run(in, script, dir.string());
    }
    host.reset();  // the boxes' free routines run before the process ends
  }
  maxhost::Host::quit();
  return errors == 0 ? 0 : 1;
}
