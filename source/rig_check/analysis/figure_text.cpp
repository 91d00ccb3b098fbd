// Rounding for the texts: no printf (whose rounding the plug-in cannot
// rely on) and no library arc tangent (whose last bits differ between
// platforms).
#include "figure_text.h"

#include <math.h>

#include "../../math/arc_tangent.h"
#include "../../math/veltkamp_split.h"

namespace matrices_analysis {

namespace {

using arithmetic::larger;
using arithmetic::smaller;

constexpr double PI = 3.14159265358979323846;

// From 2^52 on a double has no fraction left.
constexpr double NO_FRACTION = 4503599627370496.0;

// A fraction strictly between 0 and 1 is written as at least one unit and
// at most this many.
constexpr long LARGEST_PROPER_UNITS = 9999;

} // namespace

long long rounded_units(double v, int decimals) {
    double scale = 1.0;
    for (int i = 0; i < decimals; ++i) scale *= 10.0;
    const double a = fabs(v);
    const double t = a * scale;
    if (!(t < NO_FRACTION)) return saturate_to_int64(v * scale);
    const long long whole = static_cast<long long>(t);
    const double k = static_cast<double>(whole);
    // a * scale - (k + 1/2), exactly in sign: the products of a's two
    // halves with the scale (at most 14 bits) are exact.
    const split_halves halves = veltkamp_split(a);
    const double s = (halves.hi * scale - (k + 0.5)) + halves.lo * scale;
    double units = k;
    if (s > 0.0 || (s == 0.0 && whole % 2 != 0)) units = k + 1.0;
    const long long out = static_cast<long long>(units);
    return v < 0.0 ? -out : out;
}

long fraction_units(long part, long whole) {
    constexpr long ONE = LARGEST_PROPER_UNITS + 1;
    if (whole <= 0 || part <= 0) return 0;
    if (part >= whole) return ONE;
    double f = static_cast<double>(part) / static_cast<double>(whole);
    f = smaller(larger(f, 1.0 / ONE), static_cast<double>(LARGEST_PROPER_UNITS) / ONE);
    const long long units = rounded_units(f, 4);
    return static_cast<long>(units < 1 ? 1 : (units > LARGEST_PROPER_UNITS ? LARGEST_PROPER_UNITS : units));
}

void direction_tenths(const space_direction &d, long long &azimuth, long long &elevation) {
    constexpr long long HALF_TURN_TENTHS = 1800;
    const double z = smaller(larger(d.z, -1.0), 1.0);
    const double az = portable_atan2(d.y, d.x) * 180.0 / PI;
    const double el = portable_atan2(z, sqrt((1.0 - z) * (1.0 + z))) * 180.0 / PI;
    azimuth = rounded_units(az, 1);
    if (azimuth == -HALF_TURN_TENTHS) azimuth = HALF_TURN_TENTHS;
    elevation = rounded_units(el, 1);
}

} // namespace matrices_analysis
