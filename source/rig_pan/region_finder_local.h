// The region a panner takes for a direction, until the shared region finder
// of the analysis takes its place: the same two functions, the same
// answers.
#ifndef RIG_PAN_REGION_FINDER_LOCAL_H
#define RIG_PAN_REGION_FINDER_LOCAL_H

#include "matrices_analysis.h"

namespace matrices_analysis {

struct RegionChoice {
    long region;
    double gains[3];
    double smallest_gain;
};

// The region whose smallest gain is largest (ties to the region first in the
// message); region -1 (gains 0) when the view has no region.
RegionChoice find_region(const View &view, const Direction &d);

// The gains of one region for d, rows in the region's order; returns the
// smallest. A pair leaves gains[2] at 0.
double region_gains(const Region &r, const Direction &d, double gains[3]);

} // namespace matrices_analysis

#endif
