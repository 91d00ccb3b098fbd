// A layout as the panner keeps it: the regions of one "loudspeaker-matrices"
// message, which loudspeakers share a region, and for each region the
// regions that can compete with it for a direction inside it (its rivals),
// so that a source that stays in its region meets a few regions, not all.
#ifndef RIG_PAN_PAN_LAYOUT_H
#define RIG_PAN_PAN_LAYOUT_H

#include "analysis/matrices_reader.h"
#include "analysis/region_finder.h"

namespace ma = matrices_analysis;

// Two regions are rivals when their cones, each widened by this angle, meet:
// it covers the rounding of a direction's gains, which places a direction
// whose smallest computed gain is 0 up to ~1e-8 rad outside the cone.
constexpr double RIVAL_MARGIN_RADIANS = 1e-6;
// A region whose |det| is below this share of the product of its rows'
// lengths (or whose cone is not inside a cap under 90 degrees) is too close
// to degenerate for that bound: it is always searched, and a direction in it
// is searched among all regions.
constexpr double WELL_CONDITIONED_SHARE = 1e-8;
// The cap of a region must have a cosine of its radius above this.
constexpr double SMALLEST_CAP_COSINE = 1e-3;

// One edge of the regions (an arc between two of a region's loudspeakers),
// for the search of the covered direction nearest to one in a hole.
struct pan_edge {
    ma::space_direction a, b;   // its ends, unit vectors
    ma::space_direction n;      // a x b
    ma::space_direction na, nb; // n x a and b x n: d is beside the arc when d . na >= 0 and d . nb >= 0
    double nn;                  // n . n
    long region;                // the first region with this edge
};

struct pan_layout {
    int dimension;
    int loudspeakers;
    long region_count;
    ma::panning_region *regions;
    // Rivals of region i, ascending, itself among them:
    // rivals[rival_begin[i]] to rivals[rival_begin[i + 1] - 1]; none when
    // the region has no fast search.
    long *rival_begin;
    long *rivals;
    // The edges, each pair of loudspeaker numbers once.
    pan_edge *edges;
    long edge_count;
    // Bit n - 1 of neighbours[m - 1]: loudspeakers m and n share a region.
    unsigned long long neighbours[SPEAKER_CAPACITY];
    // References: the object's and those of messages in flight.
    int users;
};

enum layout_reading { LAYOUT_READ, LAYOUT_REFUSED, LAYOUT_NO_MEMORY };

// Reads and checks a message as rig_check does; on success a new layout
// with one reference, else null and why (LAYOUT_REFUSED fills `why`).
pan_layout *read_pan_layout(const ma::atom_source &source, layout_reading &result, ma::refusal &why);

// Frees a layout and its tables (null is ignored).
void free_pan_layout(pan_layout *layout);

// The region find_region takes for d, searched first among the rivals of
// region `hint` when d lies in it (all its gains at least 0): the same
// region, gains and smallest gain as find_region in every case.
ma::region_choice choose_region(const pan_layout &layout, const ma::space_direction &d, long hint);

// In a hole: the direction of the edges nearest to d (`at`, not of unit
// length) and the region of that edge; the first such edge, -1 without
// edges.
long nearest_edge(const pan_layout &layout, const ma::space_direction &d, ma::space_direction &at);

ma::regions_view view_of(const pan_layout &layout);

#endif
