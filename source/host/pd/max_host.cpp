// The objects' host operations (max_api.h) on top of the Pd side of the
// binding (bridge.h). This half knows the objects' records, symbols, atoms
// and routine signatures; it never sees a Pd type. Built into each external
// beside the object code, with its operation names kept inside the file the
// external links into (see CMakeLists.txt), since Pd exports the same names.
#include "max_api.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "bridge.h"
#include "console_format.h"
#include "host_core.h"
#include "scratch.h"

// Outlets are Pd's own; the objects hold the Pd outlet pointer as theirs.
struct t_outlet;

namespace {

// The error codes the host operations return; the objects ignore them.
constexpr t_max_err MAX_ERR_NONE = 0;
constexpr t_max_err MAX_ERR_GENERIC = -1;

using host_core::call_answer;
using host_core::call_shape;

// Reads a 0-terminated list of type codes (passed as int) into the shape
// the host calls it with.
call_shape read_shape(int first, va_list codes) {
    bool unterminated = false;
    return host_core::read_shape(first, codes, unterminated);
}

struct method_entry {
    t_symbol *selector;
    method routine;
    call_shape shape;
};

} // namespace

struct t_class : host_core::class_description {
    rigpd_class *pd; // made when the class is registered
    method_entry methods[RIGPD_SLOTS];
    int method_count;
};

namespace {

// Every block handed out (records, sysmem blocks, symbols) starts with this
// header: Pd's allocator needs the size back, and a record carries its
// class and its Pd instance here, out of the objects' sight.
struct alignas(16) block_header {
    size_t size; // of the whole block, header included
    t_class *cls;
    void *instance;
};

void *block_new(size_t payload) {
    const size_t size = sizeof(block_header) + payload;
    auto *header = static_cast<block_header *>(rigpd_getbytes(size));
    if (!header) return nullptr;
    header->size = size;
    header->cls = nullptr;
    header->instance = nullptr;
    return header + 1;
}

// Precondition: `payload` came from block_new.
block_header *header_of(void *payload) { return static_cast<block_header *>(payload) - 1; }

void block_free(void *payload) {
    block_header *const header = header_of(payload);
    rigpd_freebytes(header, header->size);
}

// A small array on the stack, on Pd's heap when it is larger.
template <typename T>
using scratch_array = host_core::scratch_array<T, pd_alloc>;

// ---- symbols: one per text, never released -----------------------------

struct symbol_entry {
    t_symbol symbol;
    symbol_entry *next;
};

constexpr unsigned SYMBOL_BUCKETS = 1024;
symbol_entry *symbol_table[SYMBOL_BUCKETS];

unsigned text_hash(const char *text) {
    unsigned h = 2166136261u;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        h = (h ^ *p) * 16777619u;
    }
    return h % SYMBOL_BUCKETS;
}

// ---- the instance being created ----------------------------------------

// Set by rigmax_create while the creation routine runs: object_alloc links
// the record it makes to this Pd instance.
void *creating_instance = nullptr;

// The Pd instance of a record of object_alloc; null for null.
void *instance_of(void *record) { return record ? header_of(record)->instance : nullptr; }

// ---- console -----------------------------------------------------------

// Formats a printf-style text and writes it to Pd's console, as an error
// tied to `instance` or as a notice.
void console_vprint(void *instance, bool is_error, const char *format, va_list args) {
    host_core::console_vprint<pd_alloc>(format, args, [&](char *text) {
        // Pd ends every console line itself: a text's own final line feed
        // would leave an empty line behind it.
        const size_t end = strlen(text);
        if (end > 0 && text[end - 1] == '\n') text[end - 1] = '\0';
        if (is_error) {
            rigpd_error(instance, text);
        } else {
            rigpd_post(text);
        }
    });
}

// ---- atoms -------------------------------------------------------------

// Every number arrives as a float atom: Pd has no other.
void to_atoms(int argc, const rigpd_value *values, t_atom *atoms) {
    for (int i = 0; i < argc; ++i) {
        if (values[i].name) {
            atoms[i].a_type = A_SYM;
            atoms[i].a_w.w_sym = gensym(values[i].name);
        } else {
            atom_setfloat(&atoms[i], values[i].number);
        }
    }
}

