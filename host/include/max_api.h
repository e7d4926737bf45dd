/*
 * max_api.h - the Max API as externals of this package use it.
 *
 * Externals include this one header for everything they call on the Max host:
 * types, atoms and symbols, class and attribute registration, outlets, clocks
 * and console lines. The names, C signatures, type names and layouts are the
 * ones of the Max SDK (ext.h and ext_obex.h), so an external that compiles
 * against this header also compiles against the real SDK. Nothing here is
 * particular to our own host: what the host adds for tests and for the
 * command-line host lives in <maxhost/host.h>, which externals never include.
 *
 * Functions are imported from the MaxAPI library (libMaxAPI.so here,
 * MaxAPI.dll on Windows), exactly as from the real host.
 *
 * Usable from C and C++.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h> /* sprintf fills the assistance buffer */
#include <string.h>

/* ----------------------------------------------------------------------------
 * Export and import
 * ------------------------------------------------------------------------- */

/* Marks an external's entry point for export from its library. */
#ifndef C74_EXPORT
#ifdef _WIN32
#define C74_EXPORT __declspec(dllexport)
#else
#define C74_EXPORT __attribute__((visibility("default")))
#endif
#endif

/* Functions of the host library: imported by externals, exported by the library
 * itself (which defines ZEL_MAXAPI_BUILDING while it compiles). */
#ifndef ZEL_MAXAPI_FN
#ifdef _WIN32
#ifdef ZEL_MAXAPI_BUILDING
#define ZEL_MAXAPI_FN __declspec(dllexport)
#else
#define ZEL_MAXAPI_FN __declspec(dllimport)
#endif
#else
#define ZEL_MAXAPI_FN __attribute__((visibility("default")))
#endif
#endif

#ifdef __cplusplus
#define ZEL_MAXAPI_BEGIN_C extern "C" {
#define ZEL_MAXAPI_END_C }
#else
#define ZEL_MAXAPI_BEGIN_C
#define ZEL_MAXAPI_END_C
#endif

ZEL_MAXAPI_BEGIN_C

/* ----------------------------------------------------------------------------
 * Basic types
 * ------------------------------------------------------------------------- */

typedef intptr_t t_ptr_int;    /* pointer-sized signed integer */
typedef uintptr_t t_ptr_uint;  /* pointer-sized unsigned integer */
typedef t_ptr_uint t_ptr_size; /* pointer-sized count, like size_t */
typedef char *t_ptr;           /* a block of bytes from sysmem_newptr */
typedef int8_t t_int8;
typedef uint8_t t_uint8;
typedef int16_t t_int16;
typedef uint16_t t_uint16;
typedef int32_t t_int32;
typedef uint32_t t_uint32;
typedef int64_t t_int64;
typedef uint64_t t_uint64;

typedef t_ptr_int t_atom_long; /* integer value of an atom */
typedef t_ptr_uint t_atom_ulong;
typedef t_ptr_int t_max_err; /* result of most API calls, MAX_ERR_NONE on success */

#if defined(_WIN64) || defined(__LP64__) || defined(__x86_64__) || defined(__aarch64__) || \
    (defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 8)
typedef double t_atom_float; /* 64-bit targets */
#else
typedef float t_atom_float; /* 32-bit targets */
#endif

/* Registered functions of every kind are cast to this type. */
typedef void *(*method)(void *);

/* Error codes (t_max_err). */
typedef enum {
    MAX_ERR_NONE = 0,
    MAX_ERR_GENERIC = -1,
    MAX_ERR_INVALID_PTR = -2,
    MAX_ERR_DUPLICATE = -3,
    MAX_ERR_OUT_OF_MEM = -4
} e_max_errorcodes;

/* Atom type codes, also the argument type codes of class_new and class_addmethod. */
typedef enum {
    A_NOTHING = 0,  /* empty atom; ends a type list */
    A_LONG = 1,     /* integer */
    A_FLOAT = 2,    /* floating point */
    A_SYM = 3,      /* symbol */
    A_OBJ = 4,      /* object pointer */
    A_DEFLONG = 5,  /* integer argument, 0 when absent */
    A_DEFFLOAT = 6, /* float argument, 0 when absent */
    A_DEFSYM = 7,   /* symbol argument, the empty symbol when absent */
    A_GIMME = 8,    /* the whole atom list: (t_symbol *s, long argc, t_atom *argv) */
    A_CANT = 9,     /* called by the host or by object_method only, never from a patch */
    A_SEMI = 10,    /* semicolon */
    A_COMMA = 11    /* comma */
} e_max_atomtypes;

