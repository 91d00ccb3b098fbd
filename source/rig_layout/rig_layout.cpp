// rig_layout: class set-up, creation, the five messages, the direction
// parser and the triplet list. The computations live in the other files of
// this folder; this file only checks the state and hands the instance over.
#include "rig_layout.h"
#include "triangulation.h"

#include "../math/saturation.h"
#include "instance_lock.h"

#include <math.h>
#include <stdint.h>

// The plug-in exports `main`; the direct tests build this file with another
// entry name so that it does not clash with their own program entry.
#ifndef RIG_LAYOUT_ENTRY
#  define RIG_LAYOUT_ENTRY main
#endif

namespace {

t_class *rig_layout_class = nullptr;
// Made when the module is loaded, before the host calls the entry.
t_symbol *const box_symbol = gensym("box");
// The two arguments of "ls-triangulation", made at load too.
t_symbol *const greedy_symbol = gensym("greedy");
t_symbol *const hull_symbol = gensym("hull");

// Halfway between the largest float and 2^128: from here on a double
// rounds to an infinity in single precision.
constexpr double FLOAT_OVERFLOW_EDGE = 0x1.ffffffp127;

// Only integer and float atoms count as numbers.
bool is_number(const t_atom &a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; }

// A dimension or loudspeaker number: an integer atom as it is, a float atom
// truncated toward zero; both saturate to 32 bits and NaN reads as 0, so an
// out-of-range value is refused by the caller's range test, never wrapped.
// Precondition: `a` is a number (is_number).
int32_t read_integer(const t_atom &a) {
    if (a.a_type == A_LONG) return saturate_to_int32(a.a_w.w_long);
    return saturate_to_int32(saturate_to_int64(a.a_w.w_float));
}

// An angle in single precision. Returns false for an atom that is not a
// number and for one whose single-precision value would not be finite
// (NaN, an infinity, a double beyond the float range), which the parse
// reports as a missing angle.
bool read_angle(const t_atom &a, float &angle) {
    if (a.a_type == A_LONG) {
        angle = static_cast<float>(a.a_w.w_long);
        return true;
    }
    if (a.a_type != A_FLOAT) return false;
    const double value = a.a_w.w_float;
    // Also false for NaN, which fails every comparison.
    if (!(value > -FLOAT_OVERFLOW_EDGE && value < FLOAT_OVERFLOW_EDGE)) return false;
    angle = static_cast<float>(value);
    return true;
}

// Releases every node from `head` on, reading each `next` before the node
// goes.
void release_list(t_triplet *head) {
    while (head) {
        t_triplet *const next = head->next;
        sysmem_freeptr(head);
        head = next;
    }
}

// A direction list as parsed, before it replaces the instance's.
struct parsed_directions {
    int directions_ok;  // 1 when the whole list was read
    int dimension_read; // 1 when `dimension` holds the list's dimension (or 0 for neither 2 nor 3)
    int dimension;
    int speaker_count;
    t_speaker speakers[SPEAKER_CAPACITY];
};

// Parses a direction list "dimension azimuth1 [elevation1] ..." into `p`,
// each error one console line of the instance; p.directions_ok ends at 1
// exactly when the whole list was read.
void parse_direction_list(const t_rig_layout *x, long argc, t_atom *argv, parsed_directions &p) {
    t_object *const console = const_cast<t_object *>(&x->header);
    p.directions_ok = 0;
    p.dimension_read = 0;
    if (argc < 1 || !is_number(argv[0])) {
        object_error(console, "rig-layout: dimension NaN");
        return;
    }
    const int32_t dimension = read_integer(argv[0]);
    p.dimension_read = 1;
    if (dimension != 2 && dimension != 3) {
        p.dimension = 0;
        object_error(console, "rig-layout: Dimension has to be 2 or 3!");
        return;
    }
    p.dimension = dimension;
    // Refused before any angle is read: `speakers` has a fixed capacity.
    const long count = (argc - 1) / (dimension - 1);
    if (count > SPEAKER_CAPACITY) {
        object_error(console, "rig-layout: Too many loudspeakers! %d given, at most %d", saturate_to_int32(count),
                     SPEAKER_CAPACITY);
        return;
    }
    p.speaker_count = static_cast<int>(count);

    const t_atom *next = argv + 1;
    for (int i = 0; i < p.speaker_count; ++i) {
        t_speaker &speaker = p.speakers[i];
        if (!read_angle(*next++, speaker.azimuth)) {
            object_error(console, "rig-layout: direction angle #%d NaN", i + 1);
            return;
        }
        if (dimension == 3) {
            if (!read_angle(*next++, speaker.elevation)) {
                object_error(console, "rig-layout: elevation #%d NaN", i + 1);
                return;
            }
        } else {
            speaker.elevation = 0.0f;
        }
    }

    for (int i = 0; i < p.speaker_count; ++i) set_unit_vector(p.speakers[i]);
    p.directions_ok = 1;
}

// Parses a direction list and, under the lock, makes it the instance's:
// the triangulation of the old layout is dropped (also when the new list
// is refused, which leaves directions_ok at 0) and returned, for the caller
// to release after the lock.
t_triplet *replace_directions(t_rig_layout *x, long argc, t_atom *argv) {
    parsed_directions p;
    parse_direction_list(x, argc, argv, p);
    const instance_lock_held held(x->lock);
    x->directions_ok = p.directions_ok;
    if (p.dimension_read == 1) x->dimension = p.dimension;
    if (p.directions_ok == 1) {
        x->speaker_count = p.speaker_count;
        for (int i = 0; i < p.speaker_count; ++i) x->speakers[i] = p.speakers[i];
        x->triplets_ready = 0;
    }
    ++x->directions_count;
    t_triplet *const old_list = x->triplets;
    x->triplets = nullptr;
    return old_list;
}

} // namespace

