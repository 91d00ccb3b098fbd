// rig_check: reads a "loudspeaker-matrices" message and answers with what a
// panner will make of it, one message per figure:
//   regions N / unused [NUMBER ...] / coverage F / overlap F /
//   hole AZ EL or hole none / energy RE AZ EL or energy none /
//   weakest A B [C] or weakest none
// and after them
//   hole-size RADIUS SHARE / hole-at AZ EL, or EL alone at a pole /
//   energy-below SHARE05 SHARE07 / energy-median RE /
//   imaginary-power LARGEST MEAN (each "none" when it has no value).
// "bang" sends the last answer again. A message that is not a well-formed
// "loudspeaker-matrices" one gets one console line and changes nothing.
// "imaginary N ..." marks loudspeakers as not real for the answers to come
// ("imaginary" alone clears the marks).
#include "instance_lock.h"
#include "max_api.h"

#include "analysis/figure_text.h"
#include "analysis/figures.h"
#include "analysis/matrices_reader.h"
#include "host_atoms.h"

namespace ma = matrices_analysis;

#ifndef RIG_CHECK_ENTRY
#  define RIG_CHECK_ENTRY main
#endif

// The answer as it is sent: the figures rounded as the texts give them.
struct t_check_answer {
    long regions;
    int unused_count;
    int unused[ma::LOUDSPEAKER_CAPACITY];
    long coverage_units; // of 0.0001
    long overlap_units;
    bool has_hole;
    long long hole_azimuth, hole_elevation; // of 0.1 degree
    bool has_energy;
    long long energy_units; // of 0.0001
    long long energy_azimuth, energy_elevation;
    int weakest_size;
    int weakest[3];
    long long hole_radius; // of 0.1 degree
    long hole_share_units;
    bool hole_at_pole;
    long below_poor_units, below_fair_units; // shares of the covered directions
    long long median_units;
    long long imaginary_largest_units, imaginary_mean_units;
};

// `has_answer`, `answer` and `imaginary` are read and written under `lock`
// only. `imaginary[n]` marks loudspeaker n; `loudspeakers` is the count of
// the last message analysed (0: none yet).
struct t_rig_check {
    t_object header;
    void *outlet;
    bool has_answer;
    t_check_answer answer;
    bool imaginary[ma::LOUDSPEAKER_CAPACITY + 1];
    long loudspeakers;
    t_systhread_mutex lock;
};