/* Struct tags carry a prefix so that they never meet C++ names of the same
 * spelling (c74::min::atom, c74::min::outlet) under a using-directive; code
 * names the types only through their t_ typedefs. */
struct maxapi_object;
struct maxapi_messlist;
struct maxapi_inlet;
struct maxapi_outlet;

/* The message-layer structs have the SDK's layout: 2-byte packing on 32-bit
 * Windows, the default alignment everywhere else (sizes checked below). */
#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(push, 2)
#endif

/* The header at the start of every object record. */
typedef struct maxapi_object {
    struct maxapi_messlist *o_messlist;
    t_ptr_int o_magic;
    struct maxapi_inlet *o_inlet;
    struct maxapi_outlet *o_outlet;
} t_object;

/* An interned string; only gensym makes them, so equal names are equal pointers. */
typedef struct maxapi_symbol {
    char *s_name;
    struct maxapi_object *s_thing;
} t_symbol;

union maxapi_word {
    t_atom_long w_long;
    t_atom_float w_float;
    struct maxapi_symbol *w_sym;
    struct maxapi_object *w_obj;
};

/* A tagged value: a_type is one of A_NOTHING, A_LONG, A_FLOAT, A_SYM, A_OBJ, A_SEMI, A_COMMA. */
typedef struct maxapi_atom {
    short a_type;
    union maxapi_word a_w;
} t_atom;

#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(pop)
#endif

#ifdef __cplusplus
#define ZEL_MAXAPI_LAYOUT(cond, what) static_assert(cond, what)
#else
#define ZEL_MAXAPI_LAYOUT(cond, what) _Static_assert(cond, what)
#endif
#if defined(_WIN32) && !defined(_WIN64)
ZEL_MAXAPI_LAYOUT(sizeof(t_atom_long) == 4 && sizeof(t_atom_float) == 4,
                  "32-bit Windows: 32-bit atom values");
ZEL_MAXAPI_LAYOUT(sizeof(t_atom) == 6 && offsetof(t_atom, a_w) == 2,
                  "32-bit Windows: t_atom packed to 2 bytes");
ZEL_MAXAPI_LAYOUT(sizeof(t_object) == 16 && sizeof(t_symbol) == 8, "32-bit Windows: t_object, t_symbol");
#elif UINTPTR_MAX == UINT64_MAX
ZEL_MAXAPI_LAYOUT(sizeof(t_atom_long) == 8 && sizeof(t_atom_float) == 8, "64-bit: 64-bit atom values");
ZEL_MAXAPI_LAYOUT(sizeof(t_atom) == 16 && offsetof(t_atom, a_w) == 8, "64-bit: t_atom");
ZEL_MAXAPI_LAYOUT(sizeof(t_object) == 32 && sizeof(t_symbol) == 16, "64-bit: t_object, t_symbol");
#endif
#undef ZEL_MAXAPI_LAYOUT

typedef struct maxapi_class t_class;   /* opaque */
typedef struct maxapi_outlet t_outlet; /* opaque */
typedef struct maxapi_clock t_clock;   /* opaque */

/* The table of the host's common symbols, which common_symbols_gettable returns.
 * Max's has a version number and well over a thousand fields; the externals
 * never read it, so its fields are not declared here. */
typedef struct _common_symbols_table t_common_symbols_table;

/* Name space in which patch boxes look up classes. */
#define CLASS_BOX gensym("box")
#define CLASS_NOBOX gensym("nobox")

/* Values of the m argument of an "assist" method. */
#define ASSIST_INLET 1
#define ASSIST_OUTLET 2

/* Attribute flags. */
#define ATTR_FLAGS_NONE 0x0000
#define ATTR_GET_OPAQUE 0x0001      /* no getter at all */
#define ATTR_SET_OPAQUE 0x0002      /* no setter at all */
#define ATTR_GET_OPAQUE_USER 0x0100 /* not readable from a patch */
#define ATTR_SET_OPAQUE_USER 0x0200 /* not settable from a patch (read-only) */

/* ----------------------------------------------------------------------------
 * Entry points of an external: the host calls one of them once, at load.
 * ext_main is tried first, then main.
 * ------------------------------------------------------------------------- */