// Links a node with the 0-based indices at `tail`, the null link that ends
// the list of `x`: a builder that keeps its tail appends without walking
// the list. Returns the node's `next` link, or null after reporting an
// allocation failure; the list is then unchanged.
t_triplet **link_triplet(t_triplet **tail, int first, int second, int third, t_rig_layout *x) {
    void *const block = sysmem_newptr(static_cast<long>(sizeof(t_triplet)));
    if (!block) {
        object_error(&x->header, "rig-layout: Out of memory!");
        return nullptr;
    }
    t_triplet *const node = static_cast<t_triplet *>(block);
    node->next = nullptr;
    node->indices[0] = first;
    node->indices[1] = second;
    node->indices[2] = third;
    *tail = node;
    return &node->next;
}

// Appends a node with the 0-based indices at the tail of the list. Returns
// 1, or 0 after reporting an allocation failure; the list is then unchanged.
int append_triplet(int first, int second, int third, t_rig_layout *x) {
    t_triplet **link = &x->triplets;
    while (*link) link = &(*link)->next;
    return link_triplet(link, first, second, third, x) ? 1 : 0;
}

namespace {

// The sink of a triangulation: links each triple at the list's tail.
struct list_builder {
    t_rig_layout *x;
    t_triplet **tail;
};

int link_triple(void *context, int first, int second, int third) {
    list_builder &b = *static_cast<list_builder *>(context);
    b.tail = link_triplet(b.tail, first, second, third, b.x);
    return b.tail ? 1 : 0;
}

} // namespace

void triangulate_layout(t_rig_layout *x) {
    const bool hull = x->triangulation == TRIANGULATION_HULL;
    if (!hull && x->speaker_count == 0) {
        object_post(&x->header, "rig-layout: Number of loudspeakers is zero");
        return;
    }
    list_builder builder = {x, &x->triplets};
    while (*builder.tail) builder.tail = &(*builder.tail)->next;
    const int done = hull ? hull_triplets(x->speakers, x->speaker_count, &link_triple, &builder)
                          : select_triplets(x->speakers, x->speaker_count, &link_triple, &builder);
    if (done != 1) {
        if (done == HULL_OVERFLOW) object_error(&x->header, "rig-layout: Hull triangulation ran out of room!");
        release_triplets(x);
        x->triplets_ready = 0;
        return;
    }
    x->triplets_ready = 1;
}

