// The largest hole: the uncovered test direction farthest from every
// loudspeaker, and its size.
#ifndef RIG_TOOLS_ANALYSIS_HOLE_SEARCH_H
#define RIG_TOOLS_ANALYSIS_HOLE_SEARCH_H

#include "region.h"
#include "test_cells.h"

namespace matrices_analysis {

// The loudspeakers the regions carry: the first record's direction of
// each, by ascending number; `used[n]` for the numbers 1..capacity.
struct loudspeaker_table {
    int count;
    space_direction direction[LOUDSPEAKER_CAPACITY];
    bool used[LOUDSPEAKER_CAPACITY + 1];
};
void collect_loudspeakers(const regions_view &view, loudspeaker_table &out);

// What the search needs to know of the coverage: per direction (in cell
// order) whether it is uncovered, per cell how many are; and room for a
// bound per cell.
struct hole_tables {
    const bool *uncovered;
    const int *uncovered_in;
    double *lower_bound;
};

// The uncovered direction whose largest dot product with a loudspeaker is
// smallest (the first in the test set among equals) into `hole`; false
// when every direction is covered.
bool find_hole(const test_grid &set, const loudspeaker_table &speakers, const hole_tables &tables,
               space_direction &hole);

// The radius of a hole with nothing covered around it.
constexpr double HALF_TURN_DEGREES = 180.0;

// The size of the hole at `hole`: the angle in degrees to the nearest
// covered test direction (the first in the test set among equally near
// ones; HALF_TURN_DEGREES when none is covered) into `radius`, and the count
// of test directions strictly nearer to `hole` than that one (every one
// when none is covered) into `cap`. `uncovered` is per direction in cell
// order.
void measure_hole(const test_grid &set, const bool *uncovered, const space_direction &hole, double &radius, long &cap);

} // namespace matrices_analysis

#endif
