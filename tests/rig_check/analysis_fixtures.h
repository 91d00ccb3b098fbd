// Messages for the analysis tests: rig_layout's answer to a direction
// list, decoded into the analysis' regions.
#ifndef RIG_TOOLS_TESTS_ANALYSIS_FIXTURES_H
#define RIG_TOOLS_TESTS_ANALYSIS_FIXTURES_H

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/matrices_reader.h"
#include "analysis/region.h"
#include "host_atoms.h"
#include "layouts.h"
#include "standin_recorder.h"

extern "C" int rig_layout_main(void);

namespace ma = matrices_analysis;

namespace analysis_fixtures {

// A decoded message; `why` empty when it decoded.
struct decoded_message {
    ma::message_header header{};
    std::vector<ma::panning_region> regions;
    std::string why;
    ma::regions_view view() const {
        return {header.dimension, header.loudspeakers, regions.data(), static_cast<long>(regions.size())};
    }
};

inline decoded_message decode(const std::vector<t_atom> &atoms) {
    decoded_message d;
    const ma::atom_source source = ma::host_atom_source(atoms.data(), static_cast<long>(atoms.size()));
    ma::refusal why;
    char text[160];
    if (!ma::read_header(source, d.header, why)) {
        d.why = ma::describe(why, text, sizeof text);
        return d;
    }
    d.regions.resize(static_cast<size_t>(d.header.regions));
    if (!ma::read_regions(source, d.header, d.regions.data(), why)) d.why = ma::describe(why, text, sizeof text);
    return d;
}

// The message rig_layout sends for one "ls-directions" text, triangulated
// by `method`; empty when it sends none.
inline std::vector<t_atom> matrices_of(const std::string &directions, const char *method = "greedy") {
    static const int registered = rig_layout_main();
    (void)registered;
    struct caught_atoms {
        std::vector<t_atom> atoms;
    } caught;
    standin_set_listener(
        [](void *c, t_object *, t_symbol *s, long argc, const t_atom *argv) {
            if (std::string(s->s_name) == "loudspeaker-matrices")
                static_cast<caught_atoms *>(c)->atoms.assign(argv, argv + argc);
        },
        [](void *, t_object *, int, const char *) {}, &caught);
    t_object *x = standin_new("rig_layout", 0, nullptr);
    t_atom choice;
    choice.a_type = A_SYM;
    choice.a_w.w_sym = gensym(method);
    standin_send(x, gensym("ls-triangulation"), 1, &choice);
    std::vector<t_atom> args = atoms_of(directions);
    standin_send(x, gensym("ls-directions"), static_cast<long>(args.size()), args.data());
    standin_send(x, gensym("bang"), 0, nullptr);
    standin_free(x);
    standin_set_listener(nullptr, nullptr, nullptr);
    return caught.atoms;
}

// The arguments of the "ls-directions" message of `l` (3-D).
inline std::string directions_text(const layout &l) {
    const std::string message = directions_message(l);
    return message.substr(message.find(' ') + 1);
}

// Named messages of the standard layouts and of random ones of every
// family, greedy and hull, and a 55-loudspeaker sphere; an empty message
// where rig_layout sends none.
inline std::vector<std::pair<std::string, std::vector<t_atom>>> sample_messages() {
    std::vector<std::pair<std::string, std::vector<t_atom>>> messages;
    const char *standard[] = {"2 30 -30 110 -110",
                              "2 0 90 -90",
                              "2 0 180",
                              "3 30 0 -30 0 0 0 90 0 -90 0 135 0 -135 0 45 30 -45 30 135 30 -135 30",
                              "3 -95 6 -169 4 86 9 -153 0 157 1 -3 45 -48 37 -59 43 0 90",
                              "3 0 0 90 0 180 0 -90 0 0 90 0 -90"};
    for (const char *s : standard)
        for (const char *triangulation : {"greedy", "hull"})
            messages.push_back({std::string(s) + " " + triangulation, matrices_of(s, triangulation)});
    layout_random random(2205);
    for (family fam : ALL_FAMILIES)
        for (int round = 0; round < 3; ++round) {
            const layout l = random_layout(fam, 5 + random.below(51), random);
            for (const char *triangulation : {"greedy", "hull"})
                messages.push_back({std::string(family_name(fam)) + " " + triangulation,
                                    matrices_of(directions_text(l), triangulation)});
        }
    messages.push_back({"fibonacci 55", matrices_of(directions_text(fibonacci_sphere(55)))});
    return messages;
}

} // namespace analysis_fixtures

#endif
