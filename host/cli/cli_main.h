// The command-line host's main(): options, the script, the host's shutdown. A
// program that adds script commands of its own (the demo) passes an extension.
#pragma once

#include "script.h"

#include <functional>
#include <memory>
#include <string>

namespace maxhost {
namespace cli {

struct CliExtension {
    std::string usage_lines;  // appended to the usage text, one option a line
    // Offered every argument the host does not know; true when it took it.
    std::function<bool(const std::string &arg)> option;
    // Called once the runner exists, before the script runs; what it returns is
    // kept until the script has run and the boxes are freed.
    std::function<std::shared_ptr<void>(ScriptRunner &runner, Host &host)> setup;
};

int run_cli(int argc, char **argv, const char *program, const CliExtension &extension = {});

}  // namespace cli
}  // namespace maxhost
