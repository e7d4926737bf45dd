// What the demo prints of the boxes' outlet sends. Boxes that run for seconds send
// the same kind of message dozens of times a second (a controller's bangs, an
// in box's frames, the cell lists of a preset file); the demo prints the first
// send of each kind, lists cut to their first values, and counts the others, so
// that the whole run fits on one screen and still says how much went on.
#pragma once

#include <maxhost/host.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zeldemo {

class OutletDigest {
public:
    // `shownPerKind` sends of each kind (outlet and selector) are printed; lists
    // longer than `listAtoms` show their first `listAtoms` values and their length.
    explicit OutletDigest(std::size_t shownPerKind = 1, std::size_t listAtoms = 16);

    // From any thread: the line to print for this send ("in.0: list 0 0 ... (512 values)"),
    // or "" when it is counted instead.
    std::string take(const std::string &outlet, const std::string &selector, const maxhost::Atoms &args);

    // "<outlet>: <n> more <selector>s like this" for every kind counted since the
    // last flush, in outlet order; the counts start again from 0.
    std::vector<std::string> flush();

private:
    struct Kind {
        std::uint64_t shown = 0;
        std::uint64_t unprinted = 0;
    };
    const std::size_t shownPerKind_;
    const std::size_t listAtoms_;
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Kind> kinds_;  // by outlet, then selector
};

}  // namespace zeldemo
