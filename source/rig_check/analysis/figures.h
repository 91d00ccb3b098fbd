// The figures of a "loudspeaker-matrices" message on the fixed test
// directions: coverage, overlap, the loudspeakers in no region, the largest
// hole and its size, the smallest energy vector and how r_E spreads over the
// covered directions, and the power a panner would give to loudspeakers
// marked imaginary.
#ifndef RIG_TOOLS_ANALYSIS_FIGURES_H
#define RIG_TOOLS_ANALYSIS_FIGURES_H

#include "region.h"
#include "test_cells.h"

namespace matrices_analysis {

struct report_figures {
    long tests;       // test directions
    long covered;     // covered by some region
    long overlapped;  // inside two or more regions
    int unused_count; // loudspeakers 1..count that belong to no region
    int unused[LOUDSPEAKER_CAPACITY];
    bool has_hole;             // some test direction is uncovered
    space_direction hole;      // then: the uncovered one farthest from every loudspeaker
    bool has_energy;           // some test direction is covered
    double energy;             // then: the smallest r_E of a covered direction,
    space_direction energy_at; // that direction,
    long weakest;              // and the region (0-based) a panner picks there
    // The hole's size: the angle in degrees from the hole to the nearest
    // covered test direction (180 when none is covered), and how many test
    // directions lie strictly nearer the hole than that one (all uncovered).
    double hole_radius;
    long hole_cap;
    // Covered directions whose r_E (of the region a panner picks there) is
    // below POOR_ENERGY, below FAIR_ENERGY; and the lower median r_E of the
    // covered directions (the one of rank (covered - 1) / 2 from the
    // smallest), in units of 0.0001 rounded as the texts round.
    long below_poor_energy;
    long below_fair_energy;
    long long median_energy_units;
    // Over the covered directions, the share of the power of the picked
    // region's gains (their squares, normalised to sum 1) that falls on
    // loudspeakers marked imaginary: the largest and the sum of them.
    double imaginary_largest;
    double imaginary_sum;
};

// The r_E below which sound is poorly localised (the sound is spread over
// loudspeakers far apart), and below which it is fair.
constexpr double POOR_ENERGY = 0.5;
constexpr double FAIR_ENERGY = 0.7;

// The median r_E is sought among the r_E^2 of one of this many buckets,
// ENERGY_BUCKETS_PER_UNIT to a unit of r_E^2, the last open above.
constexpr long ENERGY_BUCKETS = 1024;
constexpr double ENERGY_BUCKETS_PER_UNIT = 1000.0;

// The working tables of one analysis, some 230 KB: the caller provides them
// (a plug-in from the host's allocator), so that they never sit on a host
// thread's stack, whose size the plug-in does not know.
struct figure_workspace {
    bool uncovered[SPHERE_TESTS]; // per test direction, in cell order
    int uncovered_in[SPHERE_CELL_CAPACITY];
    double lower_bound[SPHERE_CELL_CAPACITY]; // of the hole search
    int group_candidates[REGION_CAPACITY];    // regions a group's cap leaves open
    int candidates[REGION_CAPACITY];          // and of those, a cell's
    double energy_squares[SPHERE_TESTS];      // r_E^2 of each covered direction, for the median,
    int energy_buckets[ENERGY_BUCKETS];       // and how many fall into each bucket
};

// The figures of `view`, with the working tables `work`. Ties go to the
// test direction first in the test set, and to the region first in the
// message. A view without regions covers nothing and needs no tables:
// `work` may then be null. `imaginary`, when given, marks loudspeaker n as
// imaginary by imaginary[n], n from 1 to LOUDSPEAKER_CAPACITY.
void analyse(const regions_view &view, report_figures &figures, figure_workspace *work,
             const bool *imaginary = nullptr);

} // namespace matrices_analysis

#endif
