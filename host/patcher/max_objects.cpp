#include "max_objects.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

namespace maxhost {
namespace patcher {

namespace {

bool isNumber(const t_atom &a) {
    return a.a_type == A_LONG || a.a_type == A_FLOAT;
}

double asDouble(const t_atom &a) {
    if (a.a_type == A_LONG) return static_cast<double>(a.a_w.w_long);
    if (a.a_type == A_FLOAT) return a.a_w.w_float;
    return 0;
}

// The atoms after the class name in an object box's text.
Atoms arguments(const PatchBox &box) {
    const Atoms all = parse_atoms(box.text);
    return all.empty() ? all : Atoms(all.begin() + 1, all.end());
}

Message bang() {
    return {"bang", {}};
}

std::string joinLines(const std::vector<std::string> &lines) {
    std::string out;
    for (const std::string &l : lines) out += l + "\n";
    return out;
}

// Content in, content out: a message box, also clicked by the user.
class MessageBox : public Node {
public:
    MessageBox(Player &p, const PatchBox &b) : Node(p, b.id), content_(parse_atoms(b.text)) {}
    void receive(int inlet, const Message &m) override {
        if (inlet == 1) {
            content_ = m.atoms();  // the right inlet sets the content, as "set" does
            return;
        }
        if (m.selector == "set") {
            content_ = m.args;
            return;
        }
        // $1 to $9 take the incoming message's atoms.
        const Atoms in = m.selector == "bang" ? Atoms() : m.atoms();
        Atoms outAtoms = content_;
        for (t_atom &a : outAtoms) {
            if (a.a_type != A_SYM) continue;
            const std::string s = a.a_w.w_sym->s_name;
            if (s.size() == 2 && s[0] == '$' && s[1] >= '1' && s[1] <= '9') {
                const std::size_t n = static_cast<std::size_t>(s[1] - '1');
                a = n < in.size() ? in[n] : make_atom(t_atom_long{0});
            }
        }
        if (!outAtoms.empty()) out(0, Message::parse(outAtoms));
    }
    void click() override { receive(0, bang()); }
    std::string shown() const override { return atoms_text(content_); }

private:
    Atoms content_;
};

class Toggle : public Node {
public:
    Toggle(Player &p, const PatchBox &b) : Node(p, b.id) {}
    void receive(int, const Message &m) override {
        if (m.selector == "set" && !m.args.empty()) {
            on_ = asDouble(m.args[0]) != 0;
            return;
        }
        on_ = m.selector == "bang" ? !on_ : (!m.args.empty() && asDouble(m.args[0]) != 0);
        out(0, {"int", atoms(on_ ? 1 : 0)});
    }
    void click() override { receive(0, bang()); }
    std::string shown() const override { return on_ ? "1" : "0"; }

private:
    bool on_ = false;
};

class Button : public Node {
public:
    Button(Player &p, const PatchBox &b) : Node(p, b.id) {}
    void receive(int, const Message &) override {
        ++bangs_;
        out(0, bang());
    }
    void click() override { receive(0, bang()); }
    std::string shown() const override { return std::to_string(bangs_); }

private:
    std::uint64_t bangs_ = 0;
};

// number (integers) and flonum.
class Number : public Node {
public:
    Number(Player &p, const PatchBox &b)
        : Node(p, b.id), floats_(b.maxclass == "flonum"), value_(floats_ ? make_atom(0.0) : make_atom(0)) {}
    void receive(int, const Message &m) override {
        const bool set = m.selector == "set";
        if (m.selector != "bang") {
            if (m.args.empty() || !isNumber(m.args[0])) return;
            const double v = asDouble(m.args[0]);
            value_ = floats_ ? make_atom(v) : make_atom(static_cast<t_atom_long>(v));
        }
        if (!set) out(0, Message::parse({value_}));
    }
    std::string shown() const override { return atom_text(value_); }

private:
    bool floats_;
    t_atom value_;
};

class Umenu : public Node {
public:
    Umenu(Player &p, const PatchBox &b) : Node(p, b.id) {}
    void receive(int, const Message &m) override {
        if (m.selector == "append") {
            items_.push_back(m.args);
        } else if (m.selector == "clear") {
            items_.clear();
        } else if ((m.selector == "int" || m.selector == "set") && !m.args.empty()) {
            const auto n = static_cast<std::size_t>(asDouble(m.args[0]));
            if (n >= items_.size()) return;
            selected_ = n;
            if (m.selector == "set") return;
            out(1, Message::parse(items_[n]));  // right to left, as Max sends
            out(0, {"int", atoms(n)});
        }
    }
    std::string shown() const override {
        std::vector<std::string> lines;
        for (const Atoms &item : items_) lines.push_back(atoms_text(item));
        return joinLines(lines);
    }

private:
    std::vector<Atoms> items_;
    std::size_t selected_ = 0;
};

class Multislider : public Node {
public:
    Multislider(Player &p, const PatchBox &b) : Node(p, b.id) {}
    void receive(int, const Message &m) override {
        if (m.selector == "bang") {
            out(0, {"list", values_});
            return;
        }
        values_ = m.selector == "set" ? m.args : m.atoms();
        if (m.selector != "set") out(0, {"list", values_});
    }
    std::string shown() const override { return atoms_text(values_); }

private:
    Atoms values_;
};

// Objects that a patch shows but that pass nothing on by themselves here.
class Inert : public Node {
public:
    Inert(Player &p, const PatchBox &b) : Node(p, b.id) {}
    void receive(int, const Message &) override {}
};

class Loadbang : public Node {
public:
    Loadbang(Player &p, const PatchBox &b) : Node(p, b.id) {}
    void receive(int, const Message &) override { out(0, bang()); }
    void loadbang() override { out(0, bang()); }
};

// metro: a bang at once when switched on, then one every interval on the scheduler thread.
class Metro : public Node {
public:
    Metro(Player &p, const PatchBox &b) : Node(p, b.id) {
        const Atoms a = arguments(b);
        if (!a.empty() && isNumber(a[0])) interval_ = asDouble(a[0]);
        clock_ = clock_new(this, reinterpret_cast<method>(&Metro::tick));
    }
    ~Metro() override { freeobject(static_cast<t_object *>(clock_)); }
    void receive(int inlet, const Message &m) override {
        if (inlet == 1) {
            if (!m.args.empty() && isNumber(m.args[0])) interval_ = asDouble(m.args[0]);
            return;
        }
        const bool start = m.selector == "bang" || m.selector == "start" ||
                           ((m.selector == "int" || m.selector == "float") && asDouble(m.args[0]) != 0);
        if (!start) {
            clock_unset(clock_);
            return;
        }
        clock_fdelay(clock_, interval_);
        out(0, bang());
    }

private:
    static void *tick(Metro *self) {
        clock_fdelay(self->clock_, self->interval_);
        self->out(0, bang());
        return nullptr;
    }
    double interval_ = 5;
    void *clock_ = nullptr;
};

class Route : public Node {
public:
    Route(Player &p, const PatchBox &b) : Node(p, b.id) {
        for (const t_atom &a : arguments(b)) keys_.push_back(atom_text(a));
    }
    void receive(int, const Message &m) override {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] != m.selector) continue;
            out(static_cast<int>(i), m.args.empty() ? bang() : Message::parse(m.args));
            return;
        }
        out(static_cast<int>(keys_.size()), m);
    }

private:
    std::vector<std::string> keys_;
};

