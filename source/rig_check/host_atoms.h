// The analysis reads a message through an atom_source; this is the one for
// the host's atoms, shared by rig_check, hostrun and the tests. It lives
// beside the analysis, not in it, which includes no host header.
#ifndef RIG_TOOLS_HOST_ATOMS_H
#define RIG_TOOLS_HOST_ATOMS_H

#include "analysis/matrices_reader.h"
#include "max_api.h"

namespace matrices_analysis {

// Atom `index` of the t_atom array `atoms`: integers and floats by value,
// anything else (a symbol) as ATOM_OTHER.
inline atom_value read_host_atom(const void *atoms, long index) {
    const t_atom &a = static_cast<const t_atom *>(atoms)[index];
    if (a.a_type == A_LONG) return {ATOM_INTEGER, static_cast<double>(a.a_w.w_long)};
    if (a.a_type == A_FLOAT) return {ATOM_FLOAT, a.a_w.w_float};
    return {ATOM_OTHER, 0.0};
}

// The message of `count` host atoms at `atoms` as the analysis reads it.
inline atom_source host_atom_source(const t_atom *atoms, long count) { return {atoms, count, read_host_atom}; }

} // namespace matrices_analysis

#endif
