// What the harnesses of rig_check and rig_pan share: atoms that are almost
// right, the comparison of two outputs atom by atom, and the random layouts
// they have rig_layout turn into messages. Each harness keeps its own
// tables, so that the bytes of its programs keep their meaning.
#ifndef RIG_TOOLS_FUZZ_HARNESS_PARTS_H
#define RIG_TOOLS_FUZZ_HARNESS_PARTS_H

#include <stddef.h>

#include <vector>

#include "fuzz_atoms.h"

namespace fuzz {

// Where odd_atom draws from: its own floats and integers, numbers of
// `range_steps` steps of 1/`steps_per_unit` on each side of 0, and a word.
struct odd_atom_pool {
    const double *floats;
    size_t float_count;
    const t_atom_long *ints;
    size_t int_count;
    int range_steps;
    double steps_per_unit;
    const char *word;
};

// One atom of the kinds of `from`, or a symbol, or an atom of no known type.
t_atom odd_atom(byte_reader &in, const odd_atom_pool &from);

// Same types and same bits, atom by atom.
bool same_atoms(const std::vector<t_atom> &a, const std::vector<t_atom> &b);

// A random layout of 3 to 55 loudspeakers; style 0: anywhere, 1: on a grid
// of 15 degrees (equal distances and ties), 2: a dome.
struct drawn_layout {
    bool ring;
    int count;
    int style;
    std::vector<t_atom> directions; // the "ls-directions" arguments
    t_atom method;                  // hull or greedy
};

// Draws one; `style_of` turns the style byte into a style.
drawn_layout draw_layout(byte_reader &in, int (*style_of)(uint8_t));

// Sends its triangulation method and its directions to a rig_layout.
void send_layout(t_object *layout, drawn_layout &drawn);

} // namespace fuzz

#endif
