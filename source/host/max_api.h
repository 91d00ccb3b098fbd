// The host's C interface, as far as the objects of this project use it:
// the object header, symbols, atoms, the argument type codes, the
// fourteen operations and the five calls of the host's mutex. The host (or
// the stand-in host of this project) provides the operations; a plug-in
// only declares and calls them.
#ifndef RIG_TOOLS_MAX_API_H
#define RIG_TOOLS_MAX_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
// MAXAPI_LINKED_IN: the host operations are linked into the plug-in's own
// file (the Pd externals), so nothing is imported, and the file exports
// its own entry instead of the plug-in's.
#  if defined(MAXAPI_BUILDING_HOST)
#    define MAXAPI_FUNC __declspec(dllexport)
#  elif defined(MAXAPI_LINKED_IN)
#    define MAXAPI_FUNC
#  else
#    define MAXAPI_FUNC __declspec(dllimport)
#  endif
#  if defined(MAXAPI_LINKED_IN)
#    define PLUGIN_ENTRY
#  else
#    define PLUGIN_ENTRY __declspec(dllexport)
#  endif
#else
#  define MAXAPI_FUNC __attribute__((visibility("default")))
#  define PLUGIN_ENTRY __attribute__((visibility("default")))
#endif

typedef int64_t t_atom_long;
typedef double t_atom_float;

// The host's error code: a pointer-sized integer. The objects ignore it.
typedef intptr_t t_max_err;

// A registered routine of any signature; the host casts it back to the
// signature its argument type codes describe before calling it.
typedef void (*method)(void);

typedef struct t_class t_class;
typedef struct t_outlet t_outlet;

// The host's mutex: an opaque handle from systhread_mutex_new. The host
// may call two methods of one instance at once from two threads (its
// scheduler's and its user interface's), so every instance guards its state
// with one.
typedef struct t_systhread_mutex_record *t_systhread_mutex;

// The kinds of systhread_mutex_new: a plain lock; one that answers a
// relock or a foreign unlock with an error; one its holder may lock again.
enum { SYSTHREAD_MUTEX_NORMAL = 0, SYSTHREAD_MUTEX_ERRORCHECK = 1, SYSTHREAD_MUTEX_RECURSIVE = 2 };

// Every instance record starts with this header: four pointer-sized words
// (message list, magic number, inlets, outlets) that the host fills in and
// owns. The object never reads or writes it.
typedef struct t_object {
    void *o_messlist;
    intptr_t o_magic;
    void *o_inlet;
    void *o_outlet;
} t_object;

// One unique symbol per text (from gensym); compare by pointer. The second
// word is the host's; the objects only read the name.
typedef struct t_symbol {
    const char *s_name;
    void *s_thing;
} t_symbol;

// Argument type codes of class_new / class_addmethod and atom types.
enum {
    A_NOTHING = 0, // ends every type list
    A_LONG = 1,    // one 64-bit integer
    A_FLOAT = 2,   // one double
    A_SYM = 3,     // a symbol (atom type only)
    A_GIMME = 8,   // selector symbol, count, atom array
    A_CANT = 9     // arguments of the host's own choosing; no message reaches it
};

typedef union t_word {
    t_atom_long w_long;
    t_atom_float w_float;
    t_symbol *w_sym;
} t_word;

// A tagged value; atom arrays are contiguous.
typedef struct t_atom {
    short a_type;
    t_word a_w;
} t_atom;

// The first type code is declared int, not short: it is the last named
// parameter before the type list, and a short there would make reading the
// list undefined. It travels in the same register either way.
MAXAPI_FUNC t_class *class_new(const char *name, method mnew, method mfree, long size, method mmenu, int type, ...);
MAXAPI_FUNC t_max_err class_addmethod(t_class *c, method m, const char *name, ...);
MAXAPI_FUNC t_max_err class_register(t_symbol *name_space, t_class *c);
MAXAPI_FUNC t_symbol *gensym(const char *text);
MAXAPI_FUNC void *object_alloc(t_class *c);
MAXAPI_FUNC void *outlet_new(void *x, const char *type);
MAXAPI_FUNC void *outlet_anything(void *o, t_symbol *s, short argc, t_atom *argv);
MAXAPI_FUNC void *outlet_list(void *o, t_symbol *s, short argc, t_atom *argv);
MAXAPI_FUNC t_max_err atom_setlong(t_atom *a, t_atom_long value);
MAXAPI_FUNC t_max_err atom_setfloat(t_atom *a, double value);
MAXAPI_FUNC void object_error(t_object *x, const char *format, ...);
MAXAPI_FUNC void object_post(t_object *x, const char *format, ...);
MAXAPI_FUNC char *sysmem_newptr(long size);
MAXAPI_FUNC void sysmem_freeptr(void *block);
// Each returns 0 on success. _new stores the handle in *pmutex; _trylock
// answers non-zero when another thread holds the lock; _free releases an
// unlocked mutex.
MAXAPI_FUNC long systhread_mutex_new(t_systhread_mutex *pmutex, long flags);
MAXAPI_FUNC long systhread_mutex_lock(t_systhread_mutex mutex);
MAXAPI_FUNC long systhread_mutex_unlock(t_systhread_mutex mutex);
MAXAPI_FUNC long systhread_mutex_trylock(t_systhread_mutex mutex);
MAXAPI_FUNC long systhread_mutex_free(t_systhread_mutex mutex);

#ifdef __cplusplus
} // extern "C"

// The host's binary layout on every 64-bit target we build for.
static_assert(sizeof(t_object) == 32 && alignof(t_object) == 8, "object header: four 8-byte words");
static_assert(sizeof(t_symbol) == 16, "symbol: name and binding");
static_assert(sizeof(t_atom) == 16 && offsetof(t_atom, a_w) == 8, "atom: type code, value at offset 8");
static_assert(sizeof(t_atom_long) == 8 && sizeof(t_atom_float) == 8, "atom integer and float: 64 bits");
static_assert(sizeof(t_max_err) == sizeof(void *), "error code: pointer-sized");
static_assert(sizeof(t_systhread_mutex) == sizeof(void *), "mutex handle: one pointer");

// Registration helper: any routine becomes a `method` for class_new and
// class_addmethod; the host calls it back through its real signature.
template <typename F>
inline method as_method(F *routine) {
    return reinterpret_cast<method>(routine);
}
#endif

#endif
