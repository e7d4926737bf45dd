// min_api.h - the Min-API kit, as far as the externals of this package use it.
//
// A C++ object class declares its inlets, outlets, attributes and messages as
// members; MIN_EXTERNAL(T) then defines the entry point ext_main, which registers
// T as a Max class whose name is the source file's name without directory and
// extension. The spelling (namespace c74::min, object<T>, inlet<>, outlet<>,
// attribute<T> with its setter, message<threadsafe>, atom, atoms, MIN_FUNCTION, MIN_DESCRIPTION,
// ...) is the kit's own, so the same object source builds against the real kit.
//
// Header-only; everything it does goes through <max_api.h>.
#pragma once

#include <max_api.h>

#include <cassert>
#include <cstdio>
#include <mutex>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace c74 {
namespace min {

// As in Min: `undefined`, the default, behaves as `no` unless the object says
// that it is assumed thread-safe.
enum class threadsafe { undefined, no, yes };
// Which threads an outlet may send on, and what it does with a send elsewhere:
// assert (drops it; a debug build stops), fifo (each send deferred to the main
// thread in order), first / last (one deferred send: the first or the latest).
enum class thread_check { main, scheduler, any, none };
enum class thread_action { assert, fifo, first, last };

// ---------------------------------------------------------------------------
// atom

// A Max atom with conversions. A new atom is empty (A_NOTHING).
class atom : public t_atom {
public:
    atom() {
        a_type = A_NOTHING;
        a_w.w_long = 0;
    }
    atom(const t_atom &other) : t_atom(other) {}
    atom(int v) { atom_setlong(this, v); }
    atom(long v) { atom_setlong(this, static_cast<t_atom_long>(v)); }
    atom(long long v) { atom_setlong(this, static_cast<t_atom_long>(v)); }
    atom(double v) { atom_setfloat(this, v); }
    atom(float v) { atom_setfloat(this, static_cast<double>(v)); }
    atom(t_symbol *s) { atom_setsym(this, s); }
    atom(const char *s) { atom_setsym(this, gensym(s)); }
    atom(const std::string &s) { atom_setsym(this, gensym(s.c_str())); }

    atom &operator=(const t_atom &other) {
        static_cast<t_atom &>(*this) = other;
        return *this;
    }
    atom &operator=(int v) { return *this = atom(v); }
    atom &operator=(long v) { return *this = atom(v); }
    atom &operator=(long long v) { return *this = atom(v); }
    atom &operator=(double v) { return *this = atom(v); }
    atom &operator=(float v) { return *this = atom(v); }
    atom &operator=(t_symbol *s) { return *this = atom(s); }
    atom &operator=(const char *s) { return *this = atom(s); }
    atom &operator=(const std::string &s) { return *this = atom(s); }

    long type() const { return a_type; }

    operator int() const { return static_cast<int>(atom_getlong(this)); }
    operator long() const { return static_cast<long>(atom_getlong(this)); }
    operator long long() const { return static_cast<long long>(atom_getlong(this)); }
    operator double() const { return static_cast<double>(atom_getfloat(this)); }
    operator float() const { return static_cast<float>(atom_getfloat(this)); }
    operator t_symbol *() const { return atom_getsym(this); }

    // As text: an integer its decimal digits, a float six decimals, a symbol its
    // name, an object its class name (or "NULL"), ";" and ",", anything else "?".
    operator std::string() const {
        char buf[512];
        switch (a_type) {
        case A_LONG:
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(a_w.w_long));
            return buf;
        case A_FLOAT:
            std::snprintf(buf, sizeof buf, "%f", static_cast<double>(a_w.w_float));
            return buf;
        case A_SYM:
            return a_w.w_sym ? a_w.w_sym->s_name : "";
        case A_OBJ:
            return a_w.w_obj ? object_classname(a_w.w_obj)->s_name : "NULL";
        case A_SEMI:
            return ";";
        case A_COMMA:
            return ",";
        default:
            return "?";
        }
    }
};

using atoms = std::vector<atom>;
using numbers = std::vector<double>;