C74_EXPORT void ext_main(void *r);

/* ----------------------------------------------------------------------------
 * Symbols and memory
 * ------------------------------------------------------------------------- */

ZEL_MAXAPI_FN t_symbol *gensym(const char *s);
/* Translated symbol and text (the host's localisation; English only here). */
ZEL_MAXAPI_FN t_symbol *gensym_tr(const char *s);
ZEL_MAXAPI_FN char *str_tr(const char *s);
ZEL_MAXAPI_FN t_common_symbols_table *common_symbols_gettable(void);

ZEL_MAXAPI_FN t_ptr sysmem_newptr(t_ptr_size size);
ZEL_MAXAPI_FN t_ptr sysmem_newptrclear(t_ptr_size size);
ZEL_MAXAPI_FN void sysmem_freeptr(void *ptr);

/* ----------------------------------------------------------------------------
 * Atoms
 * ------------------------------------------------------------------------- */

ZEL_MAXAPI_FN long atom_gettype(const t_atom *a);
/* An integer for A_LONG, the float truncated for A_FLOAT, else 0. */
ZEL_MAXAPI_FN t_atom_long atom_getlong(const t_atom *a);
/* The float for A_FLOAT, the integer converted for A_LONG, else 0. */
ZEL_MAXAPI_FN t_atom_float atom_getfloat(const t_atom *a);
/* The symbol for A_SYM, else the empty symbol. */
ZEL_MAXAPI_FN t_symbol *atom_getsym(const t_atom *a);
ZEL_MAXAPI_FN void *atom_getobj(const t_atom *a);
ZEL_MAXAPI_FN t_max_err atom_setlong(t_atom *a, t_atom_long b);
ZEL_MAXAPI_FN t_max_err atom_setfloat(t_atom *a, double b);
ZEL_MAXAPI_FN t_max_err atom_setsym(t_atom *a, const t_symbol *b);
ZEL_MAXAPI_FN t_max_err atom_setobj(t_atom *a, void *b);
/* Makes sure *av holds at least one atom: when *ac and *av are set it uses them
 * (*alloc = 0), else it allocates one atom with sysmem_newptr (*ac = 1,
 * *alloc = 1). Custom attribute getters call it. */
ZEL_MAXAPI_FN t_max_err atom_alloc(long *ac, t_atom **av, char *alloc);
/* The same for at least minsize atoms. */
ZEL_MAXAPI_FN t_max_err atom_alloc_array(long minsize, long *ac, t_atom **av, char *alloc);

/* ----------------------------------------------------------------------------
 * Classes
 * ------------------------------------------------------------------------- */

/* The type list after 'type' ends with 0. With A_GIMME the creator is called as
 * (t_symbol *s, long argc, t_atom *argv) and returns the instance or null. */
ZEL_MAXAPI_FN t_class *class_new(const char *name, method mnew, method mfree, long size, method mmenu,
                                 short type, ...);
/* The type list after 'name' ends with 0. Handlers get the instance first. */
ZEL_MAXAPI_FN t_max_err class_addmethod(t_class *c, method m, const char *name, ...);
ZEL_MAXAPI_FN t_max_err class_register(t_symbol *name_space, t_class *c);
ZEL_MAXAPI_FN t_class *class_findbyname(t_symbol *name_space, t_symbol *classname);

/* ----------------------------------------------------------------------------
 * Objects
 * ------------------------------------------------------------------------- */

/* The instance: its header set by the host, every byte after it zero; null when
 * memory runs out. */
ZEL_MAXAPI_FN void *object_alloc(t_class *c);
/* Calls the class's free function and releases the instance; for a clock, stops
 * and frees it. */
ZEL_MAXAPI_FN void freeobject(t_object *op);
ZEL_MAXAPI_FN t_max_err object_free(void *x);
ZEL_MAXAPI_FN t_symbol *object_classname(void *x);
/* Sends a message to an object. Attributes answer "setmethod" with the arguments
 * ("get" or "set" as a symbol, the new accessor as a method; null restores the
 * host's own accessor) and "getname" (returns the attribute's name symbol). */
ZEL_MAXAPI_FN void *object_method(void *x, t_symbol *s, ...);
/* 64-bit code calls object_method through this export, with the receiver, the
 * selector and eight arguments, each widened to a pointer; absent ones are 0.
 * (The x64 calling convention passes variadic and fixed arguments alike only
 * for pointer-sized integers, so 64-bit Max takes them this way.) */
