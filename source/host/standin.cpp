// The stand-in host: the host operations of max_api.h and the driver
// interface of standin.h, in one shared library (libMaxAPI.so / MaxAPI.dll).
// It behaves as the real host does where the objects can tell, and is
// stricter where that finds faults sooner: fresh memory is filled with a
// non-zero pattern, every block is counted, and any allocation can be made
// to fail on purpose.
#include "standin.h"

#include "console_format.h"
#include "host_core.h"
#include "native_lock.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The host's own records; the objects only ever hold pointers to them.
struct t_outlet {
    t_object *owner;
    t_outlet *next;
};

// Named, not anonymous: t_class below holds these and has external linkage.
namespace standin_detail {

struct method_entry {
    method routine;
    host_core::call_shape shape;
};

} // namespace standin_detail

using host_core::call_answer;
using host_core::call_shape;
using standin_detail::method_entry;
using standin_detail::native_held;
using standin_detail::native_lock;

struct t_class : host_core::class_description {
    std::unordered_map<t_symbol *, method_entry> methods;
};

namespace {

// Code that relies on cleared memory reads this pattern and fails loudly.
constexpr unsigned char FILL_BYTE = 0xA5;

// The number the real host keeps in the second header word of every live
// object; an object whose word differs is no longer valid there.
constexpr intptr_t OBJECT_MAGIC = 1758379419;

// The host's bookkeeping of one instance, kept apart from the record: the
// header words as the host last wrote them, to find an object that wrote
// into its header.
struct record_block {
    t_class *cls;
    t_object header;
};

// Where outlet messages and console lines go (standin_set_listener).
struct listener_set {
    standin_outlet_fn on_outlet = nullptr;
    standin_console_fn on_console = nullptr;
    void *context = nullptr;
};

// Every table below, and the class's method tables, are read and written
// only under `lock`; the host never calls out (a listener, an object's
// routine) while it holds it, since those call back into the host.
struct host_state {
    native_lock lock;
    std::unordered_map<std::string, std::unique_ptr<t_symbol>> symbols;
    std::vector<std::unique_ptr<t_class>> classes;
    std::unordered_map<t_symbol *, t_class *> registered;
    // The blocks of sysmem_newptr not yet released, so that a release of
    // anything else (a double release, a pointer into a block, a block of
    // another allocator) stops the process before it corrupts the heap, and
    // so that the tests find leaks (standin_live_blocks). A released
    // pointer is looked up only, never read through.
    std::unordered_set<void *> sysmem_blocks;
    std::unordered_map<t_object *, record_block> instances;
    long live_outlets = 0;
    long fail_countdown = 0;
    listener_set listener;
};

// Created on first use and never destroyed, so that plug-ins and drivers
// may still call in while the process exits.
host_state &host() {
    static host_state *state = new host_state;
    return *state;
}

// The listener as set now; the caller calls it after the host's lock is
// released.
listener_set current_listener() {
    host_state &h = host();
    const native_held held(h.lock);
    return h.listener;
}

// Counts one allocation attempt; true when this one is to fail. The
// caller holds the host's lock.
bool allocation_fails(host_state &h) {
    if (h.fail_countdown <= 0) return false;
    return --h.fail_countdown == 0;
}

} // namespace

// A misuse that would corrupt memory in the real host: stop at once.
[[noreturn]] void standin_detail::host_fault(const char *what, const void *address) {
    std::fprintf(stderr, "stand-in host: %s (%p)\n", what, address);
    std::abort();
}

namespace {

using standin_detail::host_fault;

// The shape of a 0-terminated list of type codes (passed as int); a list
// without its 0 would have the host read past the caller's arguments.
call_shape read_type_list(int first, va_list codes) {
    bool unterminated = false;
    const call_shape shape = host_core::read_shape(first, codes, unterminated);
    if (unterminated) host_fault("type list not terminated by 0", nullptr);
    return shape;
}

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

// Formats a printf-style text and hands it to the console listener.
void console_vprint(t_object *sender, int is_error, const char *format, va_list args) {
    host_core::console_vprint<heap_alloc>(format, args,
                                          [&](const char *text) { deliver_console(sender, is_error, text); });
}

void console_print(t_object *sender, int is_error, const char *format, ...) {
    va_list args;
    va_start(args, format);
    console_vprint(sender, is_error, format, args);
    va_end(args);
}

const char *class_name_of(const t_class *c) {
    return c && c->name ? c->name->s_name : "";
}

// Stops the host when the object wrote into the header it owns: one line
// naming the class and the first changed word, then exit status 3. Output
// already written is flushed; nothing is delivered after it.
void check_header(const t_object *x, const record_block &instance) {
    static const char *const WORDS[4] = {"message list", "magic number", "inlet list", "outlet list"};
    const void *found[4] = {x->o_messlist, reinterpret_cast<const void *>(x->o_magic), x->o_inlet, x->o_outlet};
    const void *kept[4] = {instance.header.o_messlist, reinterpret_cast<const void *>(instance.header.o_magic),
                           instance.header.o_inlet, instance.header.o_outlet};
    for (int w = 0; w < 4; ++w) {
        if (found[w] == kept[w]) continue;
        std::fflush(nullptr);
        std::fprintf(stderr, "stand-in host: %s wrote into its object header, word %d of 4 (%s); stopped\n",
                     class_name_of(instance.cls), w + 1, WORDS[w]);
        std::fflush(stderr);
        std::_Exit(3);
    }
}

// The live instance `x` with its header checked; a pointer that is no live
// instance stops the process (`what` names the call). The caller holds the
// host's lock.
record_block &live_instance(host_state &h, t_object *x, const char *what) {
    auto found = h.instances.find(x);
    if (found == h.instances.end()) host_fault(what, x);
    check_header(x, found->second);
    return found->second;
}

} // namespace

