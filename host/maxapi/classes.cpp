// Classes, methods and attributes: registration, the clip filter, the host's own
// accessors and the set/get paths that every caller goes through.
#include "internal.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>

using maxhost::Atoms;
using maxhost::HostAccess;
using maxhost::detail::Attr;

namespace {

// Upper bound on a type list, so that a list without its closing A_NOTHING does not make the
// reader run on through the arguments.
constexpr int kMaxTypeCodes = 32;

// Collects argument type codes up to A_NOTHING, which is not stored: A_LONG, A_FLOAT, A_NOTHING
// gives two entries. The first code comes separately because class_new has it as a named parameter
// and class_addmethod has already read it.
std::vector<long> read_type_list(long first, va_list ap) {
    std::vector<long> types;
    long t = first;
    while (t != A_NOTHING && types.size() < static_cast<std::size_t>(kMaxTypeCodes)) {
        types.push_back(t);
        // Small integer arguments arrive through the ellipsis as int, so the code must be read as
        // int even though it is stored as long.
        t = va_arg(ap, int);
    }
    return types;
}

// Byte size of one value of an attribute type the host's accessors know, 0 when unknown.
std::size_t value_size(const t_symbol *type) {
    const std::string t = type ? type->s_name : "";
    if (t == "char") return sizeof(char);
    if (t == "long") return sizeof(long);
    if (t == "atom_long") return sizeof(t_atom_long);
    if (t == "int32") return sizeof(t_int32);
    if (t == "float32") return sizeof(float);
    if (t == "float64") return sizeof(double);
    if (t == "symbol") return sizeof(t_symbol *);
    if (t == "atom") return sizeof(t_atom);
    if (t == "object") return sizeof(void *);
    return 0;
}

// Converts the atom to the attribute's type and copies its bytes to p. memcpy is used because p is
// a bare byte address with no promise of alignment. Narrow types keep the low bits, so 300 written
// to a char leaves 44 unless a clip range stopped it earlier. The type must not be null; attr_make
// sees to that.
void write_value(char *p, const t_symbol *type, const t_atom &a) {
    const std::string t = type->s_name;
    if (t == "char") {
        const char v = static_cast<char>(atom_getlong(&a));
        std::memcpy(p, &v, sizeof v);
    } else if (t == "long") {
        const long v = static_cast<long>(atom_getlong(&a));
        std::memcpy(p, &v, sizeof v);
    } else if (t == "atom_long") {
        const t_atom_long v = atom_getlong(&a);
        std::memcpy(p, &v, sizeof v);
    } else if (t == "int32") {
        const t_int32 v = static_cast<t_int32>(atom_getlong(&a));
        std::memcpy(p, &v, sizeof v);
    } else if (t == "float32") {
        const float v = static_cast<float>(atom_getfloat(&a));
        std::memcpy(p, &v, sizeof v);
    } else if (t == "float64") {
        const double v = static_cast<double>(atom_getfloat(&a));
        std::memcpy(p, &v, sizeof v);
    } else if (t == "symbol") {
        // A number given to a symbol attribute becomes a symbol of its text, so the integer 5 is
        // stored as the symbol 5.
        t_symbol *v = a.a_type == A_SYM ? atom_getsym(&a) : gensym(maxhost::detail::plain_text(a).c_str());
        std::memcpy(p, &v, sizeof v);
    } else if (t == "atom") {
        std::memcpy(p, &a, sizeof a);
    } else if (t == "object") {
        void *v = atom_getobj(&a);
        std::memcpy(p, &v, sizeof v);
    }
}

// The reverse of write_value: the two must handle the same type names with the same C types, and
// value_size must agree with both. A type name not listed here gives back an A_NOTHING atom.
t_atom read_value(const char *p, const t_symbol *type) {
    const std::string t = type->s_name;
    t_atom a = maxhost::make_empty_atom();
    if (t == "char") {
        char v;
        std::memcpy(&v, p, sizeof v);
        atom_setlong(&a, v);
    } else if (t == "long") {
        long v;
        std::memcpy(&v, p, sizeof v);
        atom_setlong(&a, static_cast<t_atom_long>(v));
    } else if (t == "atom_long") {
        t_atom_long v;
        std::memcpy(&v, p, sizeof v);
        atom_setlong(&a, v);
    } else if (t == "int32") {
        t_int32 v;
        std::memcpy(&v, p, sizeof v);
        atom_setlong(&a, v);
    } else if (t == "float32") {
        float v;
        std::memcpy(&v, p, sizeof v);
        atom_setfloat(&a, static_cast<double>(v));
    } else if (t == "float64") {
        double v;
        std::memcpy(&v, p, sizeof v);
        atom_setfloat(&a, v);
    } else if (t == "symbol") {
        t_symbol *v;
        std::memcpy(&v, p, sizeof v);
        // A null pointer in the instance is replaced by a real symbol, so the reader of the atom
        // can follow it to s_name.
        atom_setsym(&a, v ? v : gensym(""));
    } else if (t == "atom") {
        std::memcpy(&a, p, sizeof a);
    } else if (t == "object") {
        void *v;
        std::memcpy(&v, p, sizeof v);
        atom_setobj(&a, v);
    }
    return a;
}

// Where the host's accessors may touch the instance: inside the record, never past its end.
bool storage_fits(const t_class *c, const Attr *attr) {
    const std::size_t size = value_size(attr->type);
    // An unknown type has no size to check. An offset inside the t_object header would let a value
    // overwrite the class and state pointers that class_of and state_of read from there.
    if (size == 0 || attr->offset < static_cast<long>(sizeof(t_object))) return false;
    // The end is the offset plus the room for all elements: four float64 values at offset 64 end
    // at 96, so the instance must be at least 96 bytes long.
    const std::size_t end =
        static_cast<std::size_t>(attr->offset) + size * static_cast<std::size_t>(attr->size);
    if (end > static_cast<std::size_t>(c->size)) return false;
    // A negative offsetcount means there is no count field. Otherwise the whole long that
    // default_set writes there must lie within the instance as well.
    if (attr->offsetcount >= 0 &&
        static_cast<std::size_t>(attr->offsetcount) + sizeof(long) > static_cast<std::size_t>(c->size))
        return false;
    return true;
}

// Stores values directly in the instance when the attribute has no setter of its own. It reads
// av[0] unchecked and so relies on attr_set having turned away empty input.
t_max_err default_set(t_object *x, Attr *attr, long ac, const t_atom *av) {
    t_class *c = maxhost::detail::class_of(x);
    if (!c || !storage_fits(c, attr)) return MAX_ERR_GENERIC;
    char *base = reinterpret_cast<char *>(x);
    const std::size_t size = value_size(attr->type);
    // Without a count field the attribute holds a single value, and further atoms are ignored.
    if (attr->offsetcount < 0) {
        write_value(base + attr->offset, attr->type, av[0]);
        return MAX_ERR_NONE;
    }
    // Atoms beyond the capacity are dropped: six values for an attribute of size 4 store four and
    // set the count to 4. With fewer values the old elements stay in memory, but the count keeps
    // default_get from reading them.
    const long n = ac < attr->size ? ac : attr->size;
    for (long i = 0; i < n; ++i)
        write_value(base + attr->offset + static_cast<std::size_t>(i) * size, attr->type, av[i]);
    std::memcpy(base + attr->offsetcount, &n, sizeof n);
    return MAX_ERR_NONE;
}

// Reads what default_set stored, under the same bounds test. An attribute whose storage does not
// fit gives an empty list.
Atoms default_get(t_object *x, const Attr *attr) {
    t_class *c = maxhost::detail::class_of(x);
    if (!c || !storage_fits(c, attr)) return {};
    const char *base = reinterpret_cast<const char *>(x);
    const std::size_t size = value_size(attr->type);
    if (attr->offsetcount < 0) return {read_value(base + attr->offset, attr->type)};
    long n = 0;
    std::memcpy(&n, base + attr->offsetcount, sizeof n);
    // The count lies in the instance, where the external's own code can write it too, so it is
    // forced into 0 to size before it bounds the loop.
    if (n < 0) n = 0;
    if (n > attr->size) n = attr->size;
    Atoms out;
    for (long i = 0; i < n; ++i)
        out.push_back(read_value(base + attr->offset + static_cast<std::size_t>(i) * size, attr->type));
    return out;
}

// Moves a number outside the enabled bounds to the nearer bound and leaves symbols alone. With a
// range of 0 to 127, 200 becomes 127 and -3 becomes 0.
void clip(const Attr *attr, t_atom &a) {
    if (a.a_type != A_LONG && a.a_type != A_FLOAT) return;
    const double v = static_cast<double>(atom_getfloat(&a));
    // NaN and the infinities are no value within a range: like a symbol, they
    // go to the setter as they are, for it to refuse.
    if (!std::isfinite(v)) return;
    double bound;
    if (attr->clip_min_on && v < attr->clip_min)
        bound = attr->clip_min;
    else if (attr->clip_max_on && v > attr->clip_max)
        bound = attr->clip_max;
    else
        return;
    // An integer stays an integer if the bound is a whole number. With a minimum of 0.5, the
    // integer 0 becomes the float 0.5, since an integer could not hold the bound.
    if (a.a_type == A_LONG && bound == static_cast<double>(static_cast<t_atom_long>(bound)))
        atom_setlong(&a, static_cast<t_atom_long>(bound));
    else
        atom_setfloat(&a, bound);
}

// Builds the record behind both public constructors. A missing type becomes long and a size below
// 1 becomes 1, so later code can use both unchecked. The caller gets the address of the header,
// and as_attr turns it back into the record.
t_object *attr_make(const char *name, const t_symbol *type, long flags, method mget, method mset, long offset,
                    long size, long offsetcount) {
    auto *attr = new Attr;
    attr->header.o_messlist = nullptr;
    attr->header.o_magic = maxhost::detail::kMagicAttr;
    attr->header.o_inlet = nullptr;
    attr->header.o_outlet = nullptr;
    attr->name = name ? name : "";
    attr->sym = gensym(attr->name.c_str());
    attr->type = const_cast<t_symbol *>(type ? type : gensym("long"));
    attr->flags = flags;
    attr->get = mget;
    attr->set = mset;
    attr->offset = offset;
    attr->size = size < 1 ? 1 : size;
    attr->offsetcount = offsetcount;
    return &attr->header;
}

// Checks the magic number before casting, so null or an object of another kind gives null. The
// cast back needs header to be the first member of Attr.
Attr *as_attr(void *p) {
    auto *o = static_cast<t_object *>(p);
    if (!o || o->o_magic != maxhost::detail::kMagicAttr) return nullptr;
    return reinterpret_cast<Attr *>(o);
}

// Stores one metadata entry under an attribute. A key that is set again gets the new value but
// keeps its place in the list, so keys stay unique.
void set_meta(t_class *c, const char *attrname, const char *key, Atoms value) {
    Attr *attr = maxhost::detail::find_attr(c, gensym(attrname));
    if (!attr || !key) return;
    for (auto &kv : attr->metadata) {
        if (kv.first == key) {
            kv.second = std::move(value);
            return;
        }
    }
    attr->metadata.emplace_back(key, std::move(value));
}

}  // namespace

