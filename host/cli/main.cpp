// maxhost: loads Max externals and plays a script of boxes and messages,
// printing every outlet send and every console line. See script.h for the
// script commands.
#include "cli_main.h"

int main(int argc, char **argv) {
    return maxhost::cli::run_cli(argc, argv, "maxhost");
}