// ---------------------------------------------------------------------------
// The host operations.

// Makes a class; `mnew` is called through the signature its type list
// describes. Null only for a null name.
t_class *class_new(const char *name, method mnew, method mfree, long size, method, int type, ...) {
    if (!name) return nullptr;
    va_list codes;
    va_start(codes, type);
    const call_shape creation = read_type_list(type, codes);
    va_end(codes);
    auto c = std::make_unique<t_class>();
    static_cast<host_core::class_description &>(*c) = host_core::class_info(name, mnew, mfree, size, creation);
    t_class *handle = c.get();
    host_state &h = host();
    const native_held held(h.lock);
    h.classes.push_back(std::move(c));
    return handle;
}

// Adds (or replaces) the routine for one selector; its type list follows
// the selector and ends with 0.
t_max_err class_addmethod(t_class *c, method m, const char *name, ...) {
    if (!c || !name) return 1;
    va_list codes;
    va_start(codes, name);
    int first = va_arg(codes, int);
    const call_shape shape = read_type_list(first, codes);
    va_end(codes);
    t_symbol *const selector = gensym(name);
    host_state &h = host();
    const native_held held(h.lock);
    c->methods[selector] = method_entry{m, shape};
    return 0;
}

// Makes the class creatable by name; a later class of the same name wins.
t_max_err class_register(t_symbol *, t_class *c) {
    if (!c) return 1;
    host_state &h = host();
    const native_held held(h.lock);
    h.registered[c->name] = c;
    return 0;
}

// The one symbol for a text (null reads as the empty text); never freed.
t_symbol *gensym(const char *text) {
    host_state &h = host();
    std::string key = text ? text : "";
    const native_held held(h.lock);
    auto found = h.symbols.find(key);
    if (found != h.symbols.end()) return found->second.get();
    auto symbol = std::make_unique<t_symbol>();
    auto inserted = h.symbols.emplace(std::move(key), std::move(symbol)).first;
    // Node-based map: the key's text stays where it is for good.
    inserted->second->s_name = inserted->first.c_str();
    return inserted->second.get();
}

// A new instance record of the class's size with its header set as the real
// host sets it (message list, magic number, no inlets, no outlets yet) and
// the rest filled with the pattern; null when the allocation fails.
void *object_alloc(t_class *c) {
    if (!c) return nullptr;
    host_state &h = host();
    const native_held held(h.lock);
    if (allocation_fails(h)) return nullptr;
    size_t size = sizeof(t_object);
    if (c->size > 0 && static_cast<size_t>(c->size) > size) size = static_cast<size_t>(c->size);
    auto *record = static_cast<unsigned char *>(std::malloc(size));
    if (!record) return nullptr;
    std::memset(record, FILL_BYTE, size);
    auto *x = reinterpret_cast<t_object *>(record);
    x->o_messlist = &c->methods;
    x->o_magic = OBJECT_MAGIC;
    x->o_inlet = nullptr;
    x->o_outlet = nullptr;
    h.instances[x] = record_block{c, *x};
    return x;
}