namespace maxhost {
namespace detail {

// In an instance the header's o_messlist field holds the class pointer. The magic number is tested
// first because an attribute record has the same header with null in that field.
t_class *class_of(const void *x) {
    auto *o = static_cast<const t_object *>(x);
    if (!o || o->o_magic != kMagicInstance) return nullptr;
    return reinterpret_cast<t_class *>(o->o_messlist);
}

// The header's o_inlet field likewise carries the host's own state for an instance, and null comes
// back for anything else.
InstanceState *state_of(const void *x) {
    auto *o = static_cast<const t_object *>(x);
    if (!o || o->o_magic != kMagicInstance) return nullptr;
    return reinterpret_cast<InstanceState *>(o->o_inlet);
}

// Compares symbol pointers, so the name must come from gensym. A null class is accepted, which
// lets callers pass the result of class_of straight in and test once.
Attr *find_attr(t_class *c, t_symbol *name) {
    if (!c) return nullptr;
    for (auto &a : c->attrs)
        if (a->sym == name) return a.get();
    return nullptr;
}

// The common path for setting a value: refuse opaque attributes, copy, clip, store, then notify.
// Code that writes to the instance directly gets neither the clipping nor the notification.
t_max_err attr_set(t_object *x, Attr *attr, long ac, const t_atom *av) {
    if (!x || !attr) return MAX_ERR_INVALID_PTR;
    if (attr->flags & ATTR_SET_OPAQUE) return MAX_ERR_GENERIC;
    // Nothing to set: the setters may then read their first atom safely.
    if (ac <= 0 || !av) return MAX_ERR_NONE;
    // The copy lets clip change values without touching the caller's atoms, and gives the setter
    // the non-const array its signature asks for.
    Atoms values(av, av + ac);
    for (auto &a : values) clip(attr, a);
    t_max_err err;
    if (attr->set) {
        using setter = t_max_err (*)(t_object *, t_object *, long, t_atom *);
        // The cast drops all type checking, so a setter registered with another signature would
        // misread its arguments.
        auto fn = reinterpret_cast<setter>(reinterpret_cast<void (*)()>(attr->set));
        err = fn(x, &attr->header, static_cast<long>(values.size()), values.data());
    } else {
        err = default_set(x, attr, static_cast<long>(values.size()), values.data());
    }
    // Sent after the setter has run, so that a listener reading the attribute back finds the
    // result of this call.
    notify_attached(x, gensym("attr_modified"), &attr->header);
    return err;
}

// Asks the custom getter if there is one, else reads the instance directly. An empty list can mean
// a null argument, an opaque attribute, a failed read or no values; callers cannot tell these
// apart.
Atoms attr_get(t_object *x, Attr *attr) {
    if (!x || !attr || (attr->flags & ATTR_GET_OPAQUE)) return {};
    if (attr->get) {
        using getter = t_max_err (*)(t_object *, t_object *, long *, t_atom **);
        auto fn = reinterpret_cast<getter>(reinterpret_cast<void (*)()>(attr->get));
        long ac = 0;
        t_atom *av = nullptr;
        fn(x, &attr->header, &ac, &av);
        // The getter hands over an array it allocated, so the atoms are copied out before that
        // memory is released.
        Atoms out;
        if (av && ac > 0) out.assign(av, av + ac);
        sysmem_freeptr(av);
        return out;
    }
    return default_get(x, attr);
}

}  // namespace detail
}  // namespace maxhost