namespace {

t_class *rig_check_class = nullptr;

constexpr long REFUSAL_TEXT_CAPACITY = 160;

void send(t_rig_check *x, const char *selector, short count, t_atom *atoms) {
    outlet_anything(x->outlet, gensym(selector), count, atoms);
}

void send_none(t_rig_check *x, const char *selector) {
    t_atom none;
    none.a_type = A_SYM;
    none.a_w.w_sym = gensym("none");
    send(x, selector, 1, &none);
}

double tenths(long long units) { return static_cast<double>(units) / 10.0; }
double ten_thousandths(long long units) { return static_cast<double>(units) / 10000.0; }

// Floats of the rounded figures: their shortest text is the figure's text.
void set_rounded(t_atom *a, double v) { atom_setfloat(a, static_cast<double>(static_cast<float>(v))); }

// The figures that came after the first seven, in their order.
void send_later_figures(t_rig_check *x, const t_check_answer &a) {
    t_atom atoms[2];
    if (a.has_hole) {
        set_rounded(&atoms[0], tenths(a.hole_radius));
        set_rounded(&atoms[1], ten_thousandths(a.hole_share_units));
        send(x, "hole-size", 2, atoms);
        set_rounded(&atoms[0], tenths(a.hole_azimuth));
        set_rounded(&atoms[1], tenths(a.hole_elevation));
        if (a.hole_at_pole)
            send(x, "hole-at", 1, &atoms[1]);
        else
            send(x, "hole-at", 2, atoms);
    } else {
        send_none(x, "hole-size");
        send_none(x, "hole-at");
    }
    if (!a.has_energy) {
        send_none(x, "energy-below");
        send_none(x, "energy-median");
        send_none(x, "imaginary-power");
        return;
    }
    set_rounded(&atoms[0], ten_thousandths(a.below_poor_units));
    set_rounded(&atoms[1], ten_thousandths(a.below_fair_units));
    send(x, "energy-below", 2, atoms);
    set_rounded(&atoms[0], ten_thousandths(a.median_units));
    send(x, "energy-median", 1, atoms);
    set_rounded(&atoms[0], ten_thousandths(a.imaginary_largest_units));
    set_rounded(&atoms[1], ten_thousandths(a.imaginary_mean_units));
    send(x, "imaginary-power", 2, atoms);
}

void send_answer(t_rig_check *x, const t_check_answer &a) {
    t_atom atoms[ma::LOUDSPEAKER_CAPACITY];
    atom_setlong(&atoms[0], a.regions);
    send(x, "regions", 1, atoms);
    for (int i = 0; i < a.unused_count; ++i) atom_setlong(&atoms[i], a.unused[i]);
    send(x, "unused", static_cast<short>(a.unused_count), atoms);
    set_rounded(&atoms[0], ten_thousandths(a.coverage_units));
    send(x, "coverage", 1, atoms);
    set_rounded(&atoms[0], ten_thousandths(a.overlap_units));
    send(x, "overlap", 1, atoms);
    if (a.has_hole) {
        set_rounded(&atoms[0], tenths(a.hole_azimuth));
        set_rounded(&atoms[1], tenths(a.hole_elevation));
        send(x, "hole", 2, atoms);
    } else {
        send_none(x, "hole");
    }
    if (a.has_energy) {
        set_rounded(&atoms[0], ten_thousandths(a.energy_units));
        set_rounded(&atoms[1], tenths(a.energy_azimuth));
        set_rounded(&atoms[2], tenths(a.energy_elevation));
        send(x, "energy", 3, atoms);
        for (int k = 0; k < a.weakest_size; ++k) atom_setlong(&atoms[k], a.weakest[k]);
        send(x, "weakest", static_cast<short>(a.weakest_size), atoms);
    } else {
        send_none(x, "energy");
        send_none(x, "weakest");
    }
    send_later_figures(x, a);
}

void make_answer(t_check_answer &a, const ma::regions_view &view, const ma::report_figures &f) {
    a.regions = view.region_count;
    a.unused_count = f.unused_count;
    for (int i = 0; i < f.unused_count; ++i) a.unused[i] = f.unused[i];
    a.coverage_units = ma::fraction_units(f.covered, f.tests);
    a.overlap_units = ma::fraction_units(f.overlapped, f.tests);
    a.has_hole = f.has_hole;
    a.hole_azimuth = a.hole_elevation = 0;
    if (f.has_hole) ma::direction_tenths(f.hole, a.hole_azimuth, a.hole_elevation);
    a.has_energy = f.has_energy;
    a.energy_units = a.energy_azimuth = a.energy_elevation = 0;
    a.weakest_size = 0;
    if (f.has_energy) {
        a.energy_units = ma::rounded_units(f.energy, 4);
        ma::direction_tenths(f.energy_at, a.energy_azimuth, a.energy_elevation);
        const ma::panning_region &r = view.regions[f.weakest];
        a.weakest_size = r.size;
        for (int k = 0; k < r.size; ++k) a.weakest[k] = r.numbers[k];
    }
    a.hole_radius = ma::rounded_units(f.hole_radius, 1);
    a.hole_share_units = ma::fraction_units(f.hole_cap, f.tests);
    a.hole_at_pole = ma::at_pole(a.hole_elevation);
    a.below_poor_units = ma::fraction_units(f.below_poor_energy, f.covered);
    a.below_fair_units = ma::fraction_units(f.below_fair_energy, f.covered);
    a.median_units = f.median_energy_units;
    a.imaginary_largest_units = ma::rounded_units(f.imaginary_largest, 4);
    a.imaginary_mean_units = f.covered > 0 ? ma::rounded_units(f.imaginary_sum / static_cast<double>(f.covered), 4) : 0;
}

// The marks of `x` for a message of `count` loudspeakers, into `marks`
// (null when none is marked): a mark beyond the count is dropped, with a
// note, and the count kept for the next "imaginary".
const bool *marks_for(t_rig_check *x, long count, bool *marks) {
    bool any = false;
    bool dropped[ma::LOUDSPEAKER_CAPACITY + 1] = {};
    {
        const instance_lock_held held(x->lock);
        for (long n = 1; n <= ma::LOUDSPEAKER_CAPACITY; ++n) {
            dropped[n] = x->imaginary[n] && n > count;
            if (dropped[n]) x->imaginary[n] = false;
            marks[n] = x->imaginary[n];
            any = any || marks[n];
        }
        x->loudspeakers = count;
    }
    for (long n = 1; n <= ma::LOUDSPEAKER_CAPACITY; ++n)
        if (dropped[n])
            object_post(&x->header, "rig_check: loudspeaker %ld is no longer marked imaginary: the layout has %ld", n,
                        count);
    return any ? marks : nullptr;
}

} // namespace

// Creation: no answer yet, one outlet, its lock; arguments are ignored.
// Null when the host has no record or no lock.
void *rig_check_new(t_symbol *, long, t_atom *) {
    t_systhread_mutex lock;
    if (!instance_lock_new(lock)) return nullptr;
    void *const block = object_alloc(rig_check_class);
    if (!block) {
        instance_lock_free(lock);
        return nullptr;
    }
    t_rig_check *const x = static_cast<t_rig_check *>(block);
    x->lock = lock;
    x->has_answer = false;
    x->answer = t_check_answer{};
    for (bool &mark : x->imaginary) mark = false;
    x->loudspeakers = 0;
    x->outlet = outlet_new(x, nullptr);
    return x;
}

// Destruction: between messages the record owns its lock only.
void rig_check_free(t_rig_check *x) { instance_lock_free(x->lock); }

