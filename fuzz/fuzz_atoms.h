// The atoms the fuzz programs build: one constructor per atom type.
#ifndef RIG_TOOLS_FUZZ_ATOMS_H
#define RIG_TOOLS_FUZZ_ATOMS_H

#include "max_api.h"

namespace fuzz {

inline t_atom long_atom(t_atom_long v) {
    t_atom a;
    a.a_type = A_LONG;
    a.a_w.w_long = v;
    return a;
}

inline t_atom float_atom(double v) {
    t_atom a;
    a.a_type = A_FLOAT;
    a.a_w.w_float = v;
    return a;
}

inline t_atom symbol_atom(const char *text) {
    t_atom a;
    a.a_type = A_SYM;
    a.a_w.w_sym = gensym(text);
    return a;
}

} // namespace fuzz

#endif
