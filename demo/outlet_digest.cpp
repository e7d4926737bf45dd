#include "outlet_digest.h"

namespace zeldemo {

OutletDigest::OutletDigest(std::size_t shownPerKind, std::size_t listAtoms)
    : shownPerKind_(shownPerKind), listAtoms_(listAtoms) {}

std::string OutletDigest::take(const std::string &outlet, const std::string &selector,
                               const maxhost::Atoms &args) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Kind &kind = kinds_[{outlet, selector}];
        if (kind.shown >= shownPerKind_) {
            ++kind.unprinted;
            return "";
        }
        ++kind.shown;
    }
    std::string line = outlet + ": " + selector;
    const std::size_t shown = args.size() > listAtoms_ ? listAtoms_ : args.size();
    for (std::size_t i = 0; i < shown; ++i) line += " " + maxhost::atom_text(args[i]);
    if (shown < args.size()) line += " ... (" + std::to_string(args.size()) + " values)";
    return line;
}

std::vector<std::string> OutletDigest::flush() {
    std::vector<std::string> lines;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto &[key, kind] : kinds_) {
        if (kind.unprinted == 0) continue;
        lines.push_back(key.first + ": " + std::to_string(kind.unprinted) + " more " + key.second +
                        (kind.unprinted == 1 ? "" : "s") + " like this");
        kind.unprinted = 0;
    }
    return lines;
}

}  // namespace zeldemo
