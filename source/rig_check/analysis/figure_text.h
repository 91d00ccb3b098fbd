// The figures as their texts give them: fractions in units of 0.0001,
// directions in units of 0.1 degree, each rounded exactly as printf's
// "%.Nf" would round it, the same on every platform.
#ifndef RIG_TOOLS_ANALYSIS_FIGURE_TEXT_H
#define RIG_TOOLS_ANALYSIS_FIGURE_TEXT_H

#include "region.h"

namespace matrices_analysis {

// Exactly as printf's "%.Nf" rounds `v` (ties to even), as an integer count
// of units of 10^-decimals (decimals 1 to 4).
long long rounded_units(double v, int decimals);

// part / whole in units of 0.0001; a fraction that is neither 0 nor 1 is
// never 0 nor 10000 units.
long fraction_units(long part, long whole);

// Azimuth in (-180, 180] and elevation of `d`, in units of 0.1 degree; a
// zero never has a sign.
void direction_tenths(const space_direction &d, long long &azimuth, long long &elevation);

// Within POLE_MARGIN_TENTHS (1.5 degrees, about the spacing of the sphere's
// test directions) of a pole, an azimuth says nothing of where a direction
// lies: there the texts give the elevation alone.
constexpr long long POLE_MARGIN_TENTHS = 15;
inline bool at_pole(long long elevation_tenths) {
    constexpr long long QUARTER_TURN_TENTHS = 900;
    return elevation_tenths >= QUARTER_TURN_TENTHS - POLE_MARGIN_TENTHS ||
           elevation_tenths <= POLE_MARGIN_TENTHS - QUARTER_TURN_TENTHS;
}

} // namespace matrices_analysis

#endif