// Releases every node of the list and leaves it empty.
void release_triplets(t_rig_layout *x) {
    release_list(x->triplets);
    x->triplets = nullptr;
}

// Creation: its lock, one outlet, then the creation arguments parsed as a
// direction list. Without arguments the instance waits silently for
// "ls-directions". Every field a later message or the free routine reads is
// set here, since the host hands over an uncleared record. Null when the
// host has no record or no lock.
void *rig_layout_new(t_symbol *, long argc, t_atom *argv) {
    t_systhread_mutex lock;
    if (!instance_lock_new(lock)) return nullptr;
    void *const block = object_alloc(rig_layout_class);
    if (!block) {
        instance_lock_free(lock);
        return nullptr;
    }
    t_rig_layout *const x = static_cast<t_rig_layout *>(block);
    x->lock = lock;
    x->directions_ok = 0;
    x->triplets_ready = 0;
    x->triplets = nullptr;
    x->speaker_count = 0;
    x->dimension = 0;
    x->triangulation = TRIANGULATION_GREEDY;
    x->directions_count = 0;
    x->outlet = outlet_new(x, nullptr);
    if (argc > 0) replace_directions(x, argc, argv);
    return x;
}

// "ls-directions": replaces the layout and drops its triangulation.
void rig_layout_directions(t_rig_layout *x, t_symbol *, long argc, t_atom *argv) {
    release_list(replace_directions(x, argc, argv));
}

// "ls-triplets": replaces the triangulation of a 3-D layout by the given
// 1-based loudspeaker numbers, three per triplet. The message is checked
// against the layout as it is when the message arrives and the new list
// built aside, then swapped in; a refusal or an allocation failure leaves
// the old list and its state. A layout that another "ls-directions"
// replaced meanwhile keeps no triangulation: the given one was for the
// layout before.
void rig_layout_triplets(t_rig_layout *x, t_symbol *, long argc, t_atom *argv) {
    int directions_ok;
    int dimension;
    int speaker_count;
    unsigned directions_count;
    {
        const instance_lock_held held(x->lock);
        directions_ok = x->directions_ok;
        dimension = x->dimension;
        speaker_count = x->speaker_count;
        directions_count = x->directions_count;
    }
    if (directions_ok == 0) {
        object_error(&x->header, "rig_layout: Define loudspeaker directions first!");
        return;
    }
    if (dimension == 2) {
        object_error(&x->header, "rig_layout: Can't specify loudspeaker triplets in 2-D setup!");
        return;
    }
    if (argc % 3 != 0) {
        object_error(&x->header, "rig_layout: Loudspeaker triplets need three numbers each!");
        return;
    }
    // More would not fit the 16-bit atom count of the matrices message.
    if (argc / 3 > TRIPLET_CAPACITY) {
        object_error(&x->header, "rig_layout: Too many loudspeaker triplets! %d given, at most %d",
                     saturate_to_int32(argc / 3), TRIPLET_CAPACITY);
        return;
    }
    for (long i = 0; i < argc; ++i) {
        const int32_t number = is_number(argv[i]) ? read_integer(argv[i]) : 0;
        if (number < 1 || number > speaker_count) {
            object_error(&x->header, "rig_layout: Loudspeaker number %d out of range (1 to %d)!", number,
                         speaker_count);
            return;
        }
    }

    t_triplet *given = nullptr;
    t_triplet **tail = &given;
    for (long i = 0; i < argc; i += 3) {
        tail = link_triplet(tail, read_integer(argv[i]) - 1, read_integer(argv[i + 1]) - 1,
                            read_integer(argv[i + 2]) - 1, x);
        if (!tail) {
            release_list(given);
            return;
        }
    }
    t_triplet *dropped = given;
    {
        const instance_lock_held held(x->lock);
        if (x->directions_count == directions_count) {
            dropped = x->triplets;
            x->triplets = given;
            x->triplets_ready = 1;
        }
    }
    release_list(dropped);
}