class Prepend : public Node {
public:
    Prepend(Player &p, const PatchBox &b) : Node(p, b.id), front_(arguments(b)) {}
    void receive(int, const Message &m) override {
        Atoms all = front_;
        const Atoms rest = m.atoms();
        all.insert(all.end(), rest.begin(), rest.end());
        out(0, Message::parse(all));
    }

private:
    Atoms front_;
};

class Print : public Node {
public:
    Print(Player &p, const PatchBox &b) : Node(p, b.id) {
        const Atoms a = arguments(b);
        name_ = a.empty() ? "print" : atom_text(a[0]);
    }
    void receive(int, const Message &m) override {
        lines_.push_back(name_ + ": " + m.text());
        player_.post(lines_.back());
    }
    std::string shown() const override { return joinLines(lines_); }

private:
    std::string name_;
    std::vector<std::string> lines_;
};

// coll <file>: the file's lines as entries 1, 2, ...; an index, "next" or a bang puts
// one out as "<index> <line>", the way the package's objects take a coll's lines.
class Coll : public Node {
public:
    Coll(Player &p, const PatchBox &b, std::string *error) : Node(p, b.id) {
        const Atoms a = arguments(b);
        if (a.empty()) return;
        const std::string file = p.folder() + "/" + atom_text(a[0]);
        std::ifstream in(file);
        if (!in) {
            *error = "coll: cannot read " + file;
            return;
        }
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) lines_.push_back(line);
        }
    }
    void receive(int, const Message &m) override {
        if (lines_.empty()) return;
        if ((m.selector == "int" || m.selector == "float") && !m.args.empty()) {
            const auto n = static_cast<std::size_t>(asDouble(m.args[0]));
            if (n >= 1 && n <= lines_.size()) emit(n);
        } else if (m.selector == "next" || m.selector == "bang") {
            next_ = next_ % lines_.size() + 1;
            emit(next_);
        } else if (m.selector == "dump") {
            for (std::size_t n = 1; n <= lines_.size(); ++n) emit(n);
            out(3, bang());
        }
    }

