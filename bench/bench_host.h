// What the benchmarks that run plug-in files in the stand-in host share:
// loading a plug-in, and the "loudspeaker-matrices" message rig_layout
// sends for a layout. Each benchmark's outlet listener keeps rig_layout's
// last message in the vector it passes to matrices_of.
#ifndef RIG_TOOLS_BENCH_HOST_H
#define RIG_TOOLS_BENCH_HOST_H

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "layout_atoms.h"
#include "standin.h"

namespace bench_host {

inline void ignore_console(void *, t_object *, int, const char *) {}

// Loads a plug-in file, or ends the benchmark.
inline void load(const char *path) {
    char reason[256];
    if (standin_load(path, reason, sizeof reason) != 1) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, reason);
        std::exit(1);
    }
}

inline t_atom symbol_atom(const char *text) {
    t_atom a;
    a.a_type = A_SYM;
    a.a_w.w_sym = gensym(text);
    return a;
}

// The message rig_layout sends for `directions` (3-D, triangulated by
// `method`) or for a ring of their azimuths (2-D), as the listener keeps it
// in `captured`.
inline std::vector<t_atom> matrices_of(const layout &directions, const char *method, bool ring,
                                       std::vector<t_atom> &captured) {
    t_object *x = standin_new("rig_layout", 0, nullptr);
    t_atom choice = symbol_atom(method);
    standin_send(x, gensym("ls-triangulation"), 1, &choice);
    std::vector<t_atom> args;
    if (ring) {
        t_atom a;
        atom_setlong(&a, 2);
        args.push_back(a);
        for (const direction &d : directions) {
            atom_setfloat(&a, d.azimuth);
            args.push_back(a);
        }
    } else {
        args = directions_arguments(directions);
    }
    standin_send(x, gensym("ls-directions"), static_cast<long>(args.size()), args.data());
    captured.clear();
    standin_send(x, gensym("bang"), 0, nullptr);
    standin_free(x);
    return captured;
}

} // namespace bench_host

#endif