ZEL_MAXAPI_FN void *object_method_imp(void *x, void *sym, void *p1, void *p2, void *p3, void *p4, void *p5,
                                      void *p6, void *p7, void *p8);
#if UINTPTR_MAX == UINT64_MAX
#define ZEL_MAXAPI_ARG(a) ((void *)(t_atom_long)(a))
#define ZEL_MAXAPI_COUNT(...) ZEL_MAXAPI_COUNT_(__VA_ARGS__, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define ZEL_MAXAPI_COUNT_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, n, ...) n
#define ZEL_MAXAPI_JOIN(a, b) ZEL_MAXAPI_JOIN_(a, b)
#define ZEL_MAXAPI_JOIN_(a, b) a##b
#define ZEL_MAXAPI_METHOD_2(x, s) \
    object_method_imp(ZEL_MAXAPI_ARG(x), ZEL_MAXAPI_ARG(s), 0, 0, 0, 0, 0, 0, 0, 0)
#define ZEL_MAXAPI_METHOD_3(x, s, a) \
    object_method_imp(ZEL_MAXAPI_ARG(x), ZEL_MAXAPI_ARG(s), ZEL_MAXAPI_ARG(a), 0, 0, 0, 0, 0, 0, 0)
#define ZEL_MAXAPI_METHOD_4(x, s, a, b)                                                                    \
    object_method_imp(ZEL_MAXAPI_ARG(x), ZEL_MAXAPI_ARG(s), ZEL_MAXAPI_ARG(a), ZEL_MAXAPI_ARG(b), 0, 0, 0, \
                      0, 0, 0)
#define ZEL_MAXAPI_METHOD_5(x, s, a, b, c)                                                        \
    object_method_imp(ZEL_MAXAPI_ARG(x), ZEL_MAXAPI_ARG(s), ZEL_MAXAPI_ARG(a), ZEL_MAXAPI_ARG(b), \
                      ZEL_MAXAPI_ARG(c), 0, 0, 0, 0, 0)
#define ZEL_MAXAPI_METHOD_6(x, s, a, b, c, d)                                                     \
    object_method_imp(ZEL_MAXAPI_ARG(x), ZEL_MAXAPI_ARG(s), ZEL_MAXAPI_ARG(a), ZEL_MAXAPI_ARG(b), \
                      ZEL_MAXAPI_ARG(c), ZEL_MAXAPI_ARG(d), 0, 0, 0, 0)
#define object_method(...) ZEL_MAXAPI_JOIN(ZEL_MAXAPI_METHOD_, ZEL_MAXAPI_COUNT(__VA_ARGS__))(__VA_ARGS__)
#endif

/* ----------------------------------------------------------------------------
 * Attributes
 * ------------------------------------------------------------------------- */

/* An attribute stored at byte 'offset' of the instance, of type "char", "long",
 * "atom_long", "int32", "float32", "float64", "symbol" or "atom". Null mget or
 * mset keeps the host's accessor for that type.
 * Custom setter: t_max_err (t_object *x, t_object *attr, long argc, t_atom *argv).
 * Custom getter: t_max_err (t_object *x, t_object *attr, long *argc, t_atom **argv). */
ZEL_MAXAPI_FN t_object *attr_offset_new(const char *name, const t_symbol *type, long flags, method mget,
                                        method mset, long offset);
/* An array attribute of up to 'size' values at 'offset', with its count kept as a
 * long at 'offsetcount'. */
ZEL_MAXAPI_FN t_object *attr_offset_array_new(const char *name, t_symbol *type, long size, long flags,
                                              method mget, method mset, long offsetcount, long offset);
ZEL_MAXAPI_FN t_max_err class_addattr(t_class *c, t_object *attr);
ZEL_MAXAPI_FN void *class_attr_get(t_class *x, t_symbol *attrname);
/* Every numeric value set through the attribute is clipped before the setter runs. */
ZEL_MAXAPI_FN t_max_err attr_addfilter_clip(void *attr, double min, double max, long usemin, long usemax);
/* Attribute metadata ("label", "style", "category", "order", "enumvals", ...).
 * fmt: one letter per value, 's' a t_symbol *, 'l' or 'i' a long, 'f' or 'd' a double. */