extern "C" {

t_class *class_new(const char *name, method mnew, method mfree, long size, method /*mmenu*/, short type,
                   ...) {
    auto c = std::make_unique<t_class>();
    c->magic = maxhost::detail::kMagicInstance;
    c->name = name ? name : "";
    c->sym = gensym(c->name.c_str());
    c->mnew = mnew;
    c->mfree = mfree;
    // An instance must at least hold the t_object header, in which the host keeps its own
    // pointers.
    c->size = size < static_cast<long>(sizeof(t_object)) ? static_cast<long>(sizeof(t_object)) : size;
    va_list ap;
    va_start(ap, type);
    c->creator_types = read_type_list(type, ap);
    va_end(ap);
    auto &impl = HostAccess::impl();
    std::lock_guard<std::mutex> lock(impl.class_mu);
    t_class *raw = c.get();
    // The list owns the class and the raw pointer refers to the same object. The name space is
    // still unset here, so class_findbyname does not find the class until class_register has run.
    impl.classes.push_back(std::move(c));
    // Host::load points loading_classes at its result while an entry point runs, which is how it
    // learns the classes a library made. Both sides use class_mu.
    if (impl.loading_classes) impl.loading_classes->push_back(raw->name);
    return raw;
}

t_max_err class_addmethod(t_class *c, method m, const char *name, ...) {
    if (!c || !name) return MAX_ERR_INVALID_PTR;
    maxhost::detail::Method md;
    md.name = name;
    md.sym = gensym(name);
    md.fn = m;
    va_list ap;
    va_start(ap, name);
    // Read the first code before handing the list on: where va_list is a plain
    // pointer (Windows), the callee gets a copy that the order of evaluation of
    // the arguments may take before this va_arg has moved past the first code.
    const int first = va_arg(ap, int);
    md.types = read_type_list(first, ap);
    va_end(ap);
    // Adding a name a second time replaces the function and the types in place, so a class has one
    // method per name.
    for (auto &existing : c->methods) {
        if (existing.sym == md.sym) {
            existing = std::move(md);
            return MAX_ERR_NONE;
        }
    }
    c->methods.push_back(std::move(md));
    return MAX_ERR_NONE;
}

t_max_err class_register(t_symbol *name_space, t_class *c) {
    if (!c || !name_space) return MAX_ERR_INVALID_PTR;
    auto &impl = HostAccess::impl();
    std::lock_guard<std::mutex> lock(impl.class_mu);
    // A clash needs both the same name and the same name space. The class itself is skipped, so
    // registering it again succeeds.
    for (auto &other : impl.classes)
        if (other.get() != c && other->name_space == name_space && other->sym == c->sym)
            return MAX_ERR_DUPLICATE;
    c->name_space = name_space;
    return MAX_ERR_NONE;
}

t_class *class_findbyname(t_symbol *name_space, t_symbol *classname) {
    auto &impl = HostAccess::impl();
    std::lock_guard<std::mutex> lock(impl.class_mu);
    for (auto &c : impl.classes)
        if (c->sym == classname && c->name_space == name_space && name_space) return c.get();
    return nullptr;
}

t_object *attr_offset_new(const char *name, const t_symbol *type, long flags, method mget, method mset,
                          long offset) {
    // Size 1 and offsetcount -1 mark a single value without a count field, the case default_set
    // and default_get test for first.
    return attr_make(name, type, flags, mget, mset, offset, 1, -1);
}

t_object *attr_offset_array_new(const char *name, t_symbol *type, long size, long flags, method mget,
                                method mset, long offsetcount, long offset) {
    // offsetcount comes before offset in this function's parameters but last in attr_make's, so
    // the two are easy to swap.
    return attr_make(name, type, flags, mget, mset, offset, size, offsetcount);
}

t_max_err class_addattr(t_class *c, t_object *attr_obj) {
    Attr *attr = as_attr(attr_obj);
    if (!c || !attr) return MAX_ERR_INVALID_PTR;
    for (auto &existing : c->attrs)
        if (existing->sym == attr->sym) return MAX_ERR_DUPLICATE;
    // From here the class owns the attribute record, and the creator must not free it.
    c->attrs.emplace_back(attr);
    return MAX_ERR_NONE;
}

void *class_attr_get(t_class *x, t_symbol *attrname) {
    Attr *attr = maxhost::detail::find_attr(x, attrname);
    return attr ? &attr->header : nullptr;
}

// Stores the range that clip applies on later sets; a value already in the instance is not
// changed. Each bound has its own switch, so a range may be open on one side.
t_max_err attr_addfilter_clip(void *attr_obj, double min, double max, long usemin, long usemax) {
    Attr *attr = as_attr(attr_obj);
    if (!attr) return MAX_ERR_INVALID_PTR;
    attr->clip_min = min;
    attr->clip_max = max;
    attr->clip_min_on = usemin != 0;
    attr->clip_max_on = usemax != 0;
    return MAX_ERR_NONE;
}

// Builds a metadata value from a format string, one atom per known letter. The format "sl" takes a
// t_symbol pointer and then a long.
t_max_err class_attr_addattr_format(t_class *c, const char *attrname, const char *attrname2,
                                    const t_symbol * /*type*/, long /*flags*/, const char *fmt, ...) {
    if (!c || !attrname || !attrname2 || !fmt) return MAX_ERR_INVALID_PTR;
    if (!maxhost::detail::find_attr(c, gensym(attrname))) return MAX_ERR_GENERIC;
    Atoms values;
    va_list ap;
    va_start(ap, fmt);
    for (const char *f = fmt; *f; ++f) {
        switch (*f) {
        case 's':
            values.push_back(maxhost::make_atom(va_arg(ap, t_symbol *)));
            break;
        case 'l':
        case 'i':
            values.push_back(maxhost::make_atom(static_cast<t_atom_long>(va_arg(ap, long))));
            break;
        case 'f':
        case 'd':
            values.push_back(maxhost::make_atom(va_arg(ap, double)));
            break;
        default:
            // An unknown letter is skipped without taking an argument, so the arguments must match
            // the known letters alone.
            break;
        }
    }
    va_end(ap);
    set_meta(c, attrname, attrname2, std::move(values));
    return MAX_ERR_NONE;
}

// Reads the value with the message-box rules, so quotes keep words together: "Low Pass" High
// stores two atoms, which matters for enumvals, where each atom is one entry.
t_max_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *attrname2,
                                   t_symbol * /*type*/, long /*flags*/, const char *parsestr) {
    if (!c || !attrname || !attrname2 || !parsestr) return MAX_ERR_INVALID_PTR;
    if (!maxhost::detail::find_attr(c, gensym(attrname))) return MAX_ERR_GENERIC;
    set_meta(c, attrname, attrname2, maxhost::parse_atoms(parsestr));
    return MAX_ERR_NONE;
}