private:
    void emit(std::size_t n) { out(0, {"list", atoms(n, lines_[n - 1])}); }
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

class Pack : public Node {
public:
    Pack(Player &p, const PatchBox &b) : Node(p, b.id), values_(arguments(b)) {
        if (values_.empty()) values_ = atoms(0, 0);
    }
    void receive(int inlet, const Message &m) override {
        const Atoms in = m.selector == "bang" ? Atoms() : m.atoms();
        for (std::size_t i = 0; i < in.size() && inlet + i < values_.size(); ++i) values_[inlet + i] = in[i];
        if (inlet == 0) out(0, {"list", values_});
    }

private:
    Atoms values_;
};

class Unpack : public Node {
public:
    Unpack(Player &p, const PatchBox &b)
        : Node(p, b.id), outlets_(std::max<std::size_t>(2, arguments(b).size())) {}
    void receive(int, const Message &m) override {
        const Atoms in = m.atoms();
        for (std::size_t i = std::min(in.size(), outlets_); i-- > 0;)
            out(static_cast<int>(i), Message::parse({in[i]}));
    }

private:
    std::size_t outlets_;
};

// zl reg, zl rot, zl slice.
class Zl : public Node {
public:
    Zl(Player &p, const PatchBox &b, std::string *error) : Node(p, b.id) {
        const Atoms a = arguments(b);
        mode_ = a.empty() ? "" : atom_text(a[0]);
        if (mode_ != "reg" && mode_ != "rot" && mode_ != "slice") *error = "zl " + mode_ + " is not modelled";
        if (a.size() > 1 && isNumber(a[1])) n_ = static_cast<long>(asDouble(a[1]));
    }
    void receive(int inlet, const Message &m) override {
        if (inlet == 1) {
            if (mode_ == "reg")
                stored_ = m.atoms();
            else if (!m.args.empty())
                n_ = static_cast<long>(asDouble(m.args[0]));
            return;
        }
        if (mode_ == "reg") {
            if (m.selector != "bang") stored_ = m.atoms();
            if (!stored_.empty()) out(0, Message::parse(stored_));
            return;
        }
        Atoms in = m.atoms();
        if (in.empty()) return;
        if (mode_ == "rot") {
            const long size = static_cast<long>(in.size());
            const long k = ((n_ % size) + size) % size;  // positive turns to the right
            std::rotate(in.begin(), in.begin() + (size - k), in.end());
            out(0, Message::parse(in));
            return;
        }
        const std::size_t cut = std::min(in.size(), static_cast<std::size_t>(std::max(0L, n_)));
        if (cut < in.size()) out(1, Message::parse(Atoms(in.begin() + static_cast<long>(cut), in.end())));
        if (cut > 0) out(0, Message::parse(Atoms(in.begin(), in.begin() + static_cast<long>(cut))));
    }

private:
    std::string mode_;
    long n_ = 0;
    Atoms stored_;
};

