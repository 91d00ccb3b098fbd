// The fixed test directions of the figures, sorted once into cells: a
// Fibonacci set of SPHERE_TESTS directions on the sphere in cells of about
// 7.5 degrees (SPHERE_BANDS bands of polar angle, each cut into sectors),
// and CIRCLE_TESTS directions on the horizontal circle, one every 0.1
// degree, in cells of 3.6 degrees. Neighbouring cells of one band form
// groups, so that a region can be ruled out for a whole group at once
// (region_bounds.h).
#ifndef RIG_TOOLS_ANALYSIS_TEST_CELLS_H
#define RIG_TOOLS_ANALYSIS_TEST_CELLS_H

#include "region.h"

namespace matrices_analysis {

constexpr long SPHERE_TESTS = 20000;
constexpr long CIRCLE_TESTS = 3600;

constexpr int SPHERE_BANDS = 24; // polar-angle bands of the cells
constexpr int SPHERE_CELL_CAPACITY = SPHERE_BANDS * 2 * SPHERE_BANDS;
constexpr long CIRCLE_CELL_SIZE = 36; // 3.6 degrees
constexpr int CIRCLE_CELL_COUNT = static_cast<int>(CIRCLE_TESTS / CIRCLE_CELL_SIZE);
// Cells of a group at the most.
constexpr int GROUP_CELLS = 4;

// A cell: the test directions begin..end-1 of the cell order, their mean
// direction, and the cosine and sine of the largest angle of any of them
// from it (a little wider, for rounding).
struct test_cell {
    long begin, end;
    space_direction centre;
    double cos_radius, sin_radius;
};

// A group: cells first..end-1 of one band, next to each other, and a cap
// (begin, end, centre, radius) around all their directions.
struct cell_group {
    int first, end;
    test_cell cap;
};

// A test set: the directions in cell order, each one's index in the set,
// and where each index sits in the cell order.
struct test_grid {
    long count;
    space_direction *point;
    int *index;
    int *position;
    test_cell *cells;
    int cell_count;
    cell_group *groups;
    int group_count;
};

// Prepares the test directions. Call once before the first analysis while
// no other analysis runs (a plug-in does it in its class set-up); later
// calls return at once.
void prepare();

// The test set of `dimension` (3: the sphere, else the circle), prepared.
const test_grid &test_set(int dimension);

// Test direction `index` of the set of `dimension`, in its order.
long test_count(int dimension);
space_direction test_direction(int dimension, long index);

} // namespace matrices_analysis

#endif
