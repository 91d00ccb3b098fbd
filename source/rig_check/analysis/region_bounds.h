// Bounds of a region over a whole cell of test directions, so that a
// direction meets only the few regions around it: whether a region covers
// no direction of a cap (rules_out), whether it holds every one inside
// (holds_inside), and a floor under its r_E. They hold for any rows, also
// ones that are no inverse of their directions.
#ifndef RIG_TOOLS_ANALYSIS_REGION_BOUNDS_H
#define RIG_TOOLS_ANALYSIS_REGION_BOUNDS_H

#include "region.h"
#include "test_cells.h"

namespace matrices_analysis {

// Fills row_size, row_side and energy_floor of `r` from its inverse and
// directions.
void set_bounds(panning_region &r);

// Room for the rounding of the gains and of the bound itself, relative to
// the size of the row.
constexpr double CULL_ROUNDING = 1e-9;

// A cap whose radius' cosine is below this (rho of 60 degrees or more)
// gets no bound; no cell or group is made that wide.
constexpr double WIDEST_BOUNDED_CAP_COS = 0.5;

// Whether some gain row of `r` stays below COVER_TOLERANCE over all of the
// cap `cell`: then `r` covers none of its directions. Inline: the analysis
// asks it for every region and cell.
//
// m . p >= t (t the tolerance) holds within the angle beta of m,
// cos beta = t / |m|; the cell, a cap of radius rho around c, misses that
// when the angle alpha of m and c exceeds beta + rho (at most 180 degrees:
// beta <= 120, rho < 60), that is when m . c = |m| cos alpha is below
// |m| cos(beta + rho) = t cos rho - |m| sin beta sin rho.
inline bool rules_out(const panning_region &r, const test_cell &cell) {
    if (cell.cos_radius < WIDEST_BOUNDED_CAP_COS) return false;
    for (int k = 0; k < r.size; ++k) {
        const double along = arithmetic::gain(r, k, cell.centre);
        const double limit = COVER_TOLERANCE * cell.cos_radius - r.row_side[k] * cell.sin_radius;
        // NaN (a small or a huge row) rules out nothing.
        if (along + r.row_size[k] * CULL_ROUNDING < limit) return true;
    }
    return false;
}

// Whether every gain row of `r` stays above INSIDE_TOLERANCE over all of
// `cell`: then `r` covers and holds inside each of its directions.
bool holds_inside(const panning_region &r, const test_cell &cell);

} // namespace matrices_analysis

#endif
