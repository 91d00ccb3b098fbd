// A plug-in built on a wrong idea of the host: its record reserves only
// three words for the object header, so its first field is the host's
// fourth header word (the outlet list). The host must catch it at the first
// delivery instead of letting it corrupt the host's records.
#include "max_api.h"

namespace {

struct t_short_header {
    void *header[3]; // one word short of the host's header
    intptr_t first;  // lands on the host's outlet list
    void *outlet;
};

t_class *short_header_class;

void *short_header_new(t_symbol *, long, t_atom *) {
    auto *x = static_cast<t_short_header *>(object_alloc(short_header_class));
    if (!x) return nullptr;
    x->outlet = outlet_new(x, nullptr);
    x->first = 1;
    return x;
}

void short_header_bang(t_short_header *x) { outlet_anything(x->outlet, gensym("bang"), 0, nullptr); }

} // namespace

extern "C" PLUGIN_ENTRY void ext_main(void *) {
    short_header_class = class_new("short_header", as_method(short_header_new), nullptr,
                                   static_cast<long>(sizeof(t_short_header)), nullptr, A_GIMME, 0);
    class_addmethod(short_header_class, as_method(short_header_bang), "bang", 0);
    class_register(gensym("box"), short_header_class);
}
