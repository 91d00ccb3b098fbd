// The bounds of a region's gains over a cap of directions, and the floor
// under its r_E; the argument of each beside it.
#include "region_bounds.h"

#include <math.h>

namespace matrices_analysis {

namespace {

using arithmetic::dot;
using arithmetic::gain;
using arithmetic::larger;
using arithmetic::smaller;

// Room for the rounding of the floor under r_E.
constexpr double ENERGY_FLOOR_ROUNDING = 1e-9;

// A row smaller than this rules out no cell: the directions it allows,
// the angle beta from it, reach beyond 120 degrees.
constexpr double SMALLEST_RULING_ROW = -2.0 * COVER_TOLERANCE;

} // namespace

void set_bounds(panning_region &r) {
    // The floor under r_E: the energy vector e = sum w_k v_k (w_k >= 0) has
    // |e| >= e . u for the unit vector u, so r_E is at least the weighted
    // mean of the v_k . u, at least their smallest; u: the direction of the
    // sum of the v_k, lowered for the rounding of both sides.
    space_direction u = {0.0, 0.0, 0.0};
    for (int k = 0; k < r.size; ++k) {
        u.x += r.direction[k].x;
        u.y += r.direction[k].y;
        u.z += r.direction[k].z;
    }
    const double n = arithmetic::length(u);
    r.energy_floor = -HUGE_VAL;
    if (n > 0.0 && n < HUGE_VAL) {
        u = space_direction{u.x / n, u.y / n, u.z / n};
        double least = HUGE_VAL;
        for (int k = 0; k < r.size; ++k) least = smaller(least, dot(r.direction[k], u));
        r.energy_floor = least - ENERGY_FLOOR_ROUNDING;
    }
    for (int k = 0; k < 3; ++k) {
        const double *m = r.inverse[k];
        const double square = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
        r.row_size[k] = sqrt(square);
        r.row_side[k] = r.row_size[k] >= SMALLEST_RULING_ROW && square < HUGE_VAL
                            ? sqrt(square - COVER_TOLERANCE * COVER_TOLERANCE)
                            : NAN;
    }
}

// Over the cap of radius rho around c, m . p is at least
// |m| cos(alpha + rho) = (m . c) cos rho - |m x c| sin rho while
// alpha + rho <= 180 degrees, that is m . c >= -|m| cos rho.
bool holds_inside(const panning_region &r, const test_cell &cell) {
    for (int k = 0; k < r.size; ++k) {
        const double along = gain(r, k, cell.centre);
        const double size = r.row_size[k];
        if (!(size < HUGE_VAL) || !(along >= -size * cell.cos_radius)) return false;
        const double across = sqrt(larger(size * size - along * along, 0.0));
        const double least = along * cell.cos_radius - across * cell.sin_radius - size * CULL_ROUNDING;
        if (!(least > INSIDE_TOLERANCE)) return false;
    }
    return true;
}

} // namespace matrices_analysis
