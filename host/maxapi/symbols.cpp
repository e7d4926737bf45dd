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

 private:
  std::mutex mu_;
  std::unordered_map<std::string, t_symbol *> table_;
};

SymbolTable &symbols() {
  static auto *table = new SymbolTable;
  return *table;
}

}  // namespace

extern "C" {

t_symbol *gensym(const char *s) { return symbols().intern(s ? s : ""); }

t_symbol *gensym_tr(const char *s) { return gensym(s); }

const char *str_tr(const char *s) { return s; }

t_common_symbols_table *common_symbols_gettable(void) {
  static t_common_symbols_table *table = [] {
    auto *t = new t_common_symbols_table;
    t->s_nothing = gensym("");
    t->s_new = gensym("new");
    t->s_free = gensym("free");
    t->s_assist = gensym("assist");
    t->s_bang = gensym("bang");
    t->s_int = gensym("int");
    t->s_float = gensym("float");
    t->s_list = gensym("list");
    t->s_anything = gensym("anything");
    t->s_symbol = gensym("symbol");
    t->s_set = gensym("set");
    t->s_box = gensym("box");
    t->s_nobox = gensym("nobox");
    t->s_char = gensym("char");
    t->s_long = gensym("long");
    t->s_atom_long = gensym("atom_long");
    t->s_float32 = gensym("float32");
    t->s_float64 = gensym("float64");
    t->s_atom = gensym("atom");
    t->s_label = gensym("label");
    t->s_style = gensym("style");
    t->s_category = gensym("category");
    t->s_order = gensym("order");
    t->s_enumvals = gensym("enumvals");
    t->s_get = gensym("get");
    t->s_setmethod = gensym("setmethod");
    return t;
  }();
  return table;
}

t_ptr sysmem_newptr(long size) {
  return static_cast<t_ptr>(std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1));
}

t_ptr sysmem_newptrclear(long size) {
  return static_cast<t_ptr>(std::calloc(size > 0 ? static_cast<std::size_t>(size) : 1, 1));
}

void sysmem_freeptr(void *ptr) { std::free(ptr); }

long atom_gettype(const t_atom *a) { return a ? static_cast<long>(a->a_type) : static_cast<long>(A_NOTHING); }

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

t_max_err atom_setsym(t_atom *a, t_symbol *b) {
  if (!a) return MAX_ERR_INVALID_PTR;
  a->a_type = A_SYM;
  a->a_w.w_sym = b ? b : gensym("");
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
  auto *mem = reinterpret_cast<t_atom *>(sysmem_newptrclear(minsize * static_cast<long>(sizeof(t_atom))));
  if (!mem) return MAX_ERR_OUT_OF_MEM;
  *av = mem;
  *ac = minsize;
  if (alloc) *alloc = 1;
  return MAX_ERR_NONE;
}

t_max_err atom_alloc(long *ac, t_atom **av, char *alloc) { return atom_alloc_array(1, ac, av, alloc); }

}  // extern "C"