ZEL_MAXAPI_FN t_max_err class_attr_addattr_format(t_class *c, const char *attrname, const char *attrname2,
                                                  const t_symbol *type, long flags, const char *fmt, ...);
/* The same with the value given as text, parsed into atoms (double quotes keep
 * blanks within one symbol). */
ZEL_MAXAPI_FN t_max_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *attrname2,
                                                 t_symbol *type, long flags, const char *parsestr);

/* Set an attribute of an instance, through its clip filter and its setter. */
ZEL_MAXAPI_FN t_max_err object_attr_setlong(void *x, t_symbol *s, t_atom_long c);
ZEL_MAXAPI_FN t_max_err object_attr_setfloat(void *x, t_symbol *s, t_atom_float c);
ZEL_MAXAPI_FN t_max_err object_attr_setsym(void *x, t_symbol *s, t_symbol *c);
ZEL_MAXAPI_FN t_max_err object_attr_setvalueof(void *x, t_symbol *s, long argc, t_atom *argv);
/* Read an attribute of an instance through its getter. */
ZEL_MAXAPI_FN t_atom_long object_attr_getlong(void *x, t_symbol *s);
ZEL_MAXAPI_FN t_atom_float object_attr_getfloat(void *x, t_symbol *s);
ZEL_MAXAPI_FN t_symbol *object_attr_getsym(void *x, t_symbol *s);
/* *argc and *argv as a custom getter fills them; free *argv with sysmem_freeptr. */
ZEL_MAXAPI_FN t_max_err object_attr_getvalueof(void *x, t_symbol *s, long *argc, t_atom **argv);
/* Greys the attribute in the inspector (way non-zero) or un-greys it (way 0). */
ZEL_MAXAPI_FN t_max_err object_attr_setdisabled(t_object *o, t_symbol *attrname, long way);
/* Applies the "@name value..." pairs among a box's arguments, in the order typed. */
ZEL_MAXAPI_FN void attr_args_process(void *x, short ac, t_atom *av);
/* The number of arguments before the first "@name". */
ZEL_MAXAPI_FN long attr_args_offset(short ac, t_atom *av);

/* ----------------------------------------------------------------------------
 * Outlets
 * ------------------------------------------------------------------------- */

/* A new outlet; outlets are made right to left, so the last one made is the
 * leftmost. type: "bang", "int", "float", "list", ... or null for any message. */
ZEL_MAXAPI_FN void *outlet_new(void *x, const char *type);
ZEL_MAXAPI_FN void *outlet_bang(void *o);
ZEL_MAXAPI_FN void *outlet_int(void *o, t_atom_long n);
ZEL_MAXAPI_FN void *outlet_float(void *o, double f);
ZEL_MAXAPI_FN void *outlet_list(void *o, t_symbol *s, short ac, t_atom *av);
ZEL_MAXAPI_FN void *outlet_anything(void *o, const t_symbol *s, short ac, const t_atom *av);

/* ----------------------------------------------------------------------------
 * What the Min-API kit calls besides
 * ------------------------------------------------------------------------- */

typedef struct maxapi_dictionary t_dictionary; /* opaque */

/* An empty dictionary; free it with object_free. This host keeps no entries. */
ZEL_MAXAPI_FN t_dictionary *dictionary_new(void);
/* Non-zero when x is an object of the class named name. */
ZEL_MAXAPI_FN long object_classname_compare(void *x, t_symbol *name);
/* Attaches object_to_attach as a client of x: it gets "notify" (name space,
 * "attr_modified", x, the attribute) after each attribute of x is set. */
ZEL_MAXAPI_FN t_max_err object_attach_byptr_register(void *x, void *object_to_attach,
                                                     t_symbol *reg_name_space);
/* The atoms as one text, in *text (allocated with sysmem_newptr when null) of
 * *textsize bytes with the final zero. Symbols without quotes. */
ZEL_MAXAPI_FN t_max_err atom_gettext(long ac, t_atom *av, long *textsize, char **text, long flags);
/* Attribute metadata given as atoms. */
ZEL_MAXAPI_FN t_max_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *attrname2,
                                                 t_symbol *type, long flags, long ac, t_atom *av);

/* ----------------------------------------------------------------------------
 * Files and paths: a folder is a Path ID (never 0), a file a Path ID and a name.
 * The search path is the folders of the externals the host has loaded. Calls
 * that return short give 0 on success.
 * ------------------------------------------------------------------------- */

