// Instances, typed calls of registered functions, message delivery with Max's
// conversion rules, and outlets.
#include "internal.h"

#include <cstdlib>

using maxhost::Atoms;
using maxhost::HostAccess;
using maxhost::detail::InstanceState;

namespace {

// One argument of a typed call, in the register class it travels in: integers,
// symbols and objects as pointer-sized integers, floats as double.
struct Slot {
    // Tells invoke which of the two values to pass: f when true, i when false. The other one stays
    // 0 and is not read.
    bool is_float;
    t_ptr_int i;
    double f;
};

// Bounds the recursion in invoke. Each further argument may be an integer or a double and so
// doubles the signatures compiled: seven give 128 at full depth for each kind of leading argument.
constexpr std::size_t kMaxTypedArgs = 7;

using plain_fn = void (*)();

// Turns a list known only at run time into a compile-time signature. Each step appends one slot to
// the pack as a double or a pointer-sized integer, until n is 0 and fn is cast to a function of
// just those types. For an object x with slots 3 (integer) and 0.5 (float), the call made is fn(x,
// t_ptr_int 3, double 0.5).
template <std::size_t Depth, typename... A>
void *invoke(method fn, const Slot *s, std::size_t n, A... a) {
    if constexpr (Depth == kMaxTypedArgs) {
        (void)s;
        (void)n;
        // No slot can be left over here, because typed_slots refuses lists longer than
        // kMaxTypedArgs. This branch is also what ends the template recursion.
        return reinterpret_cast<void *(*)(A...)>(reinterpret_cast<plain_fn>(fn))(a...);
    } else {
        if (n == 0) return reinterpret_cast<void *(*)(A...)>(reinterpret_cast<plain_fn>(fn))(a...);
        if (s->is_float) return invoke<Depth + 1>(fn, s + 1, n - 1, a..., s->f);
        return invoke<Depth + 1>(fn, s + 1, n - 1, a..., s->i);
    }
}

bool is_number(const t_atom &a) {
    return a.a_type == A_LONG || a.a_type == A_FLOAT;
}

// Converts atoms to the registered argument types; false when they do not fit.
bool typed_slots(const std::vector<long> &types, long ac, const t_atom *av, std::vector<Slot> &out) {
    out.clear();
    if (types.size() > kMaxTypedArgs) return false;
    for (std::size_t k = 0; k < types.size(); ++k) {
        // The loop runs over the registered types, not the atoms, so surplus atoms are ignored: a
        // single A_LONG given 5 and 6 takes the 5.
        const bool present = static_cast<long>(k) < ac;
        const t_atom *a = present ? &av[k] : nullptr;
        // These zeros are the values a method receives for a missing A_DEFLONG or A_DEFFLOAT.
        Slot s{false, 0, 0.0};
        switch (types[k]) {
        case A_LONG:
        case A_DEFLONG:
            if (!present) {
                if (types[k] == A_LONG) return false;
            } else if (!is_number(*a)) {
                return false;
            } else {
                // Either kind of number is accepted for an integer argument, and likewise for a
                // float one; symbols are refused by the test above.
                s.i = atom_getlong(a);
            }
            break;
        case A_FLOAT:
        case A_DEFFLOAT:
            s.is_float = true;
            if (!present) {
                if (types[k] == A_FLOAT) return false;
            } else if (!is_number(*a)) {
                return false;
            } else {
                s.f = static_cast<double>(atom_getfloat(a));
            }
            break;
        case A_SYM:
        case A_DEFSYM:
            if (!present) {
                if (types[k] == A_SYM) return false;
                // A missing optional symbol still arrives as a symbol pointer, not as the slot's
                // 0, so a method can read its s_name.
                s.i = reinterpret_cast<t_ptr_int>(gensym(""));
            } else if (a->a_type != A_SYM) {
                return false;
            } else {
                s.i = reinterpret_cast<t_ptr_int>(a->a_w.w_sym);
            }
            break;
        case A_OBJ:
            if (!present || a->a_type != A_OBJ) return false;
            s.i = reinterpret_cast<t_ptr_int>(a->a_w.w_obj);
            break;
        default:
            // A_GIMME combined with other types ends up here, since is_gimme accepts it only on
            // its own.
            return false;
        }
        out.push_back(s);
    }
    return true;
}

bool is_gimme(const std::vector<long> &types) {
    return types.size() == 1 && types[0] == A_GIMME;
}

void call_gimme(method fn, t_object *x, t_symbol *sel, long ac, const t_atom *av) {
    Atoms copy(av, av + ac);  // the handler may write into its atoms
    using gimme = void (*)(t_object *, t_symbol *, long, t_atom *);
    // With no atoms the handler gets a null pointer, so it has to go by ac before it reads
    // anything.
    reinterpret_cast<gimme>(reinterpret_cast<plain_fn>(fn))(x, sel, ac, copy.empty() ? nullptr : copy.data());
}

// Result of trying one registered method.
enum class Call { done, absent, bad_args };

// The three results steer dispatch: absent lets it go on to conversions, attributes and
// "anything", while bad_args ends the search with an error. Methods that max_only picks out count
// as absent, so a message cannot reach them; method_untyped still can.
Call call_method(t_object *x, t_symbol *sel, long ac, const t_atom *av) {
    const t_class *c = maxhost::detail::class_of(x);
    const maxhost::detail::Method *m = c ? c->find_method(sel) : nullptr;
    if (!m || maxhost::detail::max_only(m->types)) return Call::absent;
    if (is_gimme(m->types)) {
        call_gimme(m->fn, x, sel, ac, av);
        return Call::done;
    }
    std::vector<Slot> slots;
    if (!typed_slots(m->types, ac, av, slots)) return Call::bad_args;
    // The object travels as the leading argument, ahead of the slots. Whatever the method returns
    // is dropped.
    invoke<0>(m->fn, slots.data(), slots.size(), static_cast<void *>(x));
    return Call::done;
}

// Applies the same tests as call_method, so a true result here means that call_method will not
// answer absent for that name. The number conversions in dispatch rely on this.
bool has_method(const t_object *x, const char *name) {
    const t_class *c = maxhost::detail::class_of(x);
    const maxhost::detail::Method *m = c ? c->find_method(gensym(name)) : nullptr;
    return m && !maxhost::detail::max_only(m->types);
}

void *deliver(t_outlet *o, t_symbol *sel, long ac, const t_atom *av);

}  // namespace

