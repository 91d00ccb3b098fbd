// The arc tangent by argument reduction and a short series.
//
// For t in [0, 1]: above tan(pi/8), atan t = pi/4 + atan((t - 1) / (t + 1))
// brings t into [-tan(pi/8), tan(pi/8)]; then one halving,
// atan t = 2 atan(t / (1 + sqrt(1 + t^2))), brings it to |u| < 0.2, where the
// series u - u^3/3 + ... up to u^25 leaves less than 1e-20. What remains is
// the rounding of the few operations (ARC_TANGENT_ULPS, measured against
// MPFR). Every other quadrant comes from [0, 1] exactly: atan2 of (x, y)
// is atan(|y| / |x|) or pi/2 - atan(|x| / |y|), mirrored by the signs.
//
// All arithmetic is plain IEEE double, rounded to nearest, with no fused
// multiply-add (-ffp-contract=off): the same bits on every platform.
#include "arc_tangent.h"

#include <math.h>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TAN_EIGHTH_PI = 0.41421356237309503;

// The terms of the series after u: 12 of them, the last u^25 / 25.
constexpr int SERIES_TERMS = 12;

// atan t for t in [0, 1].
double atan_unit(double t) {
    double base = 0.0;
    if (t > TAN_EIGHTH_PI) {
        base = PI / 4.0;
        t = (t - 1.0) / (t + 1.0);
    }
    const double u = t / (1.0 + sqrt(1.0 + t * t));
    const double u2 = u * u;
    double sum = 1.0 / (2.0 * SERIES_TERMS + 1.0);
    for (int k = SERIES_TERMS - 1; k >= 0; --k) sum = sum * u2 + (k % 2 == 0 ? 1.0 : -1.0) / (2.0 * k + 1.0);
    return base + 2.0 * u * sum;
}

} // namespace

double portable_atan2(double y, double x) {
    const double ax = x < 0.0 ? -x : x, ay = y < 0.0 ? -y : y;
    if (ax == 0.0 && ay == 0.0) return y;
    double a = ay <= ax ? atan_unit(ay / ax) : PI / 2.0 - atan_unit(ax / ay);
    if (x < 0.0) a = PI - a;
    return y < 0.0 || (y == 0.0 && 1.0 / y < 0.0) ? -a : a;
}