// Integers and floats leave as numbers, symbols as their text; an atom of
// any other type leaves as 0.
void to_values(int argc, const t_atom *atoms, rigpd_value *values) {
    for (int i = 0; i < argc; ++i) {
        values[i].name = nullptr;
        values[i].number = 0.0;
        switch (atoms[i].a_type) {
            case A_LONG:
                values[i].number = static_cast<double>(atoms[i].a_w.w_long);
                break;
            case A_FLOAT:
                values[i].number = atoms[i].a_w.w_float;
                break;
            case A_SYM: {
                const t_symbol *s = atoms[i].a_w.w_sym;
                values[i].name = s && s->s_name ? s->s_name : "";
                break;
            }
            default:
                break;
        }
    }
}

void add_to_pd(t_class *c, int slot) {
    const method_entry &m = c->methods[slot];
    const int shape = m.shape == call_shape::NONE    ? RIGPD_PLAIN
                      : m.shape == call_shape::GIMME ? RIGPD_GIMME
                                                     : RIGPD_NUMBER;
    rigpd_class_add(c->pd, m.selector->s_name, shape, slot);
}

} // namespace

// ---------------------------------------------------------------------------
// The host operations.

// A class whose creation routine is called through the signature its type
// list describes; Pd gets it when it is registered. Null for a null name or
// when there is no memory.
t_class *class_new(const char *name, method mnew, method mfree, long size, method, int type, ...) {
    if (!name) return nullptr;
    auto *c = static_cast<t_class *>(block_new(sizeof(t_class)));
    if (!c) return nullptr;
    va_list codes;
    va_start(codes, type);
    const call_shape creation = read_shape(type, codes);
    va_end(codes);
    static_cast<host_core::class_description &>(*c) = host_core::class_info(name, mnew, mfree, size, creation);
    c->pd = nullptr;
    c->method_count = 0;
    return c;
}

// Adds the routine for one selector, or replaces the one it had; routines
// for the host's own calls (A_CANT) are kept but no Pd message reaches them.
t_max_err class_addmethod(t_class *c, method m, const char *name, ...) {
    if (!c || !name) return MAX_ERR_GENERIC;
    va_list codes;
    va_start(codes, name);
    const int first = va_arg(codes, int);
    const call_shape shape = read_shape(first, codes);
    va_end(codes);
    t_symbol *const selector = gensym(name);
    int slot = 0;
    while (slot < c->method_count && c->methods[slot].selector != selector) ++slot;
    if (slot == RIGPD_SLOTS) {
        rigpd_error(nullptr, "class_addmethod: too many methods");
        return MAX_ERR_GENERIC;
    }
    const bool is_new = slot == c->method_count;
    c->methods[slot] = method_entry{selector, m, shape};
    if (is_new) ++c->method_count;
    if (is_new && c->pd && shape != call_shape::CANT) add_to_pd(c, slot);
    return MAX_ERR_NONE;
}

// Makes the class creatable in Pd under its name, with the routines it has
// so far; those added later are passed on as they come.
t_max_err class_register(t_symbol *, t_class *c) {
    if (!c || c->pd) return MAX_ERR_GENERIC;
    c->pd = rigpd_class_new(c->name->s_name, c);
    if (!c->pd) return MAX_ERR_GENERIC;
    for (int slot = 0; slot < c->method_count; ++slot) {
        if (c->methods[slot].shape != call_shape::CANT) add_to_pd(c, slot);
    }
    return MAX_ERR_NONE;
}

// The one symbol for a text (null reads as the empty text).
t_symbol *gensym(const char *text) {
    if (!text) text = "";
    symbol_entry **bucket = &symbol_table[text_hash(text)];
    for (symbol_entry *e = *bucket; e; e = e->next) {
        if (strcmp(e->symbol.s_name, text) == 0) return &e->symbol;
    }
    const size_t length = strlen(text) + 1;
    auto *e = static_cast<symbol_entry *>(block_new(sizeof(symbol_entry) + length));
    if (!e) return nullptr;
    char *copy = reinterpret_cast<char *>(e + 1);
    memcpy(copy, text, length);
    e->symbol = t_symbol{};
    e->symbol.s_name = copy;
    e->next = *bucket;
    *bucket = e;
    return &e->symbol;
}

// A cleared record of the class's size, linked to the Pd instance being
// created, its header naming the class; null when there is no memory.
void *object_alloc(t_class *c) {
    if (!c) return nullptr;
    size_t size = sizeof(t_object);
    if (c->size > 0 && static_cast<size_t>(c->size) > size) size = static_cast<size_t>(c->size);
    void *const record = block_new(size);
    if (!record) return nullptr;
    header_of(record)->cls = c;
    header_of(record)->instance = creating_instance;
    creating_instance = nullptr;
    static_cast<t_object *>(record)->o_messlist = c;
    return record;
}