// "ls-triangulation": chooses how "bang" triangulates a three-dimensional
// layout, "greedy" or "hull", and drops the current triangulation (chosen
// or given with "ls-triplets") so that the next "bang" triangulates anew.
// Anything but one of the two symbols is refused and changes nothing.
void rig_layout_triangulation(t_rig_layout *x, t_symbol *, long argc, t_atom *argv) {
    int chosen = -1;
    if (argc == 1 && argv[0].a_type == A_SYM) {
        if (argv[0].a_w.w_sym == greedy_symbol) chosen = TRIANGULATION_GREEDY;
        if (argv[0].a_w.w_sym == hull_symbol) chosen = TRIANGULATION_HULL;
    }
    if (chosen < 0) {
        object_error(&x->header, "rig-layout: Triangulation has to be greedy or hull!");
        return;
    }
    t_triplet *dropped = nullptr;
    {
        const instance_lock_held held(x->lock);
        x->triangulation = chosen;
        // Without a parsed layout the list is empty already.
        if (x->directions_ok == 1) {
            dropped = x->triplets;
            x->triplets = nullptr;
            x->triplets_ready = 0;
        }
    }
    release_list(dropped);
}

namespace {

// The work of "bang" on the state, under the lock: checks it and has the
// computation of its dimension fill the matrices message.
t_matrices_message bang_message(t_rig_layout *x) {
    if (x->directions_ok == 1) {
        if (x->speaker_count < x->dimension) {
            object_error(&x->header, "rig-layout: Too few loudspeakers!");
            return {nullptr, 0};
        }
        if (x->dimension == 3) {
            if (x->triplets_ready == 0) {
                triangulate_layout(x);
                // A selection that ran out of memory has reported it and
                // left no triangulation: there is nothing to send.
                if (x->triplets_ready == 0) return {nullptr, 0};
            }
            return triplet_matrices(x);
        }
        if (x->dimension == 2) return pair_matrices(x);
    }
    object_error(&x->header, "rig-layout: Error in loudspeaker direction data");
    object_error(&x->header, "dimension azimuth1 [elevation1] azimuth2 [elevation2]...");
    object_error(&x->header, "dimension == 2 for horizontal ls arrays");
    object_error(&x->header, "dimension == 3 for 3-D ls arrays (speakers also upward and/or downward ");
    return {nullptr, 0};
}

} // namespace

// "bang": computes the matrices message of the state under the lock, then
// sends it without.
void rig_layout_bang(t_rig_layout *x) {
    t_matrices_message message;
    {
        const instance_lock_held held(x->lock);
        message = bang_message(x);
    }
    matrices_send(x, message);
}

// "enabletrace": accepted, and changes nothing. Patches send it, but the
// object has no trace to turn on; the host still refuses an argument that
// is not a number, as for any integer message.
void rig_layout_enabletrace(t_rig_layout *, t_atom_long) {}

// Destruction: releases the triplet list and the lock; the host frees the
// record. No message runs any more.
void rig_layout_free(t_rig_layout *x) {
    release_triplets(x);
    instance_lock_free(x->lock);
}

// Class set-up, called once by the host after loading the module.
extern "C" PLUGIN_ENTRY int RIG_LAYOUT_ENTRY(void) {
    t_class *const c = class_new("rig_layout", as_method(rig_layout_new), as_method(rig_layout_free),
                                 static_cast<long>(sizeof(t_rig_layout)), nullptr, A_GIMME, 0);
    class_addmethod(c, as_method(rig_layout_bang), "bang", 0);
    class_addmethod(c, as_method(rig_layout_directions), "ls-directions", A_GIMME, 0);
    class_addmethod(c, as_method(rig_layout_triplets), "ls-triplets", A_GIMME, 0);
    class_addmethod(c, as_method(rig_layout_enabletrace), "enabletrace", A_LONG, 0);
    class_addmethod(c, as_method(rig_layout_triangulation), "ls-triangulation", A_GIMME, 0);
    class_register(box_symbol, c);
    rig_layout_class = c;
    return 0;
}