inline std::string to_string(const atom &a) {
    return static_cast<std::string>(a);
}

// The list function of a message: the atoms after the selector and the inlet
// number in, an atom list out.
using function = std::function<atoms(const atoms &, const int)>;

#define MIN_FUNCTION \
    [this]([[maybe_unused]] const c74::min::atoms &args, [[maybe_unused]] const int inlet) -> c74::min::atoms

// An attribute's own setter, given to its constructor: it gets the values set
// (inlet -1) and returns those the attribute takes, its current ones to refuse.
using setter = function;

// Class metadata for the object's reference page.
#define MIN_DESCRIPTION static constexpr const char *class_description
#define MIN_TAGS static constexpr const char *class_tags
#define MIN_AUTHOR static constexpr const char *class_author
#define MIN_RELATED static constexpr const char *class_related

// Text describing a member; converts from a string literal.
class description {
public:
    description(const char *text = "") : text_(text ? text : "") {}
    description(std::string text) : text_(std::move(text)) {}
    const std::string &text() const { return text_; }

private:
    std::string text_;
};

class object_base;
class inlet_base;
class outlet_base;
class attribute_base;
class message_base;

namespace detail {

// The Max instance that an object's constructor belongs to; null while the kit
// builds the prototype that describes the class at registration.
inline t_object *&constructing() {
    static thread_local t_object *current = nullptr;
    return current;
}

inline atoms to_atoms(long ac, const t_atom *av) {
    atoms out;
    out.reserve(ac > 0 ? static_cast<std::size_t>(ac) : 0);
    for (long i = 0; i < ac; ++i) out.emplace_back(av[i]);
    return out;
}

template <typename F>
inline method as_method(F fn) {
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(fn));
}

}  // namespace detail

// ---------------------------------------------------------------------------
// object

class object_base {
public:
    object_base() : maxobj_(detail::constructing()) {}
    virtual ~object_base() = default;
    object_base(const object_base &) = delete;
    object_base &operator=(const object_base &) = delete;

    // Whether the host may call every message of the object from any thread.
    virtual bool is_assumed_threadsafe() const = 0;

    t_object *maxobj() const { return maxobj_; }
    bool dummy() const { return maxobj_ == nullptr; }

    const std::vector<inlet_base *> &inlets() const { return inlets_; }
    const std::vector<outlet_base *> &outlets() const { return outlets_; }
    const std::vector<attribute_base *> &attributes() const { return attributes_; }
    const std::vector<message_base *> &messages() const { return messages_; }

    attribute_base *find_attribute(const char *name) const;
    message_base *find_message(const char *name) const;

    void add(inlet_base *i) { inlets_.push_back(i); }
    void add(outlet_base *o) { outlets_.push_back(o); }
    void add(attribute_base *a) { attributes_.push_back(a); }
    void add(message_base *m) { messages_.push_back(m); }

private:
    t_object *maxobj_;
    std::vector<inlet_base *> inlets_;
    std::vector<outlet_base *> outlets_;
    std::vector<attribute_base *> attributes_;
    std::vector<message_base *> messages_;
};

// ts: whether every message and attribute of the class may run on any thread.
template <class T, threadsafe ts = threadsafe::no>
class object : public object_base {
public:
    object() = default;
    bool is_assumed_threadsafe() const override { return ts == threadsafe::yes; }
};

// ---------------------------------------------------------------------------
// inlets and outlets

class inlet_base {
public:
    inlet_base(object_base *owner, std::string description_text, std::string type)
        : description_(std::move(description_text)), type_(std::move(type)) {
        owner->add(this);
    }
    const std::string &description() const { return description_; }
    const std::string &type() const { return type_; }

private:
    std::string description_;
    std::string type_;
};

template <int placeholder = 0>
class inlet : public inlet_base {
public:
    inlet(object_base *owner, std::string description_text, std::string type = "")
        : inlet_base(owner, std::move(description_text), std::move(type)) {}
};

class outlet_base {
public:
    outlet_base(object_base *owner, std::string description_text, std::string type)
        : owner_(owner), description_(std::move(description_text)), type_(std::move(type)) {
        owner->add(this);
    }
    const std::string &description() const { return description_; }
    const std::string &type() const { return type_; }
    void attach(t_outlet *o) { outlet_ = o; }

