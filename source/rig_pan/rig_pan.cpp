// rig_pan: turns a source direction (and a width) into loudspeaker gains
// with the regions of a "loudspeaker-matrices" message.
//   loudspeaker-matrices ...     the layout (checked as rig_check checks it)
//   list AZ [EL], float AZ       the source's direction, in degrees
//   spread DEGREES               its width, 0 (a point) to 180
//   normalize power|amplitude    squares or gains sum to 1
//   imaginary [N ...]            loudspeakers that are not there
//   output list|pairs            one list of gains, or one "N gain" each
//   bang                         the last gains again
// Every message that changes the gains of a source sends them.
//
// Threads: a message reads the state in one short step (take_state), works
// on its own copy, and stores the result in one short step (commit_state);
// a layout lives while a message works with it (its reference count). Those
// steps, and the counting, run under the instance's lock; the gains are
// computed and sent outside it.
#include "max_api.h"

#include "host_atoms.h"
#include "instance_lock.h"
#include "pan_gains.h"

#include <float.h>
#include <math.h>

#ifndef RIG_PAN_ENTRY
#  define RIG_PAN_ENTRY main
#endif

// What a message reads and, changed, stores back.
struct t_pan_state {
    pan_layout *layout; // null before the first layout; holds one reference
    bool has_source;
    pan_source source;
    pan_settings settings;
    bool pairs; // "output pairs"
};

// `state`, `generation`, `has_gains`, `gains` and the layouts' reference
// counts are read and written under `lock` only.
struct t_rig_pan {
    t_object header;
    void *outlet;
    t_systhread_mutex lock;
    t_pan_state state;
    long generation; // counts the commits
    bool has_gains;
    speaker_gains gains;
};

