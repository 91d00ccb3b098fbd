// The Pd side of the binding: Pd classes whose instances carry an object
// record of the host operations (max_host.cpp), Pd's messages turned into
// calls of the objects' routines, and Pd's outlets, console and allocator
// for the host operations. This half knows only Pd's interface.
#include <m_pd.h>

#include <string.h>

#include "bridge.h"
#include "scratch.h"

// A Pd instance: Pd's own header, then the object record it carries.
struct t_pd_instance {
    t_object header;
    void *record; // null until the objects' creation routine succeeded
    rigpd_class *cls;
};

struct rigpd_class {
    t_class *pd;
    void *max_class;
    t_symbol *name;
    t_symbol *selectors[RIGPD_SLOTS]; // of the routine in each slot
    bool float_from_float;            // Pd's float method is the "float" routine's
    rigpd_class *next;
};

namespace {

// Every class the externals of this file made, for the creation entry.
rigpd_class *classes = nullptr;

// Numbers arrive as Pd floats, symbols as their text; any other atom
// (a pointer) as the empty symbol.
void to_values(int argc, const t_atom *argv, rigpd_value *values) {
    for (int i = 0; i < argc; ++i) {
        values[i].name = nullptr;
        values[i].number = 0.0;
        if (argv[i].a_type == A_FLOAT) {
            values[i].number = static_cast<double>(argv[i].a_w.w_float);
        } else if (argv[i].a_type == A_SYMBOL) {
            values[i].name = argv[i].a_w.w_symbol->s_name;
        } else {
            values[i].name = "";
        }
    }
}

// Pd's atoms as values, in a buffer of Pd's allocator when there are many.
class value_array {
public:
    value_array(int argc, const t_atom *argv) : values_(argc) {
        if (values_.data()) to_values(count(), argv, values_.data());
    }
    int count() const { return static_cast<int>(values_.count()); }
    // Null when Pd had no memory.
    const rigpd_value *data() { return values_.data(); }

private:
    host_core::scratch_array<rigpd_value, pd_alloc> values_;
};

void deliver(t_pd_instance *x, int slot, t_symbol *selector, int argc, const t_atom *argv) {
    if (!x->record) return;
    value_array values(argc, argv);
    if (!values.data()) {
        pd_error(x, "%s: out of memory", x->cls->name->s_name);
        return;
    }
    rigmax_deliver(x->record, slot, selector->s_name, values.count(), values.data());
}

// One Pd method per routine slot and shape: Pd tells a method neither its
// selector nor its routine, so each slot has methods of its own.
template <int SLOT>
void plain_method(t_pd_instance *x) {
    deliver(x, SLOT, x->cls->selectors[SLOT], 0, nullptr);
}

template <int SLOT>
void number_method(t_pd_instance *x, t_floatarg f) {
    t_atom a;
    SETFLOAT(&a, f);
    deliver(x, SLOT, x->cls->selectors[SLOT], 1, &a);
}

template <int SLOT>
void gimme_method(t_pd_instance *x, t_symbol *s, int argc, t_atom *argv) {
    deliver(x, SLOT, s, argc, argv);
}

// The slot numbers 0 ... N-1 as a parameter pack, made here: the macOS
// externals are built without a C++ library.
template <int... SLOTS>
struct slot_list {};
template <int N, int... SLOTS>
struct slots_below : slots_below<N - 1, N - 1, SLOTS...> {};
template <int... SLOTS>
struct slots_below<0, SLOTS...> {
    using type = slot_list<SLOTS...>;
};

struct method_table {
    t_method plain[RIGPD_SLOTS];
    t_method number[RIGPD_SLOTS];
    t_method gimme[RIGPD_SLOTS];
};

template <int... SLOTS>
method_table make_table(slot_list<SLOTS...>) {
    return method_table{{reinterpret_cast<t_method>(plain_method<SLOTS>)...},
                        {reinterpret_cast<t_method>(number_method<SLOTS>)...},
                        {reinterpret_cast<t_method>(gimme_method<SLOTS>)...}};
}

const method_table methods = make_table(slots_below<RIGPD_SLOTS>::type{});

// The class an object box names: by the class name, or by its folder and
// the class name ("rig-tools-pd/rig_layout"), which Pd also creates by.
rigpd_class *class_named(t_symbol *s) {
    const char *slash = strrchr(s->s_name, '/');
    const char *base = slash ? slash + 1 : s->s_name;
    for (rigpd_class *c = classes; c; c = c->next) {
        if (c->name == s || strcmp(c->name->s_name, base) == 0) return c;
    }
    return nullptr;
}

// Pd's creation entry of every class here: finds the class by the name the
// object box gave, makes the Pd instance and has the objects' creation
// routine make its record. Null, and no instance, when that fails.
void *create(t_symbol *s, int argc, t_atom *argv) {
    rigpd_class *const c = class_named(s);
    if (!c) return nullptr;
    value_array values(argc, argv);
    if (!values.data()) return nullptr;
    auto *x = reinterpret_cast<t_pd_instance *>(pd_new(c->pd));
    x->record = nullptr;
    x->cls = c;
    void *const record = rigmax_create(c->max_class, x, values.count(), values.data());
    if (!record) {
        pd_free(&x->header.ob_pd);
        return nullptr;
    }
    x->record = record;
    return x;
}

// Pd's free method: the objects' free routine and the record; Pd then
// frees the outlets and the instance.
void destroy(t_pd_instance *x) {
    void *const record = x->record;
    x->record = nullptr;
    rigmax_destroy(record);
}

} // namespace