    // An empty list sends nothing; a list whose first atom is a number leaves as a
    // list, any other as a message named by its first atom. On a thread that the
    // outlet's check refuses, its action decides (outlet<check, action>).
    void send(const atoms &as) {
        if (as.empty() || !outlet_) return;
        if (thread_allowed()) {
            send_now(outlet_, as);
            return;
        }
        send_elsewhere(as);
    }

    template <typename... ARGS>
    void send(const atom &first, const ARGS &...rest) {
        send(atoms{first, atom(rest)...});
    }

    void operator()(const atoms &as) { send(as); }

protected:
    virtual bool thread_allowed() const = 0;
    virtual void send_elsewhere(const atoms &as) = 0;

    struct deferred {
        t_outlet *outlet;
        atoms values;
    };

    void defer_send(const atoms &as) {
        auto *pending = new deferred{outlet_, as};
        defer_low(pending, detail::as_method(&outlet_base::send_deferred), nullptr, 0, nullptr);
    }

private:
    static void send_now(t_outlet *o, const atoms &as) {
        // atoms hold t_atom bases laid out one after the other: atom adds no data.
        static_assert(sizeof(atom) == sizeof(t_atom), "atom must have the layout of t_atom");
        auto *av = const_cast<t_atom *>(static_cast<const t_atom *>(as.data()));
        const short ac = static_cast<short>(as.size() > 32767 ? 32767 : as.size());
        if (as[0].a_type == A_LONG || as[0].a_type == A_FLOAT) {
            outlet_list(o, nullptr, ac, av);
        } else {
            t_symbol *sel = as[0].a_type == A_SYM ? as[0].a_w.w_sym : gensym(std::string(as[0]).c_str());
            outlet_anything(o, sel, static_cast<short>(ac - 1), av + 1);
        }
    }

    static void send_deferred(deferred *d, t_symbol *, short, t_atom *) {
        send_now(d->outlet, d->values);
        delete d;
    }

    object_base *owner_;
    std::string description_;
    std::string type_;
    t_outlet *outlet_ = nullptr;
};

// Min's defaults: no check in release builds, the main or scheduler thread
// (else stop) in debug builds.
#ifdef NDEBUG
template <thread_check check = thread_check::none, thread_action action = thread_action::assert>
#else
template <thread_check check = thread_check::any, thread_action action = thread_action::assert>
#endif
class outlet : public outlet_base {
public:
    outlet(object_base *owner, std::string description_text, std::string type = "")
        : outlet_base(owner, std::move(description_text), std::move(type)) {}

protected:
    // Decided at compile time, so that an outlet binds only the host calls its
    // check and action need.
    bool thread_allowed() const override {
        if constexpr (check == thread_check::main) return systhread_ismainthread() != 0;
        if constexpr (check == thread_check::scheduler) return systhread_istimerthread() != 0;
        if constexpr (check == thread_check::any)
            return systhread_ismainthread() || systhread_istimerthread();
        return true;
    }

    void send_elsewhere(const atoms &as) override {
        if constexpr (action == thread_action::assert) {
            (void)as;
            assert(false && "outlet sent on a thread its check refuses");
        } else if constexpr (action == thread_action::fifo) {
            defer_send(as);
        } else {
            queue_one(as);
        }
    }

private:
    // first / last: at most one deferred send, carrying the first or the latest values.
    void queue_one(const atoms &as) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queued_) {
            if (action == thread_action::last) pending_ = as;
            return;
        }
        queued_ = true;
        pending_ = as;
        defer_low(this, detail::as_method(&outlet::send_queued), nullptr, 0, nullptr);
    }

    static void send_queued(outlet *self, t_symbol *, short, t_atom *) {
        atoms values;
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->queued_ = false;
            values.swap(self->pending_);
        }
        self->send(values);
    }

    std::mutex mutex_;
    bool queued_ = false;
    atoms pending_;
};

// ---------------------------------------------------------------------------
// attributes

