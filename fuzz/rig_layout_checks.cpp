// The model of rig_layout (object_model.h): the direction parse, the
// messages that set the layout's state, and the shape of the message of a
// horizontal layout; the 3-D "bang" is checked in triplet_checks.cpp.
#include <math.h>
#include <stdint.h>

#include "object_model.h"
#include "rounded_math.h"

namespace fuzz {
namespace {

// The direction parse: the expected lines, and the model's new state.
std::vector<std::string> parse(model_instance &x, const std::vector<t_atom> &args, bool creation) {
    x.ok = false;
    x.have_last = false;
    x.given.clear();
    x.triangulation = triangulation_state::NOT_READY;
    x.nodes = 0;
    if (args.empty()) {
        if (creation) return {};
        return {"rig-layout: dimension NaN"};
    }
    if (!is_number(args[0])) return {"rig-layout: dimension NaN"};
    const long dimension = read_int32(args[0]);
    if (dimension != 2 && dimension != 3) {
        x.dimension = 0;
        return {"rig-layout: Dimension has to be 2 or 3!"};
    }
    const long count = static_cast<long>(args.size() - 1) / (dimension - 1);
    if (count > SPEAKER_CAPACITY)
        return {format("rig-layout: Too many loudspeakers! %ld given, at most %ld", count, SPEAKER_CAPACITY)};
    size_t at = 1;
    float azimuth[SPEAKER_CAPACITY];
    float elevation[SPEAKER_CAPACITY];
    for (long i = 0; i < count; ++i) {
        if (!read_angle(args[at++], azimuth[i])) return {format("rig-layout: direction angle #%ld NaN", i + 1)};
        elevation[i] = 0.0f;
        if (dimension == 3 && !read_angle(args[at++], elevation[i]))
            return {format("rig-layout: elevation #%ld NaN", i + 1)};
    }
    for (long i = 0; i < count; ++i) {
        const float a = azimuth[i] * 0.017453292f;
        const float e = elevation[i] * 0.017453292f;
        x.vx[i] = rounded_cosf(a) * rounded_cosf(e);
        x.vy[i] = rounded_sinf(a) * rounded_cosf(e);
        x.vz[i] = rounded_sinf(e);
    }
    x.ok = true;
    x.dimension = static_cast<int>(dimension);
    x.count = static_cast<int>(count);
    return {};
}

// "ls-triplets": the refusals in their order, else the given list becomes
// the triangulation (the old list stays when its allocation fails).
std::string check_triplets_given(model_instance &x, const std::vector<t_atom> &args, const model_checker &check,
                                 bool oom_armed) {
    if (!x.ok) return check.lines({"rig_layout: Define loudspeaker directions first!"});
    if (x.dimension == 2) return check.lines({"rig_layout: Can't specify loudspeaker triplets in 2-D setup!"});
    if (args.size() % 3 != 0) return check.lines({"rig_layout: Loudspeaker triplets need three numbers each!"});
    if (static_cast<long>(args.size() / 3) > TRIPLET_CAPACITY)
        return check.lines({format("rig_layout: Too many loudspeaker triplets! %ld given, at most %ld",
                                   static_cast<long>(args.size() / 3), TRIPLET_CAPACITY)});
    std::vector<triplet_row> given;
    for (size_t i = 0; i < args.size(); i += 3) {
        triplet_row t;
        for (size_t k = 0; k < 3; ++k) {
            t[k] = read_int32(args[i + k]);
            if (t[k] < 1 || t[k] > x.count)
                return check.lines(
                    {format("rig_layout: Loudspeaker number %ld out of range (1 to %ld)!", t[k], x.count)});
        }
        given.push_back(t);
    }
    if (oom_armed && check.has_line(OUT_OF_MEMORY)) return check.lines({OUT_OF_MEMORY}); // the old list stays
    x.given = given;
    x.triangulation = triangulation_state::GIVEN;
    x.nodes = static_cast<long>(given.size());
    x.have_last = false;
    return check.lines({});
}

} // namespace

std::string check_header(const model_instance &x, const event &e, size_t record) {
    if (e.selector != MATRICES_SELECTOR) return "outlet selector " + e.selector;
    if (e.sender != x.object) return "outlet message from another sender";
    if (e.atoms.size() < HEADER_ATOMS || (e.atoms.size() - HEADER_ATOMS) % record != 0)
        return "loudspeaker-matrices with " + std::to_string(e.atoms.size()) + " atoms";
    if (e.atoms[0].a_type != A_LONG || e.atoms[0].a_w.w_long != x.dimension)
        return "dimension atom " + atom_text(e.atoms[0]);
    if (e.atoms[1].a_type != A_LONG || e.atoms[1].a_w.w_long != x.count)
        return "loudspeaker count atom " + atom_text(e.atoms[1]);
    return "";
}

// Checks one record's numbers (1..count) and floats (finite); fills `numbers`.
std::string check_record(const model_instance &x, const t_atom *atoms, int size, size_t floats, long *numbers) {
    for (int k = 0; k < size; ++k) {
        if (atoms[k].a_type != A_LONG) return "record number " + atom_text(atoms[k]) + " is not an integer";
        numbers[k] = static_cast<long>(atoms[k].a_w.w_long);
        if (atoms[k].a_w.w_long < 1 || atoms[k].a_w.w_long > x.count)
            return "record number " + atom_text(atoms[k]) + " outside 1.." + std::to_string(x.count);
    }
    for (size_t k = 0; k < floats; ++k) {
        const t_atom &a = atoms[size + static_cast<int>(k)];
        if (a.a_type != A_FLOAT || !isfinite(a.a_w.w_float))
            return "record value " + atom_text(a) + " is not a finite float";
    }
    return "";
}

namespace {

std::string check_pairs(const model_instance &x, const event &e) {
    std::string fault = check_header(x, e, PAIR_RECORD);
    if (!fault.empty()) return fault;
    const size_t records = (e.atoms.size() - HEADER_ATOMS) / PAIR_RECORD;
    if (records > static_cast<size_t>(x.count)) return "more pairs than loudspeakers";
    for (size_t r = 0; r < records; ++r) {
        long numbers[2] = {0, 0};
        fault = check_record(x, &e.atoms[HEADER_ATOMS + PAIR_RECORD * r], 2, PAIR_RECORD - 2, numbers);
        if (!fault.empty()) return fault;
        if (numbers[0] == numbers[1]) return "pair of one loudspeaker";
    }
    return "";
}

} // namespace

std::string check_rig_new(model_instance &x, const std::vector<t_atom> &args, const std::vector<event> &events,
                          bool oom_armed) {
    std::vector<std::string> expected = parse(x, args, true);
    if (oom_armed && model_checker(x, events).has_line(OUT_OF_MEMORY)) expected.insert(expected.begin(), OUT_OF_MEMORY);
    return model_checker(x, events).lines(expected);
}

std::string check_rig_send(model_instance &x, const std::string &selector, const std::vector<t_atom> &args,
                           const std::vector<event> &events, bool oom_armed) {
    model_checker check(x, events);
    if (selector == "ls-directions") return check.lines(parse(x, args, false));
    if (selector == "enabletrace") {
        double f;
        t_atom_long l;
        if (!host_number(args, f, l)) return check.lines({bad_arguments(x, selector)});
        return check.lines({});
    }
    if (selector == "ls-triplets") return check_triplets_given(x, args, check, oom_armed);
    if (selector == "ls-triangulation") {
        const bool valid = args.size() == 1 && args[0].a_type == A_SYM &&
                           (args[0].a_w.w_sym == gensym("greedy") || args[0].a_w.w_sym == gensym("hull"));
        if (!valid) return check.lines({TRIANGULATION_REFUSED});
        x.hull = args[0].a_w.w_sym == gensym("hull");
        if (x.ok) {
            // The triangulation is dropped; the next "bang" makes one.
            x.triangulation = triangulation_state::NOT_READY;
            x.given.clear();
            x.have_last = false;
            x.nodes = 0;
        }
        return check.lines({});
    }
    if (selector == "bang") {
        if (!x.ok)
            return check.lines({"rig-layout: Error in loudspeaker direction data",
                                "dimension azimuth1 [elevation1] azimuth2 [elevation2]...",
                                "dimension == 2 for horizontal ls arrays",
                                "dimension == 3 for 3-D ls arrays (speakers also upward and/or downward "});
        if (x.count < x.dimension) return check.lines({"rig-layout: Too few loudspeakers!"});
        if (x.dimension == 2) {
            if (oom_armed && check.has_line(OUT_OF_MEMORY)) return check.lines({OUT_OF_MEMORY});
            if (!x.has_outlet) return check.lines({});
            if (events.size() != 1 || !events[0].outlet) return "2-D bang must send exactly one message";
            return check_pairs(x, events[0]);
        }
        return check_bang_3d(x, events, oom_armed);
    }
    return check.lines({doesnt_understand(x, selector)});
}

} // namespace fuzz
