// What the objects send out through the stand-in host: outlet messages and
// console lines, both handed to the listener the driver set (console lines
// to standard error without one), and the atoms of those messages.
#include "standin_state.h"

#include "console_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

using standin_detail::console_vprint;
using standin_detail::current_listener;
using standin_detail::host;
using standin_detail::host_state;
using standin_detail::listener_set;
using standin_detail::native_held;

namespace {

void deliver_console(t_object *sender, int is_error, const char *text) {
    const listener_set listener = current_listener();
    if (listener.on_console) {
        listener.on_console(listener.context, sender, is_error, text);
    } else {
        std::fprintf(stderr, "%s: %s\n", is_error ? "error" : "post", text);
    }
}

struct heap_alloc {
    static void *allocate(size_t bytes) { return std::malloc(bytes); }
    static void release(void *block, size_t) { std::free(block); }
};

} // namespace

listener_set standin_detail::current_listener() {
    host_state &h = host();
    const native_held held(h.lock);
    return h.listener;
}

void standin_detail::console_vprint(t_object *sender, int is_error, const char *format, va_list args) {
    host_core::console_vprint<heap_alloc>(format, args,
                                          [&](const char *text) { deliver_console(sender, is_error, text); });
}

void standin_detail::console_print(t_object *sender, int is_error, const char *format, ...) {
    va_list args;
    va_start(args, format);
    console_vprint(sender, is_error, format, args);
    va_end(args);
}

// Reports the message to the listener; nothing is kept after the return.
void *outlet_anything(void *o, t_symbol *s, short argc, t_atom *argv) {
    if (!o) return nullptr;
    const listener_set listener = current_listener();
    if (listener.on_outlet) {
        long count = argc > 0 && argv ? argc : 0;
        listener.on_outlet(listener.context, static_cast<t_outlet *>(o)->owner, s, count, argv);
    }
    return nullptr;
}

// As outlet_anything with the selector "list", whatever `s` is.
void *outlet_list(void *o, t_symbol *, short argc, t_atom *argv) {
    return outlet_anything(o, gensym("list"), argc, argv);
}

t_max_err atom_setlong(t_atom *a, t_atom_long value) {
    if (!a) return 1;
    a->a_type = A_LONG;
    a->a_w.w_long = value;
    return 0;
}

t_max_err atom_setfloat(t_atom *a, double value) {
    if (!a) return 1;
    a->a_type = A_FLOAT;
    a->a_w.w_float = value;
    return 0;
}

// printf-style error line from `x` (which may be null).
void object_error(t_object *x, const char *format, ...) {
    va_list args;
    va_start(args, format);
    console_vprint(x, 1, format, args);
    va_end(args);
}

// printf-style notice from `x` (which may be null).
void object_post(t_object *x, const char *format, ...) {
    va_list args;
    va_start(args, format);
    console_vprint(x, 0, format, args);
    va_end(args);
}

// Routes every outlet message and console line to the given callbacks
// (either may be null: outlet messages are then dropped, console lines go
// to standard error).
void standin_set_listener(standin_outlet_fn on_outlet, standin_console_fn on_console, void *context) {
    host_state &h = host();
    const native_held held(h.lock);
    h.listener = listener_set{on_outlet, on_console, context};
}