namespace detail {

template <typename T>
struct attribute_traits;

template <>
struct attribute_traits<numbers> {
    static const char *type() { return "float64"; }
    static long size() { return 65535; }
    static atoms to_atoms(const numbers &v) { return atoms(v.begin(), v.end()); }
    static numbers from_atoms(const atoms &as) {
        numbers v;
        v.reserve(as.size());
        for (const auto &a : as) v.push_back(static_cast<double>(a));
        return v;
    }
};

template <>
struct attribute_traits<double> {
    static const char *type() { return "float64"; }
    static long size() { return 1; }
    static atoms to_atoms(double v) { return atoms{atom(v)}; }
    static double from_atoms(const atoms &as) { return static_cast<double>(as[0]); }
};

template <>
struct attribute_traits<int> {
    static const char *type() { return "long"; }
    static long size() { return 1; }
    static atoms to_atoms(int v) { return atoms{atom(v)}; }
    static int from_atoms(const atoms &as) { return static_cast<int>(as[0]); }
};

template <>
struct attribute_traits<bool> {
    static const char *type() { return "long"; }
    static long size() { return 1; }
    static atoms to_atoms(bool v) { return atoms{atom(v ? 1 : 0)}; }
    static bool from_atoms(const atoms &as) { return static_cast<long>(as[0]) != 0; }
};

template <>
struct attribute_traits<std::string> {
    static const char *type() { return "symbol"; }
    static long size() { return 1; }
    static atoms to_atoms(const std::string &v) { return atoms{atom(v)}; }
    static std::string from_atoms(const atoms &as) { return static_cast<std::string>(as[0]); }
};

}  // namespace detail

class attribute_base {
public:
    attribute_base(object_base *owner, std::string name) : name_(std::move(name)) { owner->add(this); }
    virtual ~attribute_base() = default;
    const std::string &name() const { return name_; }
    const std::string &description_text() const { return description_; }
    virtual const char *type() const = 0;
    virtual long size() const = 0;
    virtual void set(const atoms &as) = 0;
    virtual atoms get_atoms() const = 0;

protected:
    std::string description_;

private:
    std::string name_;
};

template <typename T, threadsafe ts = threadsafe::undefined>
class attribute : public attribute_base {
public:
    template <typename... ARGS>
    attribute(object_base *owner, std::string name, T default_value, ARGS... args)
        : attribute_base(owner, std::move(name)), value_(std::move(default_value)) {
        (take(args), ...);
    }

    attribute &operator=(const T &v) {
        value_ = v;
        return *this;
    }
    const T &get() const { return value_; }
    operator const T &() const { return value_; }

    const char *type() const override { return detail::attribute_traits<T>::type(); }
    long size() const override { return detail::attribute_traits<T>::size(); }
    // Takes at most size() values, as a Max array attribute does; the rest are
    // dropped. A setter decides what of them is taken.
    void set(const atoms &as) override {
        if (as.empty()) return;
        const auto limit = static_cast<std::size_t>(size());
        const atoms given =
            as.size() <= limit ? as : atoms(as.begin(), as.begin() + static_cast<std::ptrdiff_t>(limit));
        value_ = detail::attribute_traits<T>::from_atoms(setter_ ? setter_(given, -1) : given);
    }
    atoms get_atoms() const override { return detail::attribute_traits<T>::to_atoms(value_); }

private:
    void take(const description &d) { description_ = d.text(); }
    void take(const setter &s) { setter_ = s; }
    template <typename U>
    void take(const U &) {}

    T value_;
    setter setter_;
};

// ---------------------------------------------------------------------------
// messages

class message_base {
public:
    message_base(object_base *owner, std::string name, std::string description_text, function fn, bool safe)
        : name_(std::move(name)),
          description_(std::move(description_text)),
          fn_(std::move(fn)),
          threadsafe_(safe) {
        owner->add(this);
    }
    const std::string &name() const { return name_; }
    const std::string &description_text() const { return description_; }
    bool is_threadsafe() const { return threadsafe_; }
    atoms operator()(const atoms &args = {}, const int inlet = 0) { return fn_ ? fn_(args, inlet) : atoms{}; }

