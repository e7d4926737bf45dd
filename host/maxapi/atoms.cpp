// Atom helpers of the C++ host interface: construction, message-box parsing and text.
#include "internal.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace maxhost {

t_atom make_atom(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

t_atom make_atom(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

t_atom make_atom(t_symbol *s) {
    t_atom a;
    atom_setsym(&a, s);
    return a;
}

t_atom make_atom(const char *symbol_name) {
    return make_atom(gensym(symbol_name));
}

// The payload is zeroed along with the type, so the semicolon and comma atoms built on this one
// hold a defined value too.
t_atom make_empty_atom() {
    t_atom a;
    a.a_type = A_NOTHING;
    a.a_w.w_long = 0;
    return a;
}

t_atom make_semi_atom() {
    t_atom a = make_empty_atom();
    a.a_type = A_SEMI;
    return a;
}

t_atom make_comma_atom() {
    t_atom a = make_empty_atom();
    a.a_type = A_COMMA;
    return a;
}

namespace {

// Accepts an optional sign followed by decimal digits. A lone "-" fails the length test because
// nothing follows the sign. The word must not be empty; word_atom checks that first.
bool is_integer_text(const std::string &t) {
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i >= t.size()) return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

// Screens the characters first, then lets strtod judge their order. "1e3" and ".5" pass, "e" fails
// for want of a digit, and "1-2" fails the end test because strtod stops after the 1. The result
// is written on success only.
bool is_float_text(const std::string &t, double *out) {
    bool digit = false;
    for (char ch : t) {
        if (ch >= '0' && ch <= '9') digit = true;
        // strtod also reads "inf", "nan" and hexadecimal, which a message box keeps as symbols.
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E'))
            return false;
    }
    if (!digit) return false;
    char *end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) return false;
    *out = v;
    return true;
}

t_atom word_atom(const std::string &word, bool quoted) {
    if (!quoted && !word.empty()) {
        if (is_integer_text(word)) {
            // strtoll reports overflow through errno but does not clear it on success, so an old
            // error would make a good integer look out of range.
            errno = 0;
            const long long v = std::strtoll(word.c_str(), nullptr, 10);
            // An integer that does not fit is not cut down but falls through to the float test:
            // twenty nines in a row become a float atom near 1e20.
            if (errno == 0 && v >= static_cast<long long>(INTPTR_MIN) &&
                v <= static_cast<long long>(INTPTR_MAX))
                return make_atom(static_cast<t_atom_long>(v));
        }
        double f = 0;
        if (is_float_text(word, &f)) return make_atom(f);
    }
    return make_atom(word.c_str());
}

}  // namespace

// Walks the text once, gathering characters until a blank, comma or semicolon flushes the word.
// The text set 5 "5" gives the symbol set, the integer 5 and the symbol 5.
Atoms parse_atoms(const std::string &text) {
    Atoms out;
    std::string word;
    bool in_word = false;
    bool quoted = false;  // the word had a quoted part: it stays a symbol
    bool in_quotes = false;
    auto flush = [&] {
        // in_word decides, not the length of the word: a pair of quotes with nothing between them
        // still yields a symbol, while a run of blanks yields nothing.
        if (in_word) out.push_back(word_atom(word, quoted));
        word.clear();
        in_word = false;
        quoted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // Tested before the quote state, so an escaped quote inside quotes is text and does not
        // close them. A backslash that ends the text is kept as an ordinary character.
        if (ch == '\\' && i + 1 < text.size()) {
            word += text[++i];
            in_word = true;
            quoted = true;
            continue;
        }
        if (in_quotes) {
            // A closing quote does not end the word: "a b"c is one symbol, a bc.
            if (ch == '"')
                in_quotes = false;
            else
                word += ch;
            continue;
        }
        if (ch == '"') {
            in_quotes = true;
            in_word = true;
            quoted = true;
            continue;
        }
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
            flush();
            continue;
        }
        if (ch == ';' || ch == ',') {
            flush();
            out.push_back(ch == ';' ? make_semi_atom() : make_comma_atom());
            continue;
        }
        word += ch;
        in_word = true;
    }
    // The end of the text closes the last word, even inside an unclosed quote.
    flush();
    return out;
}

namespace {

std::string float_text(double v) {
    // The largest double prints as 309 digits, a point and six decimals, which fits with its sign.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    // Zeros are stripped but the point stays, so 2.0 prints as "2." and parse_atoms reads it back
    // as a float, not an integer.
    if (s.find('.') != std::string::npos && std::isfinite(v)) {
        while (!s.empty() && s.back() == '0') s.pop_back();
    }
    return s;
}

}  // namespace

std::string atom_text(const t_atom &a) {
    switch (a.a_type) {
    case A_LONG:
        return std::to_string(static_cast<long long>(a.a_w.w_long));
    case A_FLOAT:
        return float_text(a.a_w.w_float);
    case A_SYM: {
        const std::string name = a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
        // parse_atoms would split such a name or lose it, so it is written in quotes, with a
        // backslash before inner quotes and backslashes.
        if (name.empty() || name.find_first_of(" \t;,\"") != std::string::npos) {
            std::string q = "\"";
            for (char ch : name) {
                if (ch == '"' || ch == '\\') q += '\\';
                q += ch;
            }
            return q + "\"";
        }
        return name;
    }
    case A_SEMI:
        return ";";
    case A_COMMA:
        return ",";
    case A_OBJ:
        return "<obj>";
    case A_NOTHING:
        return "<empty>";
    default:
        return "<type " + std::to_string(a.a_type) + ">";
    }
}

std::string atoms_text(const Atoms &list) {
    std::string out;
    for (const auto &a : list) {
        if (!out.empty()) out += ' ';
        out += atom_text(a);
    }
    return out;
}

// The types must match first, so the integer 1 and the float 1.0 differ. Symbols compare by
// pointer, which works because gensym gives one symbol per name. Types without a compared value,
// such as A_SEMI, match on type alone.
bool atom_equal(const t_atom &a, const t_atom &b) {
    if (a.a_type != b.a_type) return false;
    switch (a.a_type) {
    case A_LONG:
        return a.a_w.w_long == b.a_w.w_long;
    case A_FLOAT:
        return a.a_w.w_float == b.a_w.w_float;
    case A_SYM:
        return a.a_w.w_sym == b.a_w.w_sym;
    case A_OBJ:
        return a.a_w.w_obj == b.a_w.w_obj;
    default:
        return true;
    }
}

bool atoms_equal(const Atoms &a, const Atoms &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!atom_equal(a[i], b[i])) return false;
    return true;
}

std::string OutletEvent::text() const {
    if (args.empty()) return selector;
    return selector + " " + atoms_text(args);
}

std::string ConsoleLine::line() const {
    if (object_class.empty()) return text;
    return object_class + ": " + text;
}

namespace detail {

// Unlike atom_text, leaves symbols unquoted, for text shown to people such as attribute labels.
std::string plain_text(const t_atom &a) {
    if (a.a_type == A_SYM) return a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
    return atom_text(a);
}

std::string plain_text(const Atoms &list) {
    std::string out;
    for (const auto &a : list) {
        if (!out.empty()) out += ' ';
        out += plain_text(a);
    }
    return out;
}

std::string vformat(const char *fmt, va_list ap) {
    if (!fmt) return {};
    va_list copy;
    // The first vsnprintf uses up the copy, which leaves ap unread for the second pass below.
    va_copy(copy, ap);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    // n leaves out the terminator, so 255 characters still fit in small, while 256 need the second
    // pass with a buffer of 257.
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(&big[0], big.size(), fmt, ap);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

}  // namespace detail
}  // namespace maxhost
