// The hole search. Within a cell of chord radius h around c, a loudspeaker
// s has s . p within s . c -+ h |s|: a cell whose nearest loudspeaker is
// nearer, by these bounds, than that of every direction of some other cell
// cannot hold the hole and is passed over.
#include "hole_search.h"

#include <math.h>

#include "../../math/arc_tangent.h"

namespace matrices_analysis {

namespace {

using arithmetic::dot;
using arithmetic::larger;

// Room for the rounding of the bounds of the search.
constexpr double NEAREST_ROUNDING = 1e-12;

// The largest dot product of `d` with a loudspeaker, at least `floor`.
double nearest_of(const loudspeaker_table &speakers, const space_direction &d, double floor) {
    double most = floor;
    for (int k = 0; k < speakers.count; ++k) most = larger(most, dot(speakers.direction[k], d));
    return most;
}

// The search so far: the hole's nearest loudspeaker, its index in the test
// set (-1: none yet) and its direction.
struct hole_so_far {
    double nearest;
    long index;
    space_direction direction;
};

// The uncovered directions of cell `c` against the hole so far.
void search_cell(const test_grid &set, const loudspeaker_table &speakers, const bool *uncovered, int c,
                 hole_so_far &hole) {
    const test_cell &cell = set.cells[c];
    for (long p = cell.begin; p < cell.end; ++p) {
        if (!uncovered[p]) continue;
        const space_direction &d = set.point[p];
        const double nearest = nearest_of(speakers, d, -1.0);
        const long index = set.index[p];
        if (hole.index < 0 || nearest < hole.nearest || (nearest == hole.nearest && index < hole.index))
            hole = hole_so_far{nearest, index, d};
    }
}

} // namespace

void collect_loudspeakers(const regions_view &view, loudspeaker_table &out) {
    out.count = 0;
    for (int n = 0; n <= LOUDSPEAKER_CAPACITY; ++n) out.used[n] = false;
    space_direction by_number[LOUDSPEAKER_CAPACITY + 1];
    for (long i = 0; i < view.region_count; ++i) {
        const panning_region &r = view.regions[i];
        for (int k = 0; k < r.size; ++k) {
            const int n = r.numbers[k];
            if (n < 1 || n > LOUDSPEAKER_CAPACITY || out.used[n]) continue;
            out.used[n] = true;
            by_number[n] = r.direction[k];
        }
    }
    for (int n = 1; n <= LOUDSPEAKER_CAPACITY; ++n)
        if (out.used[n]) out.direction[out.count++] = by_number[n];
}

bool find_hole(const test_grid &set, const loudspeaker_table &speakers, const hole_tables &tables,
               space_direction &found) {
    double upper_least = HUGE_VAL;
    int upper_cell = -1;
    const double reach = 1.0 + UNIT_LENGTH_TOLERANCE;
    for (int c = 0; c < set.cell_count; ++c) {
        if (tables.uncovered_in[c] == 0) continue;
        const test_cell &cell = set.cells[c];
        // The chord of the cell's angular radius: |p - c| = 2 sin(rho / 2).
        const double chord = sqrt(2.0 - 2.0 * cell.cos_radius) * reach;
        // No loudspeaker: every nearest is -1.
        const double most = speakers.count == 0 ? -1.0 : nearest_of(speakers, cell.centre, -HUGE_VAL);
        tables.lower_bound[c] = most - chord - NEAREST_ROUNDING;
        const double upper = most + chord + NEAREST_ROUNDING;
        if (upper_cell < 0 || upper < upper_least) {
            upper_least = upper;
            upper_cell = c;
        }
    }
    // The cell of the least upper bound first: once a direction is found,
    // a cell whose lower bound is above its nearest holds none as far
    // (and none equal, which the order of the test set would decide).
    hole_so_far hole{2.0, -1, space_direction{0.0, 0.0, 0.0}};
    if (upper_cell >= 0) search_cell(set, speakers, tables.uncovered, upper_cell, hole);
    for (int c = 0; c < set.cell_count; ++c) {
        if (c == upper_cell || tables.uncovered_in[c] == 0 || tables.lower_bound[c] > upper_least) continue;
        if (hole.index >= 0 && tables.lower_bound[c] > hole.nearest) continue;
        search_cell(set, speakers, tables.uncovered, c, hole);
    }
    if (hole.index >= 0) found = hole.direction;
    return hole.index >= 0;
}

void measure_hole(const test_grid &set, const bool *uncovered, const space_direction &hole, double &radius, long &cap) {
    constexpr double PI = 3.14159265358979323846;
    long nearest = -1;
    double most = -HUGE_VAL;
    for (long i = 0; i < set.count; ++i) {
        const long p = set.position[i];
        if (uncovered[p]) continue;
        const double d = dot(hole, set.point[p]);
        if (nearest < 0 || d > most) {
            most = d;
            nearest = p;
        }
    }
    if (nearest < 0) {
        radius = HALF_TURN_DEGREES;
        cap = set.count;
        return;
    }
    // The angle from its sine and cosine: exact near 0 and 180 degrees too.
    const space_direction &n = set.point[nearest];
    const space_direction cross{hole.y * n.z - hole.z * n.y, hole.z * n.x - hole.x * n.z, hole.x * n.y - hole.y * n.x};
    radius = portable_atan2(sqrt(dot(cross, cross)), most) * 180.0 / PI;
    cap = 0;
    for (long p = 0; p < set.count; ++p) cap += dot(hole, set.point[p]) > most;
}

} // namespace matrices_analysis
