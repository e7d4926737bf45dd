// Symbols, memory blocks and atoms.
#include "internal.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>

namespace {

// Interned for the life of the process: symbols are compared by address and
// externals keep them in static tables, so none is ever freed.
class SymbolTable {
public:
    t_symbol *intern(const char *name) {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = table_.find(name);
        if (it != table_.end()) return it->second;
        auto *sym = new t_symbol;
        const std::size_t n = std::strlen(name);
        sym->s_name = new char[n + 1];
        std::memcpy(sym->s_name, name, n + 1);
        sym->s_thing = nullptr;
        table_.emplace(std::string(name, n), sym);
        return sym;
    }

    std::size_t size() {
        std::lock_guard<std::mutex> lock(mu_);
        return table_.size();
    }

private:
    std::mutex mu_;
    std::unordered_map<std::string, t_symbol *> table_;
};

SymbolTable &symbols() {
    static auto *table = new SymbolTable;
    return *table;
}

}  // namespace

namespace maxhost {

std::size_t Host::symbol_count() const {
    return symbols().size();
}

}  // namespace maxhost

extern "C" {

t_symbol *gensym(const char *s) {
    return symbols().intern(s ? s : "");
}

t_symbol *gensym_tr(const char *s) {
    return gensym(s);
}

char *str_tr(const char *s) {
    return const_cast<char *>(s);
}

// Max's table starts with a version number followed by well over a thousand
// symbols. This host hands out the table so that an external may keep it, but
// fills in none of its symbols (all null) and version 0: no external of ours
// reads it, and a made-up subset would look like Max's without being it.
struct _common_symbols_table {
    long version;
    t_symbol *symbols[4096];
};

t_common_symbols_table *common_symbols_gettable(void) {
    static t_common_symbols_table table{};
    return &table;
}

t_ptr sysmem_newptr(t_ptr_size size) {
    return static_cast<t_ptr>(std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1));
}

t_ptr sysmem_newptrclear(t_ptr_size size) {
    return static_cast<t_ptr>(std::calloc(size > 0 ? static_cast<std::size_t>(size) : 1, 1));
}

void sysmem_freeptr(void *ptr) {
    std::free(ptr);
}

long atom_gettype(const t_atom *a) {
    return a ? static_cast<long>(a->a_type) : static_cast<long>(A_NOTHING);
}

t_atom_long atom_getlong(const t_atom *a) {
    if (!a) return 0;
    if (a->a_type == A_LONG) return a->a_w.w_long;
    if (a->a_type == A_FLOAT) {
        // Saturates, as Max does: converting a double outside the integer's range
        // (or NaN) would be undefined.
        using limits = std::numeric_limits<t_atom_long>;
        const double f = a->a_w.w_float;
        if (std::isnan(f)) return 0;
        if (f >= static_cast<double>(limits::max())) return limits::max();
        if (f <= static_cast<double>(limits::min())) return limits::min();
        return static_cast<t_atom_long>(f);
    }
    return 0;
}

t_atom_float atom_getfloat(const t_atom *a) {
    if (!a) return 0;
    if (a->a_type == A_FLOAT) return a->a_w.w_float;
    if (a->a_type == A_LONG) return static_cast<t_atom_float>(a->a_w.w_long);
    return 0;
}

t_symbol *atom_getsym(const t_atom *a) {
    if (a && a->a_type == A_SYM && a->a_w.w_sym) return a->a_w.w_sym;
    return gensym("");
}

void *atom_getobj(const t_atom *a) {
    if (a && a->a_type == A_OBJ) return a->a_w.w_obj;
    return nullptr;
}

t_max_err atom_setlong(t_atom *a, t_atom_long b) {
    if (!a) return MAX_ERR_INVALID_PTR;
    a->a_type = A_LONG;
    a->a_w.w_long = b;
    return MAX_ERR_NONE;
}

t_max_err atom_setfloat(t_atom *a, double b) {
    if (!a) return MAX_ERR_INVALID_PTR;
    a->a_type = A_FLOAT;
    a->a_w.w_float = static_cast<t_atom_float>(b);
    return MAX_ERR_NONE;
}

t_max_err atom_setsym(t_atom *a, const t_symbol *b) {
    if (!a) return MAX_ERR_INVALID_PTR;
    a->a_type = A_SYM;
    a->a_w.w_sym = b ? const_cast<t_symbol *>(b) : gensym("");
    return MAX_ERR_NONE;
}

t_max_err atom_setobj(t_atom *a, void *b) {
    if (!a) return MAX_ERR_INVALID_PTR;
    a->a_type = A_OBJ;
    a->a_w.w_obj = static_cast<t_object *>(b);
    return MAX_ERR_NONE;
}

t_max_err atom_alloc_array(long minsize, long *ac, t_atom **av, char *alloc) {
    if (!ac || !av) return MAX_ERR_INVALID_PTR;
    if (minsize < 1) minsize = 1;
    if (*ac >= minsize && *av) {
        if (alloc) *alloc = 0;
        return MAX_ERR_NONE;
    }
    // A caller's array that is too small is not ours to free: a new one replaces it.
    auto *mem =
        reinterpret_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(minsize) * sizeof(t_atom)));
    if (!mem) return MAX_ERR_OUT_OF_MEM;
    *av = mem;
    *ac = minsize;
    if (alloc) *alloc = 1;
    return MAX_ERR_NONE;
}

t_max_err atom_alloc(long *ac, t_atom **av, char *alloc) {
    return atom_alloc_array(1, ac, av, alloc);
}

}  // extern "C"