typedef uint32_t t_fourcc; /* four characters, the first in the high byte */
enum { MAX_PATH_CHARS = 2048, MAX_FILENAME_CHARS = 512 };
enum { TYPELIST_SIZE = 32 };
enum { TYPELIST_MAXFILES = 1, TYPELIST_EXTERNS = 2 };

/* The file types of the kinds in 'include' (externals: this host's one code). */
ZEL_MAXAPI_FN void typelist_make(t_fourcc *types, long include, short *numtypes);
/* Finds name (a file name on the search path, or a full path) among the types
 * listed (any when numtypes is 0): name becomes the file's own name, *outvol
 * its folder, *outtype its type ('fold' for a folder). */
ZEL_MAXAPI_FN short locatefile_extended(char *name, short *outvol, t_fourcc *outtype,
                                        const t_fourcc *filetypelist, short numtypes);
/* The Path ID of the subfolder name of path (path itself for an empty name). */
ZEL_MAXAPI_FN short path_getpath(short path, const char *name, short *outpath);
/* The full path of a file of a folder, with forward slashes. */
ZEL_MAXAPI_FN t_max_err path_toabsolutesystempath(const short in_path, const char *in_filename,
                                                  char *out_filepath);
ZEL_MAXAPI_FN short path_nameconform(const char *src, char *dst, long style, long type);
/* A full path split into its folder's Path ID and the file name ("" for a folder). */
ZEL_MAXAPI_FN short path_frompathname(const char *name, short *path, char *filename);
/* Makes (or finds) the subfolder name of path. */
ZEL_MAXAPI_FN short path_createfolder(const short path, const char *name, short *newpath);
/* Modification dates, in seconds; non-zero result when there is no such folder or file. */
ZEL_MAXAPI_FN short path_getmoddate(short path, t_ptr_uint *date);
ZEL_MAXAPI_FN short path_getfilemoddate(const char *filename, const short path, t_ptr_uint *date);

/* ----------------------------------------------------------------------------
 * Clocks and threads
 * ------------------------------------------------------------------------- */

/* fn later runs with owner as its argument, on the scheduler thread. Free with freeobject. */
ZEL_MAXAPI_FN void *clock_new(void *owner, method fn);
/* (Re)schedules the clock ms milliseconds from now; a pending firing moves. */
ZEL_MAXAPI_FN void clock_delay(void *x, long ms);
ZEL_MAXAPI_FN void clock_fdelay(void *x, double ms);
ZEL_MAXAPI_FN void clock_unset(void *x);
/* The scheduler's current time in milliseconds. */
ZEL_MAXAPI_FN long gettime(void);
ZEL_MAXAPI_FN void clock_getftime(double *time);

ZEL_MAXAPI_FN short systhread_ismainthread(void);
ZEL_MAXAPI_FN short systhread_istimerthread(void);

/* Runs fn(ob, sym, argc, argv) on the main thread: defer at once when already
 * there, defer_low always later. */
ZEL_MAXAPI_FN void *defer(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv);
ZEL_MAXAPI_FN void *defer_low(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv);

/* A queue element: fn(obj) runs on the main thread after qelem_set, once however
 * often it was set before it ran; it is unset just before fn runs, so fn itself
 * (or another thread meanwhile) may set it again. qelem_set may be called from any
 * thread. qelem_free cancels a pending run; called while fn runs on another
 * thread it waits for fn to return. */
typedef void *t_qelem;
ZEL_MAXAPI_FN void *qelem_new(void *obj, method fn);
ZEL_MAXAPI_FN void qelem_set(void *q);
ZEL_MAXAPI_FN void qelem_unset(void *q);
ZEL_MAXAPI_FN void qelem_free(void *x);

/* ----------------------------------------------------------------------------
 * Console
 * ------------------------------------------------------------------------- */

ZEL_MAXAPI_FN void post(const char *fmt, ...);
/* One console line; x may be null. */
ZEL_MAXAPI_FN void object_post(t_object *x, const char *s, ...);
/* One console error line naming x's class. */
ZEL_MAXAPI_FN void object_error(t_object *x, const char *s, ...);
ZEL_MAXAPI_FN void object_warn(t_object *x, const char *s, ...);

ZEL_MAXAPI_END_C
