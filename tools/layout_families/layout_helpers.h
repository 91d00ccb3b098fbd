// Helpers the layout families share (layouts.cpp, dense_layouts.cpp): degrees,
// a direction drawn uniformly over a band of the sphere, and the conversions
// between directions and unit vectors in double precision.
#ifndef RIG_TOOLS_LAYOUT_HELPERS_H
#define RIG_TOOLS_LAYOUT_HELPERS_H

#include <cmath>

#include "layouts.h"

namespace layout_helpers {

constexpr double DEGREES = 180.0 / 3.14159265358979323846;

inline direction on_sphere(layout_random &random, double min_sine, double max_sine) {
    const double az = random.uniform(-180.0, 180.0);
    const double el = std::asin(random.uniform(min_sine, max_sine)) * DEGREES;
    return {static_cast<float>(az), static_cast<float>(el)};
}

// Unit vector of a direction, in double precision.
inline void unit_of(direction d, double out[3]) {
    const double a = d.azimuth / DEGREES;
    const double e = d.elevation / DEGREES;
    out[0] = std::cos(a) * std::cos(e);
    out[1] = std::sin(a) * std::cos(e);
    out[2] = std::sin(e);
}

inline direction direction_of(double x, double y, double z) {
    const double r = std::sqrt(x * x + y * y + z * z);
    return {static_cast<float>(std::atan2(y, x) * DEGREES), static_cast<float>(std::asin(z / r) * DEGREES)};
}

} // namespace layout_helpers

#endif
