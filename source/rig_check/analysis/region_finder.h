// The region a panner uses for a direction. rig_check's figures and a
// panner downstream choose through this one function, so that they agree.
#ifndef RIG_TOOLS_ANALYSIS_REGION_FINDER_H
#define RIG_TOOLS_ANALYSIS_REGION_FINDER_H

#include "region.h"

namespace matrices_analysis {

// The region a panner uses for d: the one whose smallest gain is largest (ties to the
// region first in the message); gains[k] = row k of its inverse times d (pairs: k < 2).
// A smallest gain that is NaN ranks with -infinity.
struct region_choice {
    long region;
    double gains[3];
    double smallest_gain;
};
// region -1 (gains 0) when the view has no region.
region_choice find_region(const regions_view &view, const space_direction &d);

// The gains of one region for d, rows in the region's order; returns the smallest
// (NaN when a gain is NaN). A pair's gains[2] is 0.
double region_gains(const panning_region &r, const space_direction &d, double gains[3]);

// The choice of find_region among the regions of the view that cover d
// (every gain at least COVER_TOLERANCE), out of candidates[0..count-1] (in
// message order), and how many of those hold d inside (every gain above
// INSIDE_TOLERANCE); region -1 when none covers d. Where some region
// covers d, find_region's choice covers it, so the two agree. The
// analysis passes the regions that its bounds leave open for d.
region_choice find_covering_region(const regions_view &view, const int *candidates, long count,
                                   const space_direction &d, int &inside);

// How the regions meet one direction: whether some region covers it, how
// many hold it inside, the region a panner picks there when one covers it
// (find_region's choice; -1 when none covers) and r_E there (0 when none
// covers).
struct probe_result {
    bool covered;
    int inside;
    long picked;
    double energy;
};
probe_result probe(const regions_view &view, const space_direction &d);

} // namespace matrices_analysis

#endif