t_max_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *attrname2,
                                   t_symbol * /*type*/, long /*flags*/, long ac, t_atom *av) {
    if (!c || !attrname || !attrname2 || (ac > 0 && !av)) return MAX_ERR_INVALID_PTR;
    if (!maxhost::detail::find_attr(c, gensym(attrname))) return MAX_ERR_GENERIC;
    set_meta(c, attrname, attrname2, ac > 0 ? Atoms(av, av + ac) : Atoms{});
    return MAX_ERR_NONE;
}

t_max_err object_attr_setvalueof(void *x, t_symbol *s, long argc, t_atom *argv) {
    // If x is no instance, class_of gives null, find_attr passes that on, and the call ends with
    // the same error as an unknown name.
    Attr *attr = maxhost::detail::find_attr(maxhost::detail::class_of(x), s);
    if (!attr) return MAX_ERR_GENERIC;
    return maxhost::detail::attr_set(static_cast<t_object *>(x), attr, argc, argv);
}

t_max_err object_attr_setlong(void *x, t_symbol *s, t_atom_long c) {
    t_atom a = maxhost::make_atom(c);
    return object_attr_setvalueof(x, s, 1, &a);
}

t_max_err object_attr_setfloat(void *x, t_symbol *s, t_atom_float c) {
    t_atom a = maxhost::make_atom(static_cast<double>(c));
    return object_attr_setvalueof(x, s, 1, &a);
}