// A new outlet of instance `x`, after its earlier ones, linked into the
// header's outlet list as the real host does; null when the allocation
// fails or `x` is null. The host reads the header here, so it checks it.
void *outlet_new(void *x, const char *) {
    if (!x) return nullptr;
    auto *owner = static_cast<t_object *>(x);
    host_state &h = host();
    const native_held held(h.lock);
    record_block &instance = live_instance(h, owner, "outlet_new on something that is not a live instance");
    if (allocation_fails(h)) return nullptr;
    auto *o = static_cast<t_outlet *>(std::malloc(sizeof(t_outlet)));
    if (!o) return nullptr;
    o->owner = owner;
    o->next = nullptr;
    auto **end = reinterpret_cast<t_outlet **>(&owner->o_outlet);
    while (*end) end = &(*end)->next;
    *end = o;
    instance.header = *owner;
    ++h.live_outlets;
    return o;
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

// A block of `size` bytes filled with the pattern; null for a negative size
// or when the allocation fails. The real host's is a plain allocation; the
// fill (reads of memory never written show the pattern) and the table of
// live blocks (bad releases, leaks) are the stand-in's checks.
char *sysmem_newptr(long size) {
    if (size < 0) return nullptr;
    host_state &h = host();
    {
        const native_held held(h.lock);
        if (allocation_fails(h)) return nullptr;
    }
    size_t bytes = size > 0 ? static_cast<size_t>(size) : 1;
    auto *block = static_cast<char *>(std::malloc(bytes));
    if (!block) return nullptr;
    std::memset(block, FILL_BYTE, bytes);
    const native_held held(h.lock);
    h.sysmem_blocks.insert(block);
    return block;
}

// Releases a block of sysmem_newptr; null is ignored, anything else stops
// the process, as it would corrupt the real host's heap.
void sysmem_freeptr(void *block) {
    if (!block) return;
    host_state &h = host();
    {
        const native_held held(h.lock);
        if (!h.sysmem_blocks.erase(block)) host_fault("sysmem_freeptr of a block it did not hand out", block);
    }
    std::free(block);
}

// ---------------------------------------------------------------------------
// The driver interface.

// Routes every outlet message and console line to the given callbacks
// (either may be null: outlet messages are then dropped, console lines go
// to standard error).
void standin_set_listener(standin_outlet_fn on_outlet, standin_console_fn on_console, void *context) {
    host_state &h = host();
    const native_held held(h.lock);
    h.listener = listener_set{on_outlet, on_console, context};
}

// Finds the registered class and calls its creation routine with the
// arguments its type list declares. Null for an unknown class, arguments the
// routine cannot take, or a failed creation.
t_object *standin_new(const char *class_name, long argc, t_atom *argv) {
    t_symbol *const name = gensym(class_name);
    host_state &h = host();
    t_class *c = nullptr;
    {
        const native_held held(h.lock);
        auto found = h.registered.find(name);
        if (found != h.registered.end()) c = found->second;
    }
    if (!c || !c->create) return nullptr;
    void *x = nullptr;
    if (host_core::create_by_shape(c->create, c->creation, c->name, argc, argv, x) == call_answer::BAD_ARGUMENTS) {
        console_print(nullptr, 1, "%s: bad arguments for message \"%s\"", c->name->s_name, c->name->s_name);
    }
    return static_cast<t_object *>(x);
}

// Delivers one message to the live instance `x` as the host does (see
// standin.h); a stale or foreign pointer stops the process, and so does a
// header the object wrote into (exit status 3).
void standin_send(t_object *x, t_symbol *selector, long argc, t_atom *argv) {
    if (!x || !selector) return;
    host_state &h = host();
    t_class *c;
    bool known;
    method_entry m{};
    {
        const native_held held(h.lock);
        c = live_instance(h, x, "standin_send to something that is not a live instance").cls;
        auto found = c->methods.find(selector);
        known = found != c->methods.end();
        if (known) m = found->second;
    }
    const call_answer answer =
        known ? host_core::call_by_shape(m.routine, m.shape, x, selector, argc, argv) : call_answer::NOT_UNDERSTOOD;
    if (answer == call_answer::NOT_UNDERSTOOD) {
        console_print(x, 1, "%s: doesn't understand \"%s\"", class_name_of(c), selector->s_name);
    } else if (answer == call_answer::BAD_ARGUMENTS) {
        console_print(x, 1, "%s: bad arguments for message \"%s\"", class_name_of(c), selector->s_name);
    }
}

// Destroys a live instance: its free routine, its outlets, its record.
// Null is ignored; anything else than a live instance stops the process, and
// so does a header the object wrote into (exit status 3), before the free
// routine and again before the host reads its outlet list.
void standin_free(t_object *x) {
    if (!x) return;
    host_state &h = host();
    record_block instance;
    {
        const native_held held(h.lock);
        instance = live_instance(h, x, "standin_free of something that is not a live instance");
    }
    if (instance.cls->destroy) reinterpret_cast<void (*)(t_object *)>(instance.cls->destroy)(x);
    const native_held held(h.lock);
    live_instance(h, x, "standin_free of an instance freed meanwhile");
    for (auto *o = static_cast<t_outlet *>(x->o_outlet); o;) {
        t_outlet *next = o->next;
        std::free(o);
        --h.live_outlets;
        o = next;
    }
    h.instances.erase(x);
    std::free(x);
}

// Blocks handed out and not yet released: sysmem blocks, instances, outlets.
long standin_live_blocks(void) {
    host_state &h = host();
    const native_held held(h.lock);
    return static_cast<long>(h.sysmem_blocks.size()) + static_cast<long>(h.instances.size()) + h.live_outlets;
}

// The n-th allocation from now (sysmem_newptr, object_alloc or outlet_new)
// returns null, once; n <= 0 turns the failure off.
void standin_fail_allocation(long n) {
    host_state &h = host();
    const native_held held(h.lock);
    h.fail_countdown = n > 0 ? n : 0;
}
