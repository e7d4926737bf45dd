#include "cli_main.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace maxhost {
namespace cli {

namespace {

void usage(std::ostream &os, const char *program, const CliExtension &extension) {
    os << "usage: " << program
       << " [--externals <dir>]... [--realtime] [--timestamps] [<script> | -]\n"
          "  Reads the script from the file, or from standard input when it is \"-\" or absent.\n"
          "  --externals <dir>  where externals are found by class name (repeatable)\n"
          "  --realtime         clocks fire at wall-clock time (default: virtual time,\n"
          "                     moved only by the script's advance/wait commands)\n"
          "  --timestamps       prefix every output line with the scheduler time in ms\n"
       << extension.usage_lines;
}

}  // namespace

int run_cli(int argc, char **argv, const char *program, const CliExtension &extension) {
    ScriptRunner::Options options;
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
            usage(std::cout, program, extension);
            return 0;
        } else if (extension.option && extension.option(a)) {
        } else if (script.empty() && (a == "-" || a.rfind("--", 0) != 0)) {
            script = a;
        } else {
            usage(std::cerr, program, extension);
            return 2;
        }
    }

    Host &host = Host::instance();
    if (realtime) host.set_time_mode(TimeMode::real_time);
    int errors = 0;
    {
        ScriptRunner runner(host, options, std::cout);
        const std::shared_ptr<void> extended = extension.setup ? extension.setup(runner, host) : nullptr;
        if (script.empty() || script == "-") {
            errors = runner.run(std::cin, "stdin", std::filesystem::current_path().string());
        } else {
            std::ifstream in(script);
            if (!in) {
                std::cerr << program << ": cannot read " << script << "\n";
                return 2;
            }
            const std::filesystem::path dir = std::filesystem::absolute(script).parent_path();
            errors = runner.run(in, script, dir.string());
        }
        host.reset();  // the boxes' free routines run before the process ends
    }
    Host::quit();
    return errors == 0 ? 0 : 1;
}

}  // namespace cli
}  // namespace maxhost
