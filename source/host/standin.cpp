// The stand-in host: the host operations of max_api.h and the driver
// interface of standin.h, in one shared library (libMaxAPI.so / MaxAPI.dll).
// It behaves as the real host does where the objects can tell, and is
// stricter where that finds faults sooner: fresh memory is filled with a
// non-zero pattern, every block is counted, and any allocation can be made
// to fail on purpose. This part holds the classes, the symbols and the
// instances; what the objects send out is in standin_output.cpp, the memory
// blocks in standin_memory.cpp, the mutexes in standin_mutex.cpp.
#include "standin_state.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using host_core::call_answer;
using host_core::call_shape;
using standin_detail::allocation_fails;
using standin_detail::console_print;
using standin_detail::FILL_BYTE;
using standin_detail::host;
using standin_detail::host_state;
using standin_detail::method_entry;
using standin_detail::native_held;
using standin_detail::record_block;

namespace {

// The number the real host keeps in the second header word of every live
// object; an object whose word differs is no longer valid there.
constexpr intptr_t OBJECT_MAGIC = 1758379419;

} // namespace

host_state &standin_detail::host() {
    static host_state *state = new host_state;
    return *state;
}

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

const char *class_name_of(const t_class *c) { return c && c->name ? c->name->s_name : ""; }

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

// ---------------------------------------------------------------------------
// The driver interface.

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