    // A delivery from the host: at once, or, for a message that is not
    // thread-safe arriving off the main thread, through defer(self, later, ...).
    virtual void deliver(t_object *self, bool assumed_threadsafe, method later, t_symbol *s, long argc,
                         t_atom *argv) = 0;

private:
    std::string name_;
    std::string description_;
    function fn_;
    bool threadsafe_;
};

template <threadsafe ts = threadsafe::undefined>
class message : public message_base {
public:
    message(object_base *owner, std::string name, const description &d, function fn)
        : message_base(owner, std::move(name), d.text(), std::move(fn), ts == threadsafe::yes) {}
    message(object_base *owner, std::string name, function fn)
        : message_base(owner, std::move(name), "", std::move(fn), ts == threadsafe::yes) {}

    void deliver(t_object *self, bool assumed_threadsafe, method later, t_symbol *s, long argc,
                 t_atom *argv) override;
};

inline attribute_base *object_base::find_attribute(const char *name) const {
    for (auto *a : attributes_)
        if (a->name() == name) return a;
    return nullptr;
}

inline message_base *object_base::find_message(const char *name) const {
    for (auto *m : messages_)
        if (m->name() == name) return m;
    return nullptr;
}

// ---------------------------------------------------------------------------
// registration

namespace detail {

// The Max instance record of a kit object.
template <class T>
struct wrapper {
    t_object header;
    T *instance;
};

template <class T>
struct class_holder {
    static t_class *&cls() {
        static t_class *c = nullptr;
        return c;
    }
};

// Class metadata, read when present.
template <class T, class = void>
struct meta_description {
    static const char *get() { return ""; }
};
template <class T>
struct meta_description<T, std::void_t<decltype(T::class_description)>> {
    static const char *get() { return T::class_description; }
};
template <class T, class = void>
struct meta_tags {
    static const char *get() { return ""; }
};
template <class T>
struct meta_tags<T, std::void_t<decltype(T::class_tags)>> {
    static const char *get() { return T::class_tags; }
};
template <class T, class = void>
struct meta_author {
    static const char *get() { return ""; }
};
template <class T>
struct meta_author<T, std::void_t<decltype(T::class_author)>> {
    static const char *get() { return T::class_author; }
};
template <class T, class = void>
struct meta_related {
    static const char *get() { return ""; }
};
template <class T>
struct meta_related<T, std::void_t<decltype(T::class_related)>> {
    static const char *get() { return T::class_related; }
};

// Splits at commas and trims blanks; empty entries are dropped.
inline std::vector<std::string> split_list(const std::string &text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        const std::size_t b = item.find_first_not_of(" \t");
        const std::size_t e = item.find_last_not_of(" \t");
        if (b != std::string::npos) out.push_back(item.substr(b, e - b + 1));
        start = end + 1;
    }
    return out;
}

// "path/to/qz.set-matrix.cpp" -> "qz.set-matrix".
inline std::string class_name_from_path(const char *path) {
    std::string p = path ? path : "";
    const std::size_t slash = p.find_last_of("/\\");
    if (slash != std::string::npos) p = p.substr(slash + 1);
    const std::size_t dot = p.find_last_of('.');
    if (dot != std::string::npos && dot > 0) p = p.substr(0, dot);
    return p;
}

template <class T>
struct documentation {
    std::string description;
    std::vector<std::string> tags;
    std::vector<std::string> authors;
    std::vector<std::string> related;
};

template <class T>
documentation<T> &doc() {
    static documentation<T> d;
    return d;
}

template <class T>
void *wrapper_new(t_symbol *, long argc, t_atom *argv) {
    auto *self = static_cast<wrapper<T> *>(object_alloc(class_holder<T>::cls()));
    if (!self) return nullptr;
    t_object *previous = constructing();
    constructing() = &self->header;
    try {
        self->instance = new T;
    } catch (...) {
        constructing() = previous;
        self->instance = nullptr;
        object_free(self);
        return nullptr;
    }
    constructing() = previous;
    // Max makes outlets right to left: the first declared must be made last.
    const auto &outs = self->instance->outlets();
    for (auto it = outs.rbegin(); it != outs.rend(); ++it) {
        const std::string &type = (*it)->type();
        (*it)->attach(static_cast<t_outlet *>(outlet_new(self, type.empty() ? nullptr : type.c_str())));
    }
    attr_args_process(self, static_cast<short>(argc), argv);
    return self;
}