namespace maxhost {
namespace detail {

// Tries, in this order, the method of that exact name, the number conversions, a settable
// attribute and an "anything" method; the first that applies decides. The result is false when
// nothing took the message or its arguments did not fit, and an error is posted then, except for a
// null selector or an x without a class.
bool dispatch(t_object *x, t_symbol *sel, long ac, const t_atom *av) {
    t_class *c = class_of(x);
    if (!c || !sel) return false;
    // Gives false every time, so that a failing path can post the error and return in one
    // expression.
    auto bad = [&] {
        object_error(x, "bad arguments for message \"%s\"", sel->s_name);
        return false;
    };
    // The return value says whether such a method exists; ok turns false only when it exists and
    // the atoms do not fit it. Callers need both to tell "keep looking" from "stop with an error".
    auto tried = [&](const char *name, long n, const t_atom *args, bool *ok) {
        const Call r = call_method(x, gensym(name), n, args);
        if (r == Call::bad_args) *ok = false;
        return r != Call::absent;
    };
    bool ok = true;
    // An exact match is final: if its arguments are wrong, the message does not fall through to
    // "list" or "anything".
    if (tried(sel->s_name, ac, av, &ok)) return ok ? true : bad();

    const std::string s = sel->s_name;
    // The count is tested first because av may be null when there are no atoms.
    const bool one_number = ac >= 1 && is_number(av[0]);
    if (s == "int" && one_number) {
        if (has_method(x, "float")) {
            // The other number method is preferred to "list" and gets only the first atom, so "int
            // 3" sent to an object with just a float method calls it with 3.0.
            t_atom f = make_atom(static_cast<double>(atom_getfloat(&av[0])));
            return tried("float", 1, &f, &ok) && ok ? true : bad();
        }
        // Unlike the float conversion, this passes on every atom unchanged.
        if (tried("list", ac, av, &ok)) return ok ? true : bad();
    } else if (s == "float" && one_number) {
        if (has_method(x, "int")) {
            t_atom i = make_atom(atom_getlong(&av[0]));
            return tried("int", 1, &i, &ok) && ok ? true : bad();
        }
        if (tried("list", ac, av, &ok)) return ok ? true : bad();
    } else if (s == "list" && ac == 1 && one_number) {
        const bool is_float = av[0].a_type == A_FLOAT;
        // A list of one number is sent on as that number. One of the two methods is enough,
        // because the nested dispatch converts: list 2.5 to an object with only an int method
        // becomes "float 2.5" and then an int call. The nesting cannot repeat, as the "int" and
        // "float" branches reach "list" through tried and not through dispatch.
        if (has_method(x, is_float ? "float" : "int") || has_method(x, is_float ? "int" : "float"))
            return dispatch(x, gensym(is_float ? "float" : "int"), 1, av);
    }

    // Attributes come after methods, so a method with the same name as an attribute hides it from
    // messages.
    if (Attr *attr = find_attr(c, sel)) {
        if (attr->flags & (ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER)) {
            object_error(x, "attribute %s is read-only", sel->s_name);
            return false;
        }
        attr_set(x, attr, ac, av);
        return true;
    }

    if (const Method *any = c->find_method(gensym("anything"))) {
        if (is_gimme(any->types)) {
            // The original selector is passed along, which is how an "anything" handler learns
            // which message arrived.
            call_gimme(any->fn, x, sel, ac, av);
            return true;
        }
    }
    object_error(x, "doesn't understand \"%s\"", sel->s_name);
    return false;
}

// Returns what the creator returns, or null. The error text is written only when the class has no
// creator or the arguments do not fit; if the creator itself returns null, the string is left as
// it was.
void *call_creator(t_class *c, t_symbol *s, long ac, const t_atom *av, std::string *error) {
    if (!c->mnew) {
        if (error) *error = c->name + ": class has no creator";
        return nullptr;
    }
    if (is_gimme(c->creator_types)) {
        Atoms copy(av, av + ac);
        using gimme_new = void *(*)(t_symbol *, long, t_atom *);
        return reinterpret_cast<gimme_new>(reinterpret_cast<plain_fn>(c->mnew))(
            s, ac, copy.empty() ? nullptr : copy.data());
    }
    std::vector<Slot> slots;
    if (!typed_slots(c->creator_types, ac, av, slots)) {
        if (error) *error = c->name + ": bad arguments for creation";
        return nullptr;
    }
    // There is no object yet, so nothing precedes the slots, and a typed creator does not see the
    // symbol s either.
    return invoke<0>(c->mnew, slots.data(), slots.size());
}

}  // namespace detail
}  // namespace maxhost

