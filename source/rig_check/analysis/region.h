// The regions of a "loudspeaker-matrices" message as the analysis holds
// them, and the tolerances that say when a region covers a direction.
//
// The analysis knows no host: atoms reach it through an atom_source
// (matrices_reader.h), memory comes from the caller, and it uses nothing but
// the C math functions (no containers, no exceptions), so that it can run
// inside a plug-in.
#ifndef RIG_TOOLS_ANALYSIS_REGION_H
#define RIG_TOOLS_ANALYSIS_REGION_H

#include <math.h>

#include "../../math/saturation.h"
#include "loudspeaker_matrices.h"

namespace matrices_analysis {

// What one message can carry (its layout has its own header).
constexpr int LOUDSPEAKER_CAPACITY = SPEAKER_CAPACITY;
constexpr long REGION_CAPACITY = PAIR_RECORD_CAPACITY;

// A region covers a direction when every gain is at least COVER_TOLERANCE,
// and holds it inside when every gain is above INSIDE_TOLERANCE (so that a
// shared side counts for neither region twice).
constexpr double COVER_TOLERANCE = -0.0001;
constexpr double INSIDE_TOLERANCE = 0.0001;

// A direction in the message is a unit vector rounded to single precision;
// one farther from unit length than this is not a loudspeaker direction.
constexpr double UNIT_LENGTH_TOLERANCE = 1e-3;

struct space_direction {
    double x, y, z;
};

// One pair (size 2) or triplet (size 3). Row k of `inverse` and
// `direction[k]` belong to loudspeaker `numbers[k]`; pairs keep z = 0 and
// leave the third row and column at 0.
// `row_size`, `row_side` and `energy_floor` serve the analysis: |m| of each
// row m of the inverse, sqrt(|m|^2 - COVER_TOLERANCE^2) (NaN when |m| is
// too small to rule out any direction), and a value that r_E never falls
// below in the region; filled by read_regions or set_bounds
// (region_bounds.h).
struct panning_region {
    int size;
    int numbers[3];
    double inverse[3][3];
    space_direction direction[3];
    double row_size[3];
    double row_side[3];
    double energy_floor;
};

// The regions of one message, in its order.
struct regions_view {
    int dimension;
    int loudspeakers;
    const panning_region *regions;
    long region_count;
};

// Small arithmetic of the analysis' own files. In a namespace of its own,
// so that a caller's `dot` of two space_directions is never ambiguous with it.
namespace arithmetic {

// fmax and fmin of numbers that are not NaN, inline.
inline double larger(double a, double b) { return a > b ? a : b; }
inline double smaller(double a, double b) { return a < b ? a : b; }

inline double dot(const space_direction &a, const space_direction &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline space_direction cross(const space_direction &a, const space_direction &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double length(const space_direction &d) { return sqrt(dot(d, d)); }

// d divided by its length, or `fallback` where the length is 0 or NaN.
inline space_direction unit_or(const space_direction &d, const space_direction &fallback) {
    const double n = length(d);
    return n > 0.0 ? space_direction{d.x / n, d.y / n, d.z / n} : fallback;
}

// Row `row` of the inverse of `r` times `d`: the gain of its loudspeaker.
inline double gain(const panning_region &r, int row, const space_direction &d) {
    return r.inverse[row][0] * d.x + r.inverse[row][1] * d.y + r.inverse[row][2] * d.z;
}

} // namespace arithmetic

} // namespace matrices_analysis

#endif