template <class T>
void wrapper_free(wrapper<T> *self) {
    delete self->instance;
    self->instance = nullptr;
}

template <class T>
void wrapper_call(wrapper<T> *self, t_symbol *s, long argc, t_atom *argv) {
    if (!self->instance) return;
    message_base *m = self->instance->find_message(s->s_name);
    if (m) (*m)(to_atoms(argc, argv), 0);
}

template <class T>
void wrapper_deferred(wrapper<T> *self, t_symbol *s, short argc, t_atom *argv) {
    wrapper_call<T>(self, s, argc, argv);
}

template <class T>
void wrapper_gimme(wrapper<T> *self, t_symbol *s, long argc, t_atom *argv) {
    if (!self->instance) return;
    message_base *m = self->instance->find_message(s->s_name);
    if (!m) return;
    m->deliver(&self->header, self->instance->is_assumed_threadsafe(), as_method(&wrapper_deferred<T>), s,
               argc, argv);
}

template <class T>
void wrapper_bang(wrapper<T> *self) {
    wrapper_gimme<T>(self, gensym("bang"), 0, nullptr);
}

template <class T>
void wrapper_int(wrapper<T> *self, t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    wrapper_gimme<T>(self, gensym("int"), 1, &a);
}

template <class T>
void wrapper_float(wrapper<T> *self, double v) {
    t_atom a;
    atom_setfloat(&a, v);
    wrapper_gimme<T>(self, gensym("float"), 1, &a);
}

template <class T>
void wrapper_assist(wrapper<T> *self, void *, long m, long a, char *s) {
    if (!self->instance || !s) return;
    const std::string *text = nullptr;
    if (m == ASSIST_INLET && a >= 0 && static_cast<std::size_t>(a) < self->instance->inlets().size())
        text = &self->instance->inlets()[static_cast<std::size_t>(a)]->description();
    if (m == ASSIST_OUTLET && a >= 0 && static_cast<std::size_t>(a) < self->instance->outlets().size())
        text = &self->instance->outlets()[static_cast<std::size_t>(a)]->description();
    if (text) std::snprintf(s, 512, "%s", text->c_str());
}

template <class T>
t_max_err wrapper_attr_set(wrapper<T> *self, t_object *attr, long argc, t_atom *argv) {
    if (!self->instance) return MAX_ERR_GENERIC;
    auto *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    attribute_base *a = name ? self->instance->find_attribute(name->s_name) : nullptr;
    if (!a) return MAX_ERR_GENERIC;
    a->set(to_atoms(argc, argv));
    return MAX_ERR_NONE;
}

template <class T>
t_max_err wrapper_attr_get(wrapper<T> *self, t_object *attr, long *argc, t_atom **argv) {
    if (!self->instance) return MAX_ERR_GENERIC;
    auto *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    attribute_base *a = name ? self->instance->find_attribute(name->s_name) : nullptr;
    if (!a) return MAX_ERR_GENERIC;
    const atoms values = a->get_atoms();
    const long n = static_cast<long>(values.size());
    // A caller's array that holds every value is used; otherwise the getter
    // gives a new one, which the caller frees with sysmem_freeptr.
    if (!*argv || *argc < n) {
        *argv = reinterpret_cast<t_atom *>(
            sysmem_newptr(sizeof(t_atom) * static_cast<t_ptr_size>(n > 0 ? n : 1)));
        if (!*argv) return MAX_ERR_OUT_OF_MEM;
    }
    for (long i = 0; i < n; ++i) (*argv)[i] = values[static_cast<std::size_t>(i)];
    *argc = n;
    return MAX_ERR_NONE;
}

}  // namespace detail