namespace {

t_class *rig_pan_class = nullptr;

constexpr long REFUSAL_TEXT_CAPACITY = 160;

// --- the short steps -----------------------------------------------------------

// A copy of the state with a reference of its own to the layout, and the
// region the last search ended in.
long take_state(t_rig_pan *x, t_pan_state &copy, long &hint) {
    const instance_lock_held held(x->lock);
    copy = x->state;
    if (copy.layout) ++copy.layout->users;
    hint = x->gains.region;
    return x->generation;
}

// A copy of the last gains and of how they are sent; false before any.
bool take_gains(t_rig_pan *x, speaker_gains &gains, bool &pairs, speaker_bits &imaginary) {
    const instance_lock_held held(x->lock);
    gains = x->gains;
    pairs = x->state.pairs;
    imaginary = x->state.settings.imaginary;
    return x->has_gains;
}

// Drops a reference; true when it was the last one (the caller frees).
// Counting is a short step too, under the same lock.
bool drop(pan_layout *layout) { return layout && --layout->users == 0; }

// Drops a reference to each (null is skipped) under the lock, and frees
// outside it the layouts no one uses any more.
void release(t_rig_pan *x, pan_layout *layout, pan_layout *other = nullptr) {
    bool last, other_last;
    {
        const instance_lock_held held(x->lock);
        last = drop(layout);
        other_last = drop(other);
    }
    if (last) free_pan_layout(layout);
    if (other_last) free_pan_layout(other);
}

// Stores `next` (with the gains computed from it) unless another message
// committed since `generation` was taken. The state's reference to its
// layout passes to the object, and the one it replaces is dropped; not
// stored, `next`'s own is dropped. `unused`: a layout that lost its last
// reference, for the caller to free after the lock (else null).
bool commit_state(t_rig_pan *x, long generation, const t_pan_state &next, const speaker_gains *gains,
                  speaker_gains &sent, pan_layout *&unused) {
    const instance_lock_held held(x->lock);
    if (x->generation != generation) {
        unused = drop(next.layout) ? next.layout : nullptr;
        return false;
    }
    pan_layout *const replaced = x->state.layout;
    x->state = next;
    ++x->generation;
    if (gains) {
        x->gains = *gains;
        x->has_gains = true;
    }
    sent = x->gains;
    unused = drop(replaced) ? replaced : nullptr;
    return true;
}

// --- output -------------------------------------------------------------------

void send_gains(t_rig_pan *x, const speaker_gains &g, bool pairs, speaker_bits imaginary) {
    t_atom atoms[SPEAKER_CAPACITY];
    if (!pairs) {
        for (int n = 0; n < g.count; ++n) atom_setfloat(&atoms[n], static_cast<double>(g.gain[n]));
        outlet_list(x->outlet, nullptr, static_cast<short>(g.count), atoms);
        return;
    }
    for (int n = 0; n < g.count; ++n) {
        if (imaginary >> n & 1u) continue;
        atom_setlong(&atoms[0], n + 1);
        atom_setfloat(&atoms[1], static_cast<double>(g.gain[n]));
        outlet_list(x->outlet, nullptr, 2, atoms);
    }
}

// --- one change ------------------------------------------------------------------

// What a message changes in its copy of the state; false (with the reason on
// the console) refuses the message and leaves the state as it was.
typedef bool (*state_change)(t_rig_pan *x, t_pan_state &state, const void *what);

// Takes the state, changes it, computes the gains (when `gains_change` and
// there is a source and a layout), commits, and sends the gains it
// computed. A commit that another message overtook is done again from its
// state. `fresh`: a new layout, with the caller's reference.
void apply(t_rig_pan *x, state_change change, const void *what, pan_layout *fresh, bool gains_change = true) {
    for (;;) {
        t_pan_state state;
        long hint;
        const long generation = take_state(x, state, hint);
        if (fresh) {
            release(x, state.layout);
            state.layout = fresh;
            ++fresh->users; // the state's own; no other thread sees `fresh` before the commit
        }
        if (!change(x, state, what)) {
            release(x, state.layout, fresh);
            return;
        }
        speaker_gains gains;
        const bool computed = gains_change && state.layout && state.has_source;
        if (computed) pan_gains(*state.layout, state.settings, state.source, hint, gains);
        speaker_gains sent;
        const bool pairs = state.pairs;
        const speaker_bits imaginary = state.settings.imaginary;
        pan_layout *unused;
        const bool done = commit_state(x, generation, state, computed ? &gains : nullptr, sent, unused);
        free_pan_layout(unused);
        if (!done) continue;
        release(x, fresh);
        if (computed) send_gains(x, sent, pairs, imaginary);
        return;
    }
}

// --- reading atoms -----------------------------------------------------------------

// A number atom as the single-precision value the object keeps.
// False for a symbol, and for a value that is no finite float.
bool number_of(const t_atom &a, float &value) {
    if (a.a_type == A_LONG) {
        value = static_cast<float>(a.a_w.w_long);
        return true;
    }
    if (a.a_type != A_FLOAT || !(fabs(a.a_w.w_float) <= static_cast<double>(FLT_MAX))) return false;
    value = static_cast<float>(a.a_w.w_float);
    return isfinite(value);
}

// Floats from 2^24 on are all whole numbers.
bool integral(float v) {
    constexpr float WHOLE_FROM = 16777216.0f;
    return fabsf(v) >= WHOLE_FROM || static_cast<float>(static_cast<long>(v)) == v;
}

// A loudspeaker number out of range is shown cut to this, to fit an int.
constexpr float LARGEST_SHOWN = 1e9f;

bool same_text(const char *a, const char *b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// 0 or 1 when the message's one atom is the symbol `first` or `second`,
// else -1.
int one_of(long argc, const t_atom *argv, const char *first, const char *second) {
    if (argc != 1 || argv[0].a_type != A_SYM || !argv[0].a_w.w_sym) return -1;
    const char *const word = argv[0].a_w.w_sym->s_name;
    return same_text(word, first) ? 0 : same_text(word, second) ? 1 : -1;
}

speaker_bits first_loudspeakers(int count) { return count >= 64 ? ~0ull : (1ull << count) - 1; }

// --- the changes -----------------------------------------------------------------------

bool change_layout(t_rig_pan *, t_pan_state &state, const void *) {
    // Imaginary loudspeakers stay as far as the new layout has them.
    state.settings.imaginary &= first_loudspeakers(state.layout->loudspeakers);
    share_imaginary(*state.layout, state.settings.imaginary, state.settings.recipients);
    return true;
}

bool change_source(t_rig_pan *x, t_pan_state &state, const void *what) {
    if (!state.layout) {
        object_error(&x->header, "rig_pan: No loudspeaker-matrices message yet: a direction needs a layout first");
        return false;
    }
    state.source = *static_cast<const pan_source *>(what);
    state.has_source = true;
    return true;
}

bool change_spread(t_rig_pan *, t_pan_state &state, const void *what) {
    state.settings.spread = *static_cast<const float *>(what);
    return true;
}

bool change_normalisation(t_rig_pan *, t_pan_state &state, const void *what) {
    state.settings.normalisation = *static_cast<const gain_normalisation *>(what);
    return true;
}

struct imaginary_list {
    long argc;
    const t_atom *argv;
};

bool change_imaginary(t_rig_pan *x, t_pan_state &state, const void *what) {
    const imaginary_list &list = *static_cast<const imaginary_list *>(what);
    speaker_bits chosen = 0;
    const int count = state.layout ? state.layout->loudspeakers : 0;
    for (long i = 0; i < list.argc; ++i) {
        float v;
        if (!number_of(list.argv[i], v) || !integral(v)) {
            object_error(&x->header, "rig_pan: imaginary: atom %d is not a loudspeaker number",
                         static_cast<int>(i + 1));
            return false;
        }
        if (!state.layout) {
            object_error(&x->header,
                         "rig_pan: No loudspeaker-matrices message yet: imaginary loudspeakers need a layout first");
            return false;
        }
        if (v < 1.0f || v > static_cast<float>(count)) {
            const float shown = v > LARGEST_SHOWN ? LARGEST_SHOWN : v < -LARGEST_SHOWN ? -LARGEST_SHOWN : v;
            object_error(&x->header, "rig_pan: imaginary: loudspeaker %d out of range (1 to %d)",
                         static_cast<int>(shown), count);
            return false;
        }
        chosen |= 1ull << (static_cast<int>(v) - 1);
    }
    state.settings.imaginary = chosen;
    if (state.layout) share_imaginary(*state.layout, chosen, state.settings.recipients);
    return true;
}

bool change_output(t_rig_pan *, t_pan_state &state, const void *what) {
    state.pairs = *static_cast<const bool *>(what);
    return true;
}

} // namespace

// --- the messages ------------------------------------------------------------------------

// Creation: no layout, no source, one outlet, its lock; arguments are
// ignored. Null when the host has no record or no lock.
void *rig_pan_new(t_symbol *, long, t_atom *) {
    t_systhread_mutex lock;
    if (!instance_lock_new(lock)) return nullptr;
    void *const block = object_alloc(rig_pan_class);
    if (!block) {
        instance_lock_free(lock);
        return nullptr;
    }
    t_rig_pan *const x = static_cast<t_rig_pan *>(block);
    x->lock = lock;
    x->state.layout = nullptr;
    x->state.has_source = false;
    x->state.source = pan_source{0.0f, 0.0f};
    x->state.settings.spread = 0.0f;
    x->state.settings.normalisation = NORMALISE_POWER;
    x->state.settings.imaginary = 0;
    for (int n = 0; n < SPEAKER_CAPACITY; ++n) x->state.settings.recipients[n] = 0;
    x->state.pairs = false;
    x->generation = 0;
    x->has_gains = false;
    x->gains = speaker_gains{-1, 0, {}};
    x->outlet = outlet_new(x, nullptr);
    return x;
}

// Destruction: between messages the record holds the only reference to its
// layout.
void rig_pan_free(t_rig_pan *x) {
    release(x, x->state.layout);
    x->state.layout = nullptr;
    instance_lock_free(x->lock);
}

void rig_pan_matrices(t_rig_pan *x, t_symbol *, long argc, t_atom *argv) {
    layout_reading result;
    ma::refusal why;
    pan_layout *const layout = read_pan_layout(ma::host_atom_source(argv, argc), result, why);
    if (!layout) {
        char text[REFUSAL_TEXT_CAPACITY];
        if (result == LAYOUT_NO_MEMORY)
            object_error(&x->header, "rig_pan: Out of memory!");
        else
            object_error(&x->header, "rig_pan: %s", ma::describe(why, text, REFUSAL_TEXT_CAPACITY));
        return;
    }
    apply(x, change_layout, nullptr, layout);
}

void rig_pan_list(t_rig_pan *x, t_symbol *, long argc, t_atom *argv) {
    pan_source source{0.0f, 0.0f};
    if (argc < 1 || argc > 2) {
        object_error(&x->header, "rig_pan: A direction is azimuth [elevation] in degrees, not %d atoms",
                     static_cast<int>(argc < 1000 ? argc : 1000));
        return;
    }
    if (!number_of(argv[0], source.azimuth)) {
        object_error(&x->header, "rig_pan: The azimuth is not a finite number");
        return;
    }
    if (argc == 2 && !number_of(argv[1], source.elevation)) {
        object_error(&x->header, "rig_pan: The elevation is not a finite number");
        return;
    }
    apply(x, change_source, &source, nullptr);
}

void rig_pan_float(t_rig_pan *x, double azimuth) {
    t_atom a;
    atom_setfloat(&a, azimuth);
    rig_pan_list(x, nullptr, 1, &a);
}

void rig_pan_int(t_rig_pan *x, t_atom_long azimuth) {
    t_atom a;
    atom_setlong(&a, azimuth);
    rig_pan_list(x, nullptr, 1, &a);
}

void rig_pan_spread(t_rig_pan *x, t_symbol *, long argc, t_atom *argv) {
    float spread;
    if (argc != 1 || !number_of(argv[0], spread) || spread < 0.0f || spread > SPREAD_LARGEST) {
        object_error(&x->header, "rig_pan: spread takes one number of degrees from 0 to 180");
        return;
    }
    apply(x, change_spread, &spread, nullptr);
}

void rig_pan_normalize(t_rig_pan *x, t_symbol *, long argc, t_atom *argv) {
    const int form = one_of(argc, argv, "power", "amplitude");
    if (form < 0) {
        object_error(&x->header, "rig_pan: normalize takes power or amplitude");
        return;
    }
    const gain_normalisation n = form == 0 ? NORMALISE_POWER : NORMALISE_AMPLITUDE;
    apply(x, change_normalisation, &n, nullptr);
}

void rig_pan_imaginary(t_rig_pan *x, t_symbol *, long argc, t_atom *argv) {
    const imaginary_list list{argc, argv};
    apply(x, change_imaginary, &list, nullptr);
}

void rig_pan_output(t_rig_pan *x, t_symbol *, long argc, t_atom *argv) {
    const int form = one_of(argc, argv, "list", "pairs");
    if (form < 0) {
        object_error(&x->header, "rig_pan: output takes list or pairs");
        return;
    }
    const bool pairs = form == 1;
    apply(x, change_output, &pairs, nullptr, false);
}

// "bang": the last gains once more, in the current form.
void rig_pan_bang(t_rig_pan *x) {
    speaker_gains gains;
    bool pairs;
    speaker_bits imaginary;
    if (!take_gains(x, gains, pairs, imaginary)) {
        object_error(&x->header, "rig_pan: No gains yet, nothing to repeat");
        return;
    }
    send_gains(x, gains, pairs, imaginary);
}

extern "C" PLUGIN_ENTRY int RIG_PAN_ENTRY(void) {
    pan_prepare();
    t_class *const c = class_new("rig_pan", as_method(rig_pan_new), as_method(rig_pan_free),
                                 static_cast<long>(sizeof(t_rig_pan)), nullptr, A_GIMME, 0);
    class_addmethod(c, as_method(rig_pan_matrices), MATRICES_SELECTOR, A_GIMME, 0);
    class_addmethod(c, as_method(rig_pan_list), "list", A_GIMME, 0);
    class_addmethod(c, as_method(rig_pan_float), "float", A_FLOAT, 0);
    class_addmethod(c, as_method(rig_pan_int), "int", A_LONG, 0);
    class_addmethod(c, as_method(rig_pan_spread), "spread", A_GIMME, 0);
    class_addmethod(c, as_method(rig_pan_normalize), "normalize", A_GIMME, 0);
    class_addmethod(c, as_method(rig_pan_imaginary), "imaginary", A_GIMME, 0);
    class_addmethod(c, as_method(rig_pan_output), "output", A_GIMME, 0);
    class_addmethod(c, as_method(rig_pan_bang), "bang", 0);
    class_register(gensym("box"), c);
    rig_pan_class = c;
    return 0;
}