void *rigpd_getbytes(size_t size) { return getbytes(size); }

void rigpd_freebytes(void *block, size_t size) { freebytes(block, size); }

rigpd_class *rigpd_class_new(const char *name, void *max_class) {
    auto *c = static_cast<rigpd_class *>(getbytes(sizeof(rigpd_class)));
    if (!c) return nullptr;
    c->name = gensym(name);
    c->pd = class_new(c->name, reinterpret_cast<t_newmethod>(reinterpret_cast<t_method>(create)),
                      reinterpret_cast<t_method>(destroy), sizeof(t_pd_instance), CLASS_DEFAULT, A_GIMME, A_NULL);
    if (!c->pd) {
        freebytes(c, sizeof(rigpd_class));
        return nullptr;
    }
    c->max_class = max_class;
    c->float_from_float = false;
    c->next = classes;
    classes = c;
    return c;
}

void rigpd_class_add(rigpd_class *c, const char *selector, int shape, int slot) {
    if (!c || slot < 0 || slot >= RIGPD_SLOTS) return;
    t_symbol *const s = gensym(selector);
    c->selectors[slot] = s;
    if (s == gensym("bang")) {
        class_addbang(c->pd, methods.plain[slot]);
    } else if (s == gensym("list")) {
        class_addlist(c->pd, methods.gimme[slot]);
    } else if (s == gensym("float")) {
        class_addfloat(c->pd, methods.number[slot]);
        c->float_from_float = true;
    } else {
        switch (shape) {
            case RIGPD_PLAIN:
                class_addmethod(c->pd, methods.plain[slot], s, A_NULL);
                break;
            case RIGPD_NUMBER:
                class_addmethod(c->pd, methods.number[slot], s, A_DEFFLOAT, A_NULL);
                break;
            default:
                class_addmethod(c->pd, methods.gimme[slot], s, A_GIMME, A_NULL);
                break;
        }
        // Pd has one number message: an "int" routine answers it unless
        // there is a "float" routine.
        if (s == gensym("int") && !c->float_from_float) class_addfloat(c->pd, methods.number[slot]);
    }
}

void *rigpd_outlet_new(void *instance) { return outlet_new(&static_cast<t_pd_instance *>(instance)->header, nullptr); }

void rigpd_outlet_send(void *outlet, const char *selector, int argc, const rigpd_value *values) {
    host_core::scratch_array<t_atom, pd_alloc> atoms(argc);
    if (!atoms.data()) return;
    for (int i = 0; i < argc; ++i) {
        if (values[i].name) {
            SETSYMBOL(&atoms.data()[i], gensym(values[i].name));
        } else {
            SETFLOAT(&atoms.data()[i], static_cast<t_float>(values[i].number));
        }
    }
    auto *o = static_cast<t_outlet *>(outlet);
    if (selector) {
        outlet_anything(o, gensym(selector), argc, atoms.data());
    } else {
        outlet_list(o, &s_list, argc, atoms.data());
    }
}

void rigpd_error(void *instance, const char *text) { pd_error(instance, "%s", text); }

void rigpd_post(const char *text) { post("%s", text); }
