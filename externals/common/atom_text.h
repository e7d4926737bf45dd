// The text of an attribute's atom as the patch gave it. A number is written out
// rather than read as a symbol (atom_getsym gives an empty name for it), so a
// number where an address belongs is refused, and named as it was sent, rather
// than taken for an empty setting.
#pragma once

#include "max_api.h"

#include <cstdio>
#include <string>

namespace zelexternals {

// Whether a setter got an atom at all: a set with no values changes nothing.
inline bool hasValue(long argc, const t_atom* argv) {
    return argc > 0 && argv;
}

inline std::string atomText(const t_atom* atom) {
    if (atom_gettype(atom) == A_LONG) return std::to_string(atom_getlong(atom));
    if (atom_gettype(atom) == A_FLOAT) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(atom_getfloat(atom)));
        return text;
    }
    t_symbol* s = atom_getsym(atom);
    return s && s->s_name ? s->s_name : "";
}

}  // namespace zelexternals
