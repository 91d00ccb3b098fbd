// The two halves of the Pd binding and what passes between them.
//
// The objects' host operations (max_host.cpp) and the Pd side (pd_host.cpp)
// cannot share a translation unit: both interfaces name their own t_object,
// t_symbol, t_atom, gensym, class_new, outlet_new and so on. Each half
// includes one of the two interfaces and this header, which speaks only in
// plain C types: texts, doubles and opaque pointers.
//
// Functions named rigpd_* are implemented by the Pd side and called by the
// host operations; functions named rigmax_* go the other way.
#ifndef RIG_TOOLS_PD_BRIDGE_H
#define RIG_TOOLS_PD_BRIDGE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// One message argument or outlet atom: a number or a symbol's text.
typedef struct rigpd_value {
    const char *name; // the symbol's text; null for a number
    double number;    // the number; 0 for a symbol
} rigpd_value;

// How a registered routine is called, as far as Pd delivers it.
enum rigpd_shape {
    RIGPD_PLAIN = 0,  // no argument
    RIGPD_NUMBER = 1, // one number (0 when the message has none)
    RIGPD_GIMME = 2   // selector, count and arguments
};

typedef struct rigpd_class rigpd_class;

// ---- Pd side: memory, classes, outlets, console ------------------------

// Pd's allocator; `size` bytes, cleared. Null when Pd has no memory.
void *rigpd_getbytes(size_t size);
// Returns a block of rigpd_getbytes with the size it was asked for.
void rigpd_freebytes(void *block, size_t size);

// Makes the Pd class `name` for the objects' class `max_class`; instances
// are created with any arguments. Null when Pd refuses the class.
rigpd_class *rigpd_class_new(const char *name, void *max_class);
// Answers `selector` with the objects' routine in `slot` (below
// RIGPD_SLOTS) of the class, called as `shape` says. "float" is Pd's
// float method, "bang" and "list" Pd's own; any other selector by name.
void rigpd_class_add(rigpd_class *c, const char *selector, int shape, int slot);
// The number of routine slots a class has.
enum { RIGPD_SLOTS = 16 };

// A new outlet of the Pd instance `instance` for any message.
void *rigpd_outlet_new(void *instance);
// Sends `argc` values through `outlet`: as a list when `selector` is null,
// else as the message `selector`.
void rigpd_outlet_send(void *outlet, const char *selector, int argc, const rigpd_value *values);

// An error line tied to the Pd instance (may be null), and a notice.
void rigpd_error(void *instance, const char *text);
void rigpd_post(const char *text);

// ---- host operations side: creation, delivery, destruction -------------

// Creates an object of `max_class` for the new Pd instance `instance` with
// the creation arguments; the object's record, or null when creation failed.
void *rigmax_create(void *max_class, void *instance, int argc, const rigpd_value *values);
// Delivers one message to the routine in `slot` of the record's class.
void rigmax_deliver(void *record, int slot, const char *selector, int argc, const rigpd_value *values);
// Runs the record's free routine and releases the record.
void rigmax_destroy(void *record);

#ifdef __cplusplus
}

// Pd's allocator, for the scratch buffers of both halves (scratch.h).
struct pd_alloc {
    static void *allocate(size_t bytes) { return rigpd_getbytes(bytes); }
    static void release(void *block, size_t bytes) { rigpd_freebytes(block, bytes); }
};
#endif

#endif