t_max_err object_attr_setsym(void *x, t_symbol *s, t_symbol *c) {
    t_atom a = maxhost::make_atom(c);
    return object_attr_setvalueof(x, s, 1, &a);
}

t_max_err object_attr_getvalueof(void *x, t_symbol *s, long *argc, t_atom **argv) {
    if (!argc || !argv) return MAX_ERR_INVALID_PTR;
    Attr *attr = maxhost::detail::find_attr(maxhost::detail::class_of(x), s);
    if (!attr) return MAX_ERR_GENERIC;
    Atoms v = maxhost::detail::attr_get(static_cast<t_object *>(x), attr);
    char alloc = 0;
    // With nothing to return, the count is set to 0 and the caller's array pointer is left as it
    // was.
    if (v.empty()) {
        *argc = 0;
        return MAX_ERR_NONE;
    }
    t_max_err err = atom_alloc_array(static_cast<long>(v.size()), argc, argv, &alloc);
    if (err != MAX_ERR_NONE) return err;
    std::memcpy(*argv, v.data(), v.size() * sizeof(t_atom));
    *argc = static_cast<long>(v.size());
    return MAX_ERR_NONE;
}

// An unknown attribute, an opaque one and one without values all read as 0, and of several values
// the first counts.
t_atom_long object_attr_getlong(void *x, t_symbol *s) {
    Attr *attr = maxhost::detail::find_attr(maxhost::detail::class_of(x), s);
    if (!attr) return 0;
    Atoms v = maxhost::detail::attr_get(static_cast<t_object *>(x), attr);
    return v.empty() ? 0 : atom_getlong(&v[0]);
}