// Only a message that may have to wait binds the host's defer.
template <threadsafe ts>
void message<ts>::deliver(t_object *self, bool assumed_threadsafe, method later, t_symbol *s, long argc,
                          t_atom *argv) {
    if constexpr (ts == threadsafe::yes) {
        (void)self, (void)assumed_threadsafe, (void)later, (void)s;
        (*this)(detail::to_atoms(argc, argv), 0);
    } else {
        if (assumed_threadsafe || systhread_ismainthread()) {
            (*this)(detail::to_atoms(argc, argv), 0);
            return;
        }
        // Messages that are not thread-safe run on the main thread.
        defer(self, later, s, static_cast<short>(argc), argv);
    }
}

// Registers T as a Max class named after its source file (cpp_path without
// directory and extension).
template <class T>
void wrap_as_max_external(const char *cpp_name, const char *cpp_path, void *resources) {
    (void)cpp_name;
    (void)resources;
    using namespace detail;
    if (class_holder<T>::cls()) return;
    const std::string name = class_name_from_path(cpp_path);

    auto &d = doc<T>();
    d.description = meta_description<T>::get();
    d.tags = split_list(meta_tags<T>::get());
    d.authors = split_list(meta_author<T>::get());
    d.related = split_list(meta_related<T>::get());

    // A prototype, made without a Max instance, lists the members.
    t_object *previous = constructing();
    constructing() = nullptr;
    T prototype;
    constructing() = previous;

    t_class *c = class_new(name.c_str(), as_method(&wrapper_new<T>), as_method(&wrapper_free<T>),
                           static_cast<long>(sizeof(wrapper<T>)), nullptr, A_GIMME, 0);
    for (message_base *m : prototype.messages()) {
        const std::string &sel = m->name();
        if (sel == "bang")
            class_addmethod(c, as_method(&wrapper_bang<T>), "bang", 0);
        else if (sel == "int")
            class_addmethod(c, as_method(&wrapper_int<T>), "int", A_LONG, 0);
        else if (sel == "float")
            class_addmethod(c, as_method(&wrapper_float<T>), "float", A_FLOAT, 0);
        else
            class_addmethod(c, as_method(&wrapper_gimme<T>), sel.c_str(), A_GIMME, 0);
    }
    class_addmethod(c, as_method(&wrapper_assist<T>), "assist", A_CANT, 0);
    for (attribute_base *a : prototype.attributes()) {
        t_object *attr =
            attr_offset_array_new(a->name().c_str(), gensym(a->type()), a->size(), 0,
                                  as_method(&wrapper_attr_get<T>), as_method(&wrapper_attr_set<T>), 0, 0);
        class_addattr(c, attr);
        // The inspector's metadata as Min gives it: the name as label, the
        // prototype's value as default, order 0. The description is the reference
        // page's (doc<T>), not the host's.
        class_attr_addattr_format(c, a->name().c_str(), "label", gensym("symbol"), 0, "s",
                                  gensym(a->name().c_str()));
        atoms defaults = a->get_atoms();
        std::vector<t_atom> plain(defaults.begin(), defaults.end());
        class_attr_addattr_atoms(c, a->name().c_str(), "default", gensym(a->type()), 0,
                                 static_cast<long>(plain.size()), plain.data());
        t_atom order;
        atom_setlong(&order, 0);
        class_attr_addattr_atoms(c, a->name().c_str(), "order", gensym("long"), 0, 1, &order);
    }
    class_register(CLASS_BOX, c);
    class_holder<T>::cls() = c;
}

}  // namespace min

// The Max API as the kit's objects name it: the real kit declares it inside
// c74::max; here it is the global one of <max_api.h>.
namespace max {
using ::A_FLOAT;
using ::A_LONG;
using ::A_SYM;
using ::object_error;
using ::t_atom;
using ::t_object;
}  // namespace max
}  // namespace c74

// Defines the external's entry point for the object class T.
#define MIN_EXTERNAL(T)                                     \
    extern "C" C74_EXPORT void ext_main(void *r) {          \
        c74::min::wrap_as_max_external<T>(#T, __FILE__, r); \
    }
