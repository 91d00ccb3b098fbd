// A layout as the atoms of its 3-D "ls-directions" message, for the tests and
// benchmarks that send it through a host (the layouts themselves know nothing
// of the host).
#ifndef RIG_TOOLS_LAYOUT_ATOMS_H
#define RIG_TOOLS_LAYOUT_ATOMS_H

#include <vector>

#include "layouts.h"
#include "max_api.h"

inline std::vector<t_atom> directions_arguments(const layout &directions) {
    std::vector<t_atom> args(1 + 2 * directions.size());
    atom_setlong(&args[0], 3);
    for (size_t s = 0; s < directions.size(); ++s) {
        atom_setfloat(&args[1 + 2 * s], directions[s].azimuth);
        atom_setfloat(&args[2 + 2 * s], directions[s].elevation);
    }
    return args;
}

#endif