t_atom_float object_attr_getfloat(void *x, t_symbol *s) {
    Attr *attr = maxhost::detail::find_attr(maxhost::detail::class_of(x), s);
    if (!attr) return 0;
    Atoms v = maxhost::detail::attr_get(static_cast<t_object *>(x), attr);
    return v.empty() ? 0 : atom_getfloat(&v[0]);
}

t_symbol *object_attr_getsym(void *x, t_symbol *s) {
    Attr *attr = maxhost::detail::find_attr(maxhost::detail::class_of(x), s);
    if (!attr) return gensym("");
    Atoms v = maxhost::detail::attr_get(static_cast<t_object *>(x), attr);
    return v.empty() ? gensym("") : atom_getsym(&v[0]);
}

// Records the flag by name in the instance's state, where Box::attr_disabled reads it under the
// same mutex. Setting and clearing may be repeated without effect. The flag itself does not stop
// attr_set.
t_max_err object_attr_setdisabled(t_object *o, t_symbol *attrname, long way) {
    maxhost::detail::InstanceState *st = maxhost::detail::state_of(o);
    if (!st || !attrname || !maxhost::detail::find_attr(st->cls, attrname)) return MAX_ERR_GENERIC;
    std::lock_guard<std::mutex> lock(st->mu);
    if (way)
        st->disabled.insert(attrname->s_name);
    else
        st->disabled.erase(attrname->s_name);
    return MAX_ERR_NONE;
}