namespace {

// Hands a box name to object_alloc, which runs inside the class's creator and has no parameter for
// it. It must be set beforehand on the same thread, and it stays in force there until it is set
// again.
thread_local std::string pending_box_name;
// Counts the deliver calls nested on this thread. Patch cords that form a loop recurse through
// dispatch and back into an outlet; at kMaxDeliveryDepth the message is dropped with an error
// before the real stack runs out.
thread_local int delivery_depth = 0;
constexpr int kMaxDeliveryDepth = 512;

// Records the event, shows it to the observer and then runs the connected boxes on the calling
// thread, so everything downstream has finished when the outlet call returns. An event is recorded
// and observed even if nothing is connected or the depth limit then stops it.
void *deliver(t_outlet *o, t_symbol *sel, long ac, const t_atom *av) {
    if (!o || o->header.o_magic != maxhost::detail::kMagicOutlet) return nullptr;
    InstanceState *st = o->owner;
    auto &impl = HostAccess::impl();
    maxhost::OutletEvent ev;
    ev.box = st->box_name;
    ev.object = st->object;
    // Max externals create their outlets from right to left, while events number them from the
    // left. With three outlets, the first one made has made == 0 and becomes 3 - 1 - 0 = 2.
    ev.outlet = st->outlets.size() - 1 - o->made;
    ev.selector = sel->s_name;
    if (ac > 0 && av) ev.args.assign(av, av + ac);
    ev.time_ms = impl.scheduler.now();
    ev.thread = std::this_thread::get_id();
    ev.on_scheduler = impl.scheduler.on_thread();
    ev.on_main = ev.thread == impl.main_id;
    std::vector<maxhost::Box *> targets;
    {
        // The targets are copied under the lock and called after it is released. A downstream
        // method may send through an outlet of this same object again, and st->mu cannot be locked
        // twice by one thread.
        std::lock_guard<std::mutex> lock(st->mu);
        st->events.push_back(ev);
        ++st->event_total;
        // With a limit of 0 even the event just added is removed, but event_total has still
        // counted it.
        const std::size_t limit = impl.event_limit.load(std::memory_order_relaxed);
        while (st->events.size() > limit) st->events.pop_front();
        targets = o->targets;
    }
    std::function<void(const maxhost::OutletEvent &)> observer;
    {
        std::lock_guard<std::recursive_mutex> lock(impl.box_mu);
        // Copied so that the observer runs without box_mu held.
        observer = impl.observer;
    }
    if (observer) observer(ev);
    if (targets.empty()) return nullptr;
    if (delivery_depth >= kMaxDeliveryDepth) {
        object_error(nullptr, "stack overflow");
        return nullptr;
    }
    ++delivery_depth;
    for (maxhost::Box *b : targets) maxhost::detail::dispatch(HostAccess::box(*b).obj, sel, ac, av);
    --delivery_depth;
    return nullptr;
}

}  // namespace