// "loudspeaker-matrices": checks the whole message, then analyses it, keeps
// the answer and sends it. The regions and the analysis' tables live only
// for this call.
void rig_check_matrices(t_rig_check *x, t_symbol *, long argc, t_atom *argv) {
    const ma::atom_source source = ma::host_atom_source(argv, argc);
    ma::message_header header;
    ma::refusal why;
    char text[REFUSAL_TEXT_CAPACITY];
    if (!ma::read_header(source, header, why)) {
        object_error(&x->header, "rig_check: %s", ma::describe(why, text, REFUSAL_TEXT_CAPACITY));
        return;
    }
    ma::panning_region *regions = nullptr;
    if (header.regions > 0) {
        regions = reinterpret_cast<ma::panning_region *>(
            sysmem_newptr(static_cast<long>(sizeof(ma::panning_region)) * header.regions));
        if (!regions) {
            object_error(&x->header, "rig_check: Out of memory!");
            return;
        }
    }
    if (!ma::read_regions(source, header, regions, why)) {
        object_error(&x->header, "rig_check: %s", ma::describe(why, text, REFUSAL_TEXT_CAPACITY));
        sysmem_freeptr(regions);
        return;
    }
    // The analysis' working tables, too large for a host thread's stack;
    // a message without regions needs none.
    ma::figure_workspace *work = nullptr;
    if (header.regions > 0) {
        work = reinterpret_cast<ma::figure_workspace *>(sysmem_newptr(static_cast<long>(sizeof(ma::figure_workspace))));
        if (!work) {
            object_error(&x->header, "rig_check: Out of memory!");
            sysmem_freeptr(regions);
            return;
        }
    }
    const ma::regions_view view{header.dimension, header.loudspeakers, regions, header.regions};
    bool marks[ma::LOUDSPEAKER_CAPACITY + 1] = {};
    const bool *const imaginary = marks_for(x, header.loudspeakers, marks);
    ma::report_figures figures;
    ma::analyse(view, figures, work, imaginary);
    t_check_answer answer{};
    make_answer(answer, view, figures);
    sysmem_freeptr(work);
    sysmem_freeptr(regions);
    {
        const instance_lock_held held(x->lock);
        x->answer = answer;
        x->has_answer = true;
    }
    send_answer(x, answer);
}

// "bang": the last answer once more, a copy taken under the lock.
void rig_check_bang(t_rig_check *x) {
    t_check_answer answer;
    bool has_answer;
    {
        const instance_lock_held held(x->lock);
        has_answer = x->has_answer;
        answer = x->answer;
    }
    if (!has_answer) {
        object_error(&x->header, "rig_check: No loudspeaker-matrices message yet, nothing to repeat");
        return;
    }
    send_answer(x, answer);
}

// "imaginary N ...": marks loudspeakers N (from 1 to the count of the last
// message, or to the capacity before any) as not real, in place of the
// marks so far; with no numbers it clears them. A number that is no integer
// in range refuses the whole message with one console line.
void rig_check_imaginary(t_rig_check *x, t_symbol *, long argc, t_atom *argv) {
    bool marks[ma::LOUDSPEAKER_CAPACITY + 1] = {};
    long count;
    {
        const instance_lock_held held(x->lock);
        count = x->loudspeakers > 0 ? x->loudspeakers : ma::LOUDSPEAKER_CAPACITY;
    }
    for (long i = 0; i < argc; ++i) {
        const t_atom &a = argv[i];
        double v = 0.0;
        bool number = true;
        if (a.a_type == A_LONG)
            v = static_cast<double>(a.a_w.w_long);
        else if (a.a_type == A_FLOAT)
            v = a.a_w.w_float;
        else
            number = false;
        // Written so that NaN fails it too.
        if (!number || !(v >= 1.0 && v <= static_cast<double>(count)) ||
            v != static_cast<double>(static_cast<long>(v))) {
            object_error(&x->header, "rig_check: imaginary: argument %ld is no loudspeaker number from 1 to %ld", i + 1,
                         count);
            return;
        }
        marks[static_cast<long>(v)] = true;
    }
    const instance_lock_held held(x->lock);
    for (long n = 0; n <= ma::LOUDSPEAKER_CAPACITY; ++n) x->imaginary[n] = marks[n];
}

// Class set-up, called once by the host after loading the module. The test
// directions are made here, before any instance can analyse.
extern "C" PLUGIN_ENTRY int RIG_CHECK_ENTRY(void) {
    ma::prepare();
    t_class *const c = class_new("rig_check", as_method(rig_check_new), as_method(rig_check_free),
                                 static_cast<long>(sizeof(t_rig_check)), nullptr, A_GIMME, 0);
    class_addmethod(c, as_method(rig_check_matrices), "loudspeaker-matrices", A_GIMME, 0);
    class_addmethod(c, as_method(rig_check_bang), "bang", 0);
    class_addmethod(c, as_method(rig_check_imaginary), "imaginary", A_GIMME, 0);
    class_register(gensym("box"), c);
    rig_check_class = c;
    return 0;
}