// Gives the index of the first symbol that starts with @, or ac if there is none. For 7 foo @size
// 3 it is 2, so the first two atoms are the plain arguments.
long attr_args_offset(short ac, t_atom *av) {
    for (short i = 0; i < ac; ++i)
        if (av[i].a_type == A_SYM && av[i].a_w.w_sym->s_name[0] == '@') return i;
    return ac;
}

void attr_args_process(void *x, short ac, t_atom *av) {
    if (!x || !av) return;
    long i = attr_args_offset(ac, av);
    // At the top of the loop av[i] is an @ symbol: the first comes from attr_args_offset, later
    // ones from the scan that stops at the next @. For @size 3 4 @mode x, the first round has i =
    // 0 and j = 3 and sets two values; the second starts at 3.
    while (i < ac) {
        t_symbol *name = gensym(av[i].a_w.w_sym->s_name + 1);
        long j = i + 1;
        while (j < ac && !(av[j].a_type == A_SYM && av[j].a_w.w_sym->s_name[0] == '@')) ++j;
        Attr *attr = maxhost::detail::find_attr(maxhost::detail::class_of(x), name);
        if (attr)
            maxhost::detail::attr_set(static_cast<t_object *>(x), attr, j - i - 1, av + i + 1);
        else
            object_error(static_cast<t_object *>(x), "no attribute named %s", name->s_name);
        i = j;
    }
}

}  // extern "C"
