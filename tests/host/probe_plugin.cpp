// A small plug-in for the host tests: it registers the class PROBE_CLASS
// from the entry PROBE_ENTRY (ext_main, main, or none at all) and answers
// every message with an outlet message or a console line that shows exactly
// what it received.
#include "max_api.h"

namespace {

struct t_probe {
    t_object header;
    void *outlet;
};

t_class *probe_class;

t_symbol *sym(const char *text) { return gensym(text); }

// Creation echoes its arguments as "created ..."; a first argument "fail"
// makes it fail.
void *probe_new(t_symbol *, long argc, t_atom *argv) {
    if (argc > 0 && argv[0].a_type == A_SYM && argv[0].a_w.w_sym == sym("fail")) return nullptr;
    auto *x = static_cast<t_probe *>(object_alloc(probe_class));
    if (!x) return nullptr;
    x->outlet = outlet_new(x, nullptr);
    outlet_anything(x->outlet, sym("created"), static_cast<short>(argc), argv);
    return x;
}

// Shows that the host destroys the instance (and how a text with a final
// line feed prints).
void probe_free(t_probe *x) { object_post(&x->header, "freed\n"); }

void probe_bang(t_probe *x) { outlet_anything(x->outlet, sym("bang"), 0, nullptr); }

void probe_int(t_probe *x, t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    outlet_anything(x->outlet, sym("int"), 1, &a);
}

void probe_float(t_probe *x, double value) {
    t_atom a;
    atom_setfloat(&a, value);
    outlet_anything(x->outlet, sym("float"), 1, &a);
}

void probe_list(t_probe *x, t_symbol *, long argc, t_atom *argv) {
    outlet_list(x->outlet, nullptr, static_cast<short>(argc), argv);
}

// "echo ..." comes back as the same message.
void probe_echo(t_probe *x, t_symbol *s, long argc, t_atom *argv) {
    outlet_anything(x->outlet, s, static_cast<short>(argc), argv);
}

// "say ..." writes one error and one notice.
void probe_say(t_probe *x, t_symbol *, long argc, t_atom *) {
    object_error(&x->header, "probe: %d words", static_cast<int>(argc));
    object_post(&x->header, "note\n");
}

void probe_assist(t_probe *, void *, long, long, char *) {}

void probe_setup() {
    probe_class = class_new(PROBE_CLASS, as_method(probe_new), as_method(probe_free),
                            static_cast<long>(sizeof(t_probe)), nullptr, A_GIMME, 0);
    class_addmethod(probe_class, as_method(probe_bang), "bang", 0);
    class_addmethod(probe_class, as_method(probe_int), "int", A_LONG, 0);
    class_addmethod(probe_class, as_method(probe_float), "float", A_FLOAT, 0);
    class_addmethod(probe_class, as_method(probe_list), "list", A_GIMME, 0);
    class_addmethod(probe_class, as_method(probe_echo), "echo", A_GIMME, 0);
    class_addmethod(probe_class, as_method(probe_say), "say", A_GIMME, 0);
    class_addmethod(probe_class, as_method(probe_assist), "assist", A_CANT, 0);
    class_register(gensym("box"), probe_class);
}

} // namespace

#if defined(PROBE_EXT_MAIN)
extern "C" PLUGIN_ENTRY void ext_main(void *) { probe_setup(); }
#elif defined(PROBE_MAIN)
extern "C" PLUGIN_ENTRY int main(void) {
    probe_setup();
    return 0;
}
#else
// No set-up entry: the host must refuse the file.
extern "C" PLUGIN_ENTRY void probe_unused(void) { probe_setup(); }
#endif