namespace maxhost {
namespace detail {
void set_pending_box_name(const std::string &name) {
    pending_box_name = name;
}
}  // namespace detail
}  // namespace maxhost

extern "C" {

// Allocates the class's own struct, which must begin with a t_object, as zeroed memory; no
// constructor runs. The host keeps its data in the header fields: the class in o_messlist and the
// InstanceState in o_inlet.
void *object_alloc(t_class *c) {
    if (!c) return nullptr;
    void *mem = std::calloc(1, static_cast<std::size_t>(c->size));
    if (!mem) return nullptr;
    auto *st = new InstanceState;
    st->cls = c;
    st->box_name = pending_box_name;
    auto *o = static_cast<t_object *>(mem);
    st->object = o;
    o->o_messlist = reinterpret_cast<struct maxapi_messlist *>(c);
    o->o_magic = maxhost::detail::kMagicInstance;
    o->o_inlet = reinterpret_cast<struct maxapi_inlet *>(st);
    o->o_outlet = nullptr;
    return mem;
}

// The magic number in the header decides how to free: clocks and dictionaries have their own
// routines, and other things that are not instances are left alone.
void freeobject(t_object *o) {
    if (!o) return;
    if (o->o_magic == maxhost::detail::kMagicClock) {
        HostAccess::impl().scheduler.free_clock(reinterpret_cast<t_clock *>(o));
        return;
    }
    if (o->o_magic == maxhost::detail::kMagicDictionary) {
        maxhost::detail::free_dictionary(o);
        return;
    }
    if (o->o_magic != maxhost::detail::kMagicInstance) return;
    maxhost::detail::detach_all(o);
    t_class *c = maxhost::detail::class_of(o);
    InstanceState *st = maxhost::detail::state_of(o);
    // The class's free function runs while header, state and outlets still exist, so it can
    // release the clocks and qelems the object made. Moving it below the delete would leave it
    // with dangling pointers.
    if (c->mfree) reinterpret_cast<void (*)(void *)>(reinterpret_cast<plain_fn>(c->mfree))(o);
    o->o_magic = maxhost::detail::kMagicFreed;
    // The outlets belong to the state and go with it, so pointers from outlet_new are invalid from
    // here on.
    delete st;
    std::free(o);
}

t_max_err object_free(void *x) {
    if (!x) return MAX_ERR_INVALID_PTR;
    freeobject(static_cast<t_object *>(x));
    return MAX_ERR_NONE;
}

t_symbol *object_classname(void *x) {
    auto *o = static_cast<t_object *>(x);
    if (!o) return gensym("");
    switch (o->o_magic) {
    case maxhost::detail::kMagicInstance:
        return maxhost::detail::class_of(o)->sym;
    case maxhost::detail::kMagicAttr:
        return gensym("attr");
    case maxhost::detail::kMagicClock:
        return gensym("clock");
    case maxhost::detail::kMagicOutlet:
        return gensym("outlet");
    case maxhost::detail::kMagicDictionary:
        return gensym("dictionary");
    default:
        return gensym("");
    }
}

// Both exports of object_method end here, with up to eight pointer-sized arguments.
static void *method_untyped(void *x, t_symbol *s, void *const *args) {
    auto *o = static_cast<t_object *>(x);
    if (!o || !s) return nullptr;
    if (o->o_magic == maxhost::detail::kMagicAttr && s == gensym("getname"))
        return reinterpret_cast<maxhost::detail::Attr *>(o)->sym;
    if (o->o_magic == maxhost::detail::kMagicAttr && s == gensym("gettype"))
        return reinterpret_cast<maxhost::detail::Attr *>(o)->type;
    if (o->o_magic == maxhost::detail::kMagicAttr && s == gensym("setmethod")) {
        auto *attr = reinterpret_cast<maxhost::detail::Attr *>(o);
        // For "setmethod" args[0] is the symbol "get" or "set" and args[1] the accessor function;
        // other symbols change nothing.
        auto *which = static_cast<t_symbol *>(args[0]);
        auto fn = reinterpret_cast<method>(reinterpret_cast<plain_fn>(args[1]));
        if (which == gensym("get"))
            attr->get = fn;
        else if (which == gensym("set"))
            attr->set = fn;
        return nullptr;
    }
    // An instance: the method registered under the selector, called with the
    // arguments as given (typed ones such as A_CANT take them this way in Max).
    if (o->o_magic == maxhost::detail::kMagicInstance) {
        // Unlike call_method, this neither filters with max_only nor checks the arguments against
        // the registered types.
        const maxhost::detail::Method *m = maxhost::detail::class_of(o)->find_method(s);
        if (!m || !m->fn) return nullptr;
        using untyped = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *, void *);
        return reinterpret_cast<untyped>(reinterpret_cast<plain_fn>(m->fn))(
            o, args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
    }
    return nullptr;
}

// The parentheses around the name keep a function-like macro called object_method from expanding
// here.
void *(object_method)(void *x, t_symbol *s, ...) {
    void *args[8];
    va_list ap;
    va_start(ap, s);
    for (void *&a : args) a = va_arg(ap, void *);
    va_end(ap);
    return method_untyped(x, s, args);
}

void *object_method_imp(void *x, void *sym, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                        void *p7, void *p8) {
    void *const args[8] = {p1, p2, p3, p4, p5, p6, p7, p8};
    return method_untyped(x, static_cast<t_symbol *>(sym), args);
}

// The caller gets a plain pointer; ownership stays with the instance's state. The type is only
// stored, and deliver does not check messages against it.
void *outlet_new(void *x, const char *type) {
    InstanceState *st = maxhost::detail::state_of(x);
    if (!st) return nullptr;
    auto o = std::make_unique<t_outlet>();
    o->header.o_messlist = nullptr;
    o->header.o_magic = maxhost::detail::kMagicOutlet;
    o->header.o_inlet = nullptr;
    o->header.o_outlet = nullptr;
    o->owner = st;
    o->type = type ? type : "";
    o->made = st->outlets.size();
    t_outlet *raw = o.get();
    std::lock_guard<std::mutex> lock(st->mu);
    st->outlets.push_back(std::move(o));
    return raw;
}

// The static looks the symbol up on the first call only, which spares each outlet call a gensym.
// The three functions below work the same way.
static t_symbol *sym_bang() {
    static t_symbol *const s = gensym("bang");
    return s;
}
static t_symbol *sym_int() {
    static t_symbol *const s = gensym("int");
    return s;
}
static t_symbol *sym_float() {
    static t_symbol *const s = gensym("float");
    return s;
}
static t_symbol *sym_list() {
    static t_symbol *const s = gensym("list");
    return s;
}

void *outlet_bang(void *o) {
    return deliver(static_cast<t_outlet *>(o), sym_bang(), 0, nullptr);
}

void *outlet_int(void *o, t_atom_long n) {
    // A local atom is enough, because deliver copies it into the event and finishes all downstream
    // calls before it returns.
    t_atom a = maxhost::make_atom(n);
    return deliver(static_cast<t_outlet *>(o), sym_int(), 1, &a);
}

void *outlet_float(void *o, double f) {
    t_atom a = maxhost::make_atom(f);
    return deliver(static_cast<t_outlet *>(o), sym_float(), 1, &a);
}

// The symbol argument is ignored: the selector sent is "list" whatever the caller passes.
void *outlet_list(void *o, t_symbol * /*s*/, short ac, t_atom *av) {
    return deliver(static_cast<t_outlet *>(o), sym_list(), ac, av);
}

void *outlet_anything(void *o, const t_symbol *s, short ac, const t_atom *av) {
    // deliver reads the selector's name without a test, so a null symbol must be replaced here.
    return deliver(static_cast<t_outlet *>(o), s ? const_cast<t_symbol *>(s) : gensym(""), ac, av);
}

}  // extern "C"
