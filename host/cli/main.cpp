// maxhost: loads Max externals and plays a script of boxes and messages,
// printing every outlet send and every console line. See script.h for the
// script commands.
#include "script.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void usage(std::ostream &os) {
  os << "usage: maxhost [--externals <dir>]... [--realtime] [--timestamps] [<script> | -]\n"
        "  Reads the script from the file, or from standard input when it is \"-\" or absent.\n"
        "  --externals <dir>  where externals are found by class name (repeatable)\n"
        "  --realtime         clocks fire at wall-clock time (default: virtual time,\n"
        "                     moved only by the script's advance/wait commands)\n"
        "  --timestamps       prefix every output line with the scheduler time in ms\n";
}

}  // namespace

int main(int argc, char **argv) {
  maxhost::cli::ScriptRunner::Options options;
  bool realtime = false;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--externals" && i + 1 < argc) {
      options.externals_dirs.push_back(argv[++i]);
    } else if (a == "--realtime") {
      realtime = true;
    } else if (a == "--timestamps") {
      options.timestamps = true;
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
  return errors == 0 ? 0 : 1;
}