// trigger (t): right to left, each outlet as its argument says: b a bang, i an int,
// f a float, l the list, s or a the message as it came.
class Trigger : public Node {
public:
    Trigger(Player &p, const PatchBox &b) : Node(p, b.id) {
        for (const t_atom &a : arguments(b)) kinds_.push_back(atom_text(a));
    }
    void receive(int, const Message &m) override {
        const double first = m.args.empty() ? 0 : asDouble(m.args[0]);
        for (std::size_t i = kinds_.size(); i-- > 0;) {
            const std::string &k = kinds_[i];
            if (k == "b")
                out(static_cast<int>(i), bang());
            else if (k == "i")
                out(static_cast<int>(i), {"int", atoms(static_cast<t_atom_long>(first))});
            else if (k == "f")
                out(static_cast<int>(i), {"float", atoms(first)});
            else
                out(static_cast<int>(i), m);
        }
    }

private:
    std::vector<std::string> kinds_;
};

// + - *: the right inlet holds the operand, the left one computes and sends.
class Arithmetic : public Node {
public:
    Arithmetic(Player &p, const PatchBox &b, std::function<double(double, double)> op)
        : Node(p, b.id), op_(std::move(op)) {
        const Atoms a = arguments(b);
        if (!a.empty() && isNumber(a[0])) {
            operand_ = asDouble(a[0]);
            floats_ = a[0].a_type == A_FLOAT;
        }
    }
    void receive(int inlet, const Message &m) override {
        if (m.args.empty() || !isNumber(m.args[0])) {
            if (m.selector == "bang" && inlet == 0) send();
            return;
        }
        if (inlet == 1) {
            operand_ = asDouble(m.args[0]);
            return;
        }
        left_ = asDouble(m.args[0]);
        send();
    }

private:
    void send() {
        const double v =
            op_(floats_ ? left_ : static_cast<double>(static_cast<t_atom_long>(left_)), operand_);
        out(0, floats_ ? Message{"float", atoms(v)} : Message{"int", atoms(static_cast<t_atom_long>(v))});
    }
    std::function<double(double, double)> op_;
    double operand_ = 0, left_ = 0;
    bool floats_ = false;
};

using Maker = std::function<std::unique_ptr<Node>(Player &, const PatchBox &, std::string *)>;

template <typename T>
Maker plain() {
    return [](Player &p, const PatchBox &b, std::string *) { return std::make_unique<T>(p, b); };
}

template <typename T>
Maker checked() {
    return [](Player &p, const PatchBox &b, std::string *e) { return std::make_unique<T>(p, b, e); };
}

Maker arithmetic(std::function<double(double, double)> op) {
    return
        [op](Player &p, const PatchBox &b, std::string *) { return std::make_unique<Arithmetic>(p, b, op); };
}

const std::map<std::string, Maker> &makers() {
    static const std::map<std::string, Maker> table = {
        {"message", plain<MessageBox>()},
        {"toggle", plain<Toggle>()},
        {"button", plain<Button>()},
        {"number", plain<Number>()},
        {"flonum", plain<Number>()},
        {"umenu", plain<Umenu>()},
        {"multislider", plain<Multislider>()},
        {"attrui", plain<Inert>()},
        {"comment", plain<Inert>()},
        {"panel", plain<Inert>()},
        {"loadbang", plain<Loadbang>()},
        {"metro", plain<Metro>()},
        {"route", plain<Route>()},
        {"prepend", plain<Prepend>()},
        {"print", plain<Print>()},
        {"coll", checked<Coll>()},
        {"pack", plain<Pack>()},
        {"unpack", plain<Unpack>()},
        {"zl", checked<Zl>()},
        {"t", plain<Trigger>()},
        {"trigger", plain<Trigger>()},
        {"+", arithmetic([](double a, double b) { return a + b; })},
        {"-", arithmetic([](double a, double b) { return a - b; })},
        {"*", arithmetic([](double a, double b) { return a * b; })},
    };
    return table;
}

}  // namespace

const std::vector<std::string> &maxObjectClasses() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto &[name, maker] : makers()) out.push_back(name);
        return out;
    }();
    return names;
}

std::unique_ptr<Node> makeMaxObject(Player &player, const PatchBox &box, std::string *error) {
    const auto it = makers().find(box.className());
    if (it == makers().end()) {
        *error = box.className() + ": neither a class of the host nor one of Max's objects modelled here";
        return nullptr;
    }
    std::string why;
    std::unique_ptr<Node> node = it->second(player, box, &why);
    if (!why.empty()) {
        *error = why;
        return nullptr;
    }
    return node;
}

}  // namespace patcher
}  // namespace maxhost
