// The one rule for a value given to a box: a symbol, NaN or an infinity (or
// an empty atom) is no value, and neither is a number outside what a message
// takes. The box keeps what it has, rather than take the 0 or 1 that such input
// converts to, and says so on the console in one line naming the attribute or
// message and the value: universe: "foo" is not a number, run: 2 is out of
// range (0 or 1).
//
// An attribute has a range of its own (the inspector's clip filter) and brings
// a number outside it in, silently, as patches have always relied on; a
// message has none, so its argument outside the range is refused. A channel
// value that is NaN, which a patch's arithmetic makes, leaves that channel as
// it was; infinities and large values saturate, as every channel value does.
//
// The attribute setters call these with the attribute object the host hands
// them, which answers "getname" with the attribute's name; so one setter can
// serve several attributes and still name the right one.
#pragma once

#include "atom_text.h"
#include "max_api.h"
#include "refused_value.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

namespace zelexternals {

namespace detail {

// The refused value as the console shows it, always quoted: "foo", "nan",
// "inf", "-inf", "" for an empty atom.
inline std::string refusedText(const t_atom *atom) {
    if (atom_gettype(atom) == A_FLOAT) {
        const double f = atom_getfloat(atom);
        if (!std::isfinite(f)) return quotedNonFinite(f);
    }
    return quoted(atomText(atom));
}

inline void reportNotANumber(t_object *box, const char *name, const t_atom *atom) {
    object_error(box, "%s", notANumberLine(name, refusedText(atom)).c_str());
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

// A number as a refusal names it: an integer by its digits, a whole float
// likewise while it has at most 15 of them (1e7 as 10000000), any other float
// as %g (3.5, 1e+300).
inline std::string numberText(const t_atom *atom) {
    if (atom_gettype(atom) == A_FLOAT) {
        const double f = atom_getfloat(atom);
        if (f == std::floor(f) && std::fabs(f) < 1e15) {
            char text[32];
            std::snprintf(text, sizeof text, "%.0f", f);
            return text;
        }
    }
    return atomText(atom);
}

// One atom as a whole number, as a message's count or field takes it. The
// value stays a double, so that a whole float of any size passes whole and the
// range is the caller's to judge, in its own words. False, with the console
// line, when it is no number (as for numberArgument) or has a fraction:
// time: 3.5 is not a whole number.
inline bool wholeNumberArgument(t_object *box, const char *name, const t_atom *atom, double *value) {
    if (!numberArgument(box, name, atom, value)) return false;
    if (*value != std::floor(*value)) {
        object_error(box, "%s: %s is not a whole number", name, atomText(atom).c_str());
        return false;
    }
    return true;
}

// One atom as a whole number from low to high, for a message argument. Beside
// wholeNumberArgument's refusals, a number outside is refused, not brought in:
// run: 2 is out of range (0 or 1); count: -3 is out of range (1 to 64).
inline bool rangedArgument(t_object *box, const char *name, const t_atom *atom, t_atom_long low,
                           t_atom_long high, t_atom_long *value) {
    double number = 0;
    if (!wholeNumberArgument(box, name, atom, &number)) return false;
    // An integer is judged as itself: 2^63 - 1 has no exact double.
    const bool inRange = atom_gettype(atom) == A_LONG
                             ? atom_getlong(atom) >= low && atom_getlong(atom) <= high
                             : number >= static_cast<double>(low) && number <= static_cast<double>(high);
    if (!inRange) {
        const std::string range =
            std::to_string(low) + (high == low + 1 ? " or " : " to ") + std::to_string(high);
        object_error(box, "%s: %s is out of range (%s)", name, numberText(atom).c_str(), range.c_str());
        return false;
    }
    *value = atom_gettype(atom) == A_LONG ? atom_getlong(atom) : static_cast<t_atom_long>(number);
    return true;
}

// The channel values of one message that were NaN. A patch's arithmetic makes
// NaN (0. / 0.) where nobody typed it, and no channel byte stands for it: each
// such channel keeps what it holds while the message's other values are taken.
class NanChannels {
public:
    // A channel, numbered from 1, that was given NaN.
    void skip(std::size_t channel) {
        if (count_++ == 0) first_ = channel;
    }
    std::size_t count() const { return count_; }
    // list: "nan" is not a number, channel 3 left as it was
    // list: "nan" is not a number, channel 3 and 2 more left as they were
    std::string line(const char *message) const {
        std::string text = notANumberLine(message, quoted("nan")) + ", channel " + std::to_string(first_);
        if (count_ > 1) return text + " and " + std::to_string(count_ - 1) + " more left as they were";
        return text + " left as it was";
    }

private:
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// One line a second at most, per box: arithmetic that makes NaN tends to make
// it with every frame, and a line for each would bury the console.
class OncePerSecond {
public:
    // Whether a line may go out at `nowMs` (host time); if so, it counts as said.
    bool due(double nowMs) {
        if (said_ && nowMs - lastMs_ < 1000.0) return false;
        said_ = true;
        lastMs_ = nowMs;
        return true;
    }

private:
    bool said_ = false;
    double lastMs_ = 0;
};

}  // namespace zelexternals
