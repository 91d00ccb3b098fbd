// The stand-in host's records and tables, shared by its parts: classes and
// instances (standin.cpp), what the objects send out (standin_output.cpp)
// and the memory blocks (standin_memory.cpp). Internal to the host library.
#ifndef RIG_TOOLS_STANDIN_STATE_H
#define RIG_TOOLS_STANDIN_STATE_H

#include "standin.h"

#include "host_core.h"
#include "native_lock.h"

#include <cstdarg>
#include <cstdint>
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

struct t_class : host_core::class_description {
    std::unordered_map<t_symbol *, standin_detail::method_entry> methods;
};

namespace standin_detail {

// Code that relies on cleared memory reads this pattern and fails loudly.
constexpr unsigned char FILL_BYTE = 0xA5;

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
host_state &host();

// The listener as set now; the caller calls it after the host's lock is
// released.
listener_set current_listener();

// Counts one allocation attempt; true when this one is to fail. The
// caller holds the host's lock.
bool allocation_fails(host_state &h);

// Formats a printf-style text and hands it to the console listener.
void console_vprint(t_object *sender, int is_error, const char *format, va_list args);
void console_print(t_object *sender, int is_error, const char *format, ...);

} // namespace standin_detail

#endif
