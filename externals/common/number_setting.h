// The one rule for a value given to a numeric attribute of an Art-Net box: the
// first atom must be an integer or a finite float. A symbol, NaN or an infinity
// (or an empty atom) is no value: the setter keeps what it has, rather than take
// the 0 or 1 that such input converts to, and the box says so on the console,
// naming the attribute and the value: universe: "foo" is not a number.
//
// The setters call these with the attribute object the host hands them, which
// answers "getname" with the attribute's name; so one setter can serve several
// attributes and still name the right one.
#pragma once

#include "atom_text.h"
#include "max_api.h"

#include <cmath>
#include <string>

namespace zelexternals {

namespace detail {

// The refused value as the console shows it, always quoted: "foo", "nan",
// "inf", "-inf", "" for an empty atom.
inline std::string refusedText(const t_atom *atom) {
    if (atom_gettype(atom) == A_FLOAT) {
        const double f = atom_getfloat(atom);
        if (std::isnan(f)) return "\"nan\"";
        if (std::isinf(f)) return f > 0 ? "\"inf\"" : "\"-inf\"";
    }
    return "\"" + atomText(atom) + "\"";
}

inline void reportNotANumber(t_object *box, const char *name, const t_atom *atom) {
    const std::string value = refusedText(atom);
    if (name) {
        object_error(box, "%s: %s is not a number", name, value.c_str());
    } else {
        object_error(box, "%s is not a number", value.c_str());
    }
}

inline const char *attributeName(void *attr) {
    auto *name = attr ? static_cast<t_symbol *>(object_method(attr, gensym("getname"))) : nullptr;
    return name && name->s_name ? name->s_name : nullptr;
}

}  // namespace detail

// One atom as a finite number. False, with the console line naming `name`
// (the attribute or the message it came with), when it is none.
inline bool numberArgument(t_object *box, const char *name, const t_atom *atom, double *value) {
    const long type = atom_gettype(atom);
    if (type == A_LONG) {
        *value = static_cast<double>(atom_getlong(atom));
        return true;
    }
    if (type == A_FLOAT && std::isfinite(static_cast<double>(atom_getfloat(atom)))) {
        *value = atom_getfloat(atom);
        return true;
    }
    detail::reportNotANumber(box, name, atom);
    return false;
}

// The first atom as a finite number. False, with the console line, when it is
// none; false without a word when there is no atom at all (a set with no
// values changes nothing).
inline bool numberSetting(t_object *box, void *attr, long argc, const t_atom *argv, double *value) {
    if (argc <= 0 || !argv) return false;
    return numberArgument(box, detail::attributeName(attr), argv, value);
}

// An integer reading of the first atom (a float truncates, as Max converts it);
// false as for numberSetting.
inline bool integerSetting(t_object *box, void *attr, long argc, const t_atom *argv, t_atom_long *value) {
    double ignored = 0;
    if (!numberSetting(box, attr, argc, argv, &ignored)) return false;
    *value = atom_getlong(argv);
    return true;
}

// An integer reading as for integerSetting, brought into low .. high: a value
// outside takes the nearer bound, as the inspector's clip filter would.
inline bool clampedSetting(t_object *box, void *attr, long argc, const t_atom *argv, t_atom_long low,
                           t_atom_long high, t_atom_long *value) {
    if (!integerSetting(box, attr, argc, argv, value)) return false;
    *value = *value < low ? low : (*value > high ? high : *value);
    return true;
}

// An on/off attribute: on is an integer reading of exactly 1; 2 and -1 are off
// like 0. False as for numberSetting.
inline bool onOffSetting(t_object *box, void *attr, long argc, const t_atom *argv, bool *on) {
    t_atom_long value = 0;
    if (!integerSetting(box, attr, argc, argv, &value)) return false;
    *on = value == 1;
    return true;
}

}  // namespace zelexternals