// A new outlet of the record's Pd instance, after its earlier ones; null
// for a record that is not an instance's.
void *outlet_new(void *x, const char *) {
    void *const instance = instance_of(x);
    return instance ? rigpd_outlet_new(instance) : nullptr;
}

// Sends the message through the Pd outlet; it is delivered on return.
void *outlet_anything(void *o, t_symbol *s, short argc, t_atom *argv) {
    if (!o) return nullptr;
    const int count = argc > 0 && argv ? argc : 0;
    scratch_array<rigpd_value> values(count);
    if (!values.data()) {
        rigpd_error(nullptr, "outlet: out of memory");
        return nullptr;
    }
    to_values(count, argv, values.data());
    rigpd_outlet_send(o, s && s->s_name ? s->s_name : nullptr, count, values.data());
    return nullptr;
}

// As outlet_anything, as a list whatever `s` is.
void *outlet_list(void *o, t_symbol *, short argc, t_atom *argv) { return outlet_anything(o, nullptr, argc, argv); }

t_max_err atom_setlong(t_atom *a, t_atom_long value) {
    a->a_type = A_LONG;
    a->a_w.w_long = value;
    return MAX_ERR_NONE;
}

t_max_err atom_setfloat(t_atom *a, double value) {
    a->a_type = A_FLOAT;
    a->a_w.w_float = value;
    return MAX_ERR_NONE;
}

// printf-style error line, tied to the Pd instance of `x` (which may be null).
void object_error(t_object *x, const char *format, ...) {
    va_list args;
    va_start(args, format);
    console_vprint(instance_of(x), true, format, args);
    va_end(args);
}

// printf-style notice from `x` (which may be null).
void object_post(t_object *x, const char *format, ...) {
    va_list args;
    va_start(args, format);
    console_vprint(instance_of(x), false, format, args);
    va_end(args);
}

// A block of `size` bytes from Pd's allocator; null for a negative size or
// when there is no memory.
char *sysmem_newptr(long size) {
    if (size < 0) return nullptr;
    return static_cast<char *>(block_new(static_cast<size_t>(size)));
}

// Releases a block of sysmem_newptr; null is ignored.
void sysmem_freeptr(void *block) {
    if (block) block_free(block);
}

// The host's mutex calls do nothing: Pd delivers every message, and runs
// every object, on its one thread, so no two methods of an instance meet.
// The handle is null and every call succeeds.
long systhread_mutex_new(t_systhread_mutex *pmutex, long) {
    if (pmutex) *pmutex = nullptr;
    return 0;
}

long systhread_mutex_lock(t_systhread_mutex) { return 0; }
long systhread_mutex_unlock(t_systhread_mutex) { return 0; }
long systhread_mutex_trylock(t_systhread_mutex) { return 0; }
long systhread_mutex_free(t_systhread_mutex) { return 0; }

// ---------------------------------------------------------------------------
// Calls from the Pd side.

void *rigmax_create(void *max_class, void *instance, int argc, const rigpd_value *values) {
    auto *c = static_cast<t_class *>(max_class);
    if (!c || !c->create) return nullptr;
    scratch_array<t_atom> atoms(argc);
    if (!atoms.data()) return nullptr;
    to_atoms(argc, values, atoms.data());
    creating_instance = instance;
    void *x = nullptr;
    host_core::create_by_shape(c->create, c->creation, c->name, argc, atoms.data(), x);
    creating_instance = nullptr;
    return x;
}

// Pd checks a number argument before it calls: a routine of one integer or
// float argument always gets a number.
void rigmax_deliver(void *record, int slot, const char *selector, int argc, const rigpd_value *values) {
    if (!record) return;
    const t_class *c = header_of(record)->cls;
    if (!c || slot < 0 || slot >= c->method_count) return;
    const method_entry &m = c->methods[slot];
    if (!m.routine) return;
    scratch_array<t_atom> atoms(argc);
    if (!atoms.data()) {
        rigpd_error(instance_of(record), "out of memory");
        return;
    }
    to_atoms(argc, values, atoms.data());
    host_core::call_by_shape(m.routine, m.shape, static_cast<t_object *>(record),
                             gensym(selector ? selector : m.selector->s_name), argc, atoms.data());
}

void rigmax_destroy(void *record) {
    if (!record) return;
    const t_class *c = header_of(record)->cls;
    if (c && c->destroy) reinterpret_cast<void (*)(t_object *)>(c->destroy)(static_cast<t_object *>(record));
    block_free(record);
}
