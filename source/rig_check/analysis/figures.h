// The figures of a "loudspeaker-matrices" message on the fixed test
// directions: coverage, overlap, the loudspeakers in no region, the largest
// hole and the smallest energy vector.
#ifndef RIG_TOOLS_ANALYSIS_FIGURES_H
#define RIG_TOOLS_ANALYSIS_FIGURES_H

#include "region.h"
#include "test_cells.h"

namespace matrices_analysis {

struct Figures {
    long tests;       // test directions
    long covered;     // covered by some region
    long overlapped;  // inside two or more regions
    int unused_count; // loudspeakers 1..count that belong to no region
    int unused[LOUDSPEAKER_CAPACITY];
    bool has_hole;       // some test direction is uncovered
    Direction hole;      // then: the uncovered one farthest from every loudspeaker
    bool has_energy;     // some test direction is covered
    double energy;       // then: the smallest r_E of a covered direction,
    Direction energy_at; // that direction,
    long weakest;        // and the region (0-based) a panner picks there
};

// The working tables of one analysis, some 60 KB: the caller provides them
// (a plug-in from the host's allocator), so that they never sit on a host
// thread's stack, whose size the plug-in does not know.
struct Workspace {
    bool uncovered[SPHERE_TESTS]; // per test direction, in cell order
    int uncovered_in[SPHERE_CELL_CAPACITY];
    double lower_bound[SPHERE_CELL_CAPACITY]; // of the hole search
    int group_candidates[REGION_CAPACITY];    // regions a group's cap leaves open
    int candidates[REGION_CAPACITY];          // and of those, a cell's
};

// The figures of `view`, with the working tables `work`. Ties go to the
// test direction first in the test set, and to the region first in the
// message. A view without regions covers nothing and needs no tables:
// `work` may then be null.
void analyse(const View &view, Figures &figures, Workspace *work);

} // namespace matrices_analysis

#endif
