// The energy vector of a region for a direction: with g_k its gains and
// v_k its directions, e = sum g_k^2 v_k and r_E = |e| / sum g_k^2 (1 at a
// loudspeaker, lower where the sound is spread over loudspeakers far apart).
#ifndef RIG_TOOLS_ANALYSIS_ENERGY_VECTOR_H
#define RIG_TOOLS_ANALYSIS_ENERGY_VECTOR_H

#include "region.h"

namespace matrices_analysis {

// r_E of region `r` for direction `d`; 0 when every gain is 0.
double energy_of(const panning_region &r, const space_direction &d);

// r_E in two parts, r_E^2 = square / power^2 (both 0 when every gain is 0),
// so that two values compare without a division: a smaller one has
// square * other_power^2 < other_square * power^2.
void energy_parts(const panning_region &r, const space_direction &d, double &square, double &power);

// r_E of its parts.
double energy_from(double square, double power);

} // namespace matrices_analysis

#endif
