// The script interpreter of the command-line host.
//
// A script is a text of commands, one per line; blank lines and lines starting
// with "#" are skipped. Names are box names given by "box".
//
//   box <name> <box text>          create a box, e.g. box m qz.set-matrix @kernel 1 0 0
//   send <name> <message>          send message-box text: "bang", "1 2 3", "list 1 foo", "mode 4"
//   coll <name> <file>             send every line of <file> as "list <n> <line>", n from 1,
//                                  the way a coll object outputs its entries
//   connect <name> <outlet> <name> connect an outlet to the leftmost inlet of another box
//   attr <name> <attribute> <values...>   set an attribute
//   get <name> <attribute>         print an attribute's value
//   free <name>                    free a box
//   advance <ms> | wait <ms>       let scheduler time pass (virtual: at once; real: sleeping)
//   await <name> <selector> <ms>   let time pass until the box sends <selector>; an error
//                                  when it has not within <ms>
//   realtime on|off                switch to wall-clock time or back to virtual time
//   load <class>                   load <externals dir>/<class><suffix> (boxes load their class
//                                  themselves when it is not loaded yet)
//   patch <name> <file>            open a Max patcher file with the patch player
//                                  (maxhost/patcher.h); its boxes are named <name>/<varname or id>
//   click <name> <box> | loadbang <name>   click a message box, toggle or button of the patch,
//                                  or fire its loadbangs
//   show <name> <box>              print what a display of the patch shows
//   print <text>                   print the text
//   reset                          free every box and rewind time
//
// The demo program (demo/artnet-demo) adds monitor, chase and summary through
// add_command (demo/demo_commands.h); the interpreter knows nothing of them.
//
// Output, one line each: "<box>.<outlet>: <message>" for every outlet send,
// "console: <line>" for console lines, "error: <line>" for console error lines,
// "<box>.<attribute> = <values>" for get, and "script:<line>: <problem>" for
// script errors.
#pragma once

#include <maxhost/host.h>
#include <maxhost/patcher.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace maxhost {
namespace cli {

class ScriptRunner {
public:
    struct Options {
        std::vector<std::string> externals_dirs;
        bool timestamps = false;  // prefix every output line with the scheduler time
    };

    // A command gets the text after its name; it returns an error text, "" when fine.
    using Command = std::function<std::string(const std::string &rest)>;

    ScriptRunner(Host &host, Options options, std::ostream &out);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner &) = delete;
    ScriptRunner &operator=(const ScriptRunner &) = delete;

    // Adds or replaces a command (the demo adds its own).
    void add_command(const std::string &name, Command command);

    // Runs a whole script; relative file names in it are taken from base_dir.
    // Returns the number of errors.
    int run(std::istream &in, const std::string &source, const std::string &base_dir);
    // Runs one line; returns its error text, "" when fine.
    std::string run_line(const std::string &line);

    // Prints one output line (thread-safe; clocks print from the scheduler thread).
    void emit(const std::string &line);
    // Writes text as it is, under the same lock, without a timestamp, and without
    // counting it as lines (a live view that redraws itself in place).
    void write_raw(const std::string &text);
    // How many lines emit() has printed so far.
    std::uint64_t lines_emitted() const;

    // Called with every outlet send or console line before it is printed, on the
    // sending thread; they stay across the "reset" command.
    using OutletTap = std::function<void(const OutletEvent &)>;
    using ConsoleTap = std::function<void(const ConsoleLine &)>;
    void add_outlet_tap(OutletTap tap);
    void add_console_tap(ConsoleTap tap);
    // Decides which outlet sends are printed (all when empty); taps see them all.
    void set_outlet_filter(std::function<bool(const OutletEvent &)> filter);

    Box *box(const std::string &name) const;

private:
    void attach();  // routes outlet sends and console lines to the output
    void closePatches();
    std::string ensure_class(const std::string &class_name);
    std::string resolve(const std::string &path) const;

    Host &host_;
    Options options_;
    std::ostream &out_;
    std::mutex out_mu_;
    std::map<std::string, Command> commands_;
    std::string base_dir_;
    std::atomic<std::uint64_t> lines_emitted_{0};
    // Set before the script runs; read on the sending threads.
    std::vector<OutletTap> outlet_taps_;
    std::vector<ConsoleTap> console_taps_;
    std::function<bool(const OutletEvent &)> outlet_filter_;
    // Patches opened with "patch", by name, on the main thread; they go before the
    // boxes of a reset. Their routes take the outlet sends, from any thread.
    std::map<std::string, std::unique_ptr<patcher::Player>> patches_;
    std::mutex routes_mu_;
    std::vector<std::function<void(const OutletEvent &)>> routes_;
};

}  // namespace cli
}  // namespace maxhost
