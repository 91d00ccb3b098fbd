// What the correctly rounded functions share (rounded_sincos.cpp,
// rounded_acos.cpp): the method, double-double arithmetic, the rounding
// decision and the double-double sine and cosine. Internal to source/math.
//
// Each function evaluates its result y in double with a relative error
// below a proven bound (FAST_*_ERROR) and returns the float nearest y when
// y - err and y + err round to the same float: the exact value lies between
// them, so it rounds there too. Otherwise (about one input in 2^20) it
// evaluates again in double-double arithmetic (106-bit significands), whose
// bound WIDE_ERROR is some 2^-94, and decides against the two rounding
// boundaries around the result. The hardest float cases of these functions
// lie some 2^-60 from a boundary; the exhaustive tests (make test-math)
// count the inputs where even the double-double interval would not decide:
// none.
//
// All arithmetic is plain IEEE double, rounded to nearest, with no fused
// multiply-add (-ffp-contract=off): the same bits on every platform.
#ifndef RIG_TOOLS_DOUBLE_DOUBLE_H
#define RIG_TOOLS_DOUBLE_DOUBLE_H

#include <math.h>
#include <stdint.h>

#include "rounded_math.h"
#include "veltkamp_split.h"

namespace {

// ---- bits ------------------------------------------------------------------

// The bits of `from` read as a `To` of the same size (scalars or vectors).
template <typename To, typename From>
inline To same_bits(From from) {
    static_assert(sizeof(To) == sizeof(From), "a reading of the same bits");
    To to;
    __builtin_memcpy(&to, &from, sizeof to);
    return to;
}

inline uint32_t bits_of(float f) { return same_bits<uint32_t>(f); }
inline float float_of(uint32_t b) { return same_bits<float>(b); }

// 2^k for -1022 <= k <= 1023.
inline double pow2(int k) { return same_bits<double>(static_cast<uint64_t>(1023 + k) << 52); }

// ---- double-double arithmetic ---------------------------------------------
// A value hi + lo with |lo| at most half an ulp of hi.

struct dd {
    double hi;
    double lo;
};

inline dd two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b|.
inline dd fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's exact product: a * b = hi + lo.
inline dd two_prod(double a, double b) {
    const double p = a * b;
    const split_halves x = veltkamp_split(a);
    const split_halves y = veltkamp_split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// Relative error some 2^-104 where x and y do not nearly cancel; where they
// do, an absolute error some 2^-104 of the larger.
inline dd add(dd x, dd y) {
    const dd s = two_sum(x.hi, y.hi);
    return fast_two_sum(s.hi, s.lo + (x.lo + y.lo));
}

inline dd neg(dd x) { return {-x.hi, -x.lo}; }

// Relative error some 2^-104.
inline dd mul(dd x, dd y) {
    const dd p = two_prod(x.hi, y.hi);
    return fast_two_sum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

// ---- constants (their values are facts; digits from a 600-bit evaluation) --

constexpr dd PI_OVER_2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr dd PI = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};

// 1/n! for n = 0 to 27, as double-double.
constexpr dd INVERSE_FACTORIAL[28] = {
    {1.0, 0.0},
    {1.0, 0.0},
    {0x1.0000000000000p-1, 0.0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd16540p-143},
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
};

// ---- the error bound of the double-double evaluations --------------------

// The double-double evaluations: reduction, series and Newton steps each
// some 2^-103 to 2^-100; margin of 32 and more.
constexpr double WIDE_ERROR = 0x1p-94;

// ---- rounding with an error bound -----------------------------------------

// The float nearest a value known to lie within err of y, when y - err and
// y + err round alike.
inline bool rounds_alike(double y, double err, float &result) {
    const float below = static_cast<float>(y - err);
    const float above = static_cast<float>(y + err);
    if (below != above) return false;
    result = below;
    return true;
}

// The float nearest a value known to lie within err of v (err far below an
// ulp of the float): decided against the two midpoints around the float
// nearest v.hi, which double arithmetic holds exactly.
inline float round_wide(dd v, double err, rounded_math_path &path) {
    const bool negative = v.hi < 0.0;
    const double hi = negative ? -v.hi : v.hi;
    const double lo = negative ? -v.lo : v.lo;
    const float nearest = static_cast<float>(hi);
    const uint32_t b = bits_of(nearest);
    const float up = float_of(b + 1);
    const float down = b > 0 ? float_of(b - 1) : -float_of(1);
    const double mid_up = (static_cast<double>(nearest) + static_cast<double>(up)) * 0.5;
    const double mid_down = (static_cast<double>(nearest) + static_cast<double>(down)) * 0.5;
    // hi lies within a factor 2 of both midpoints: the differences are exact.
    const double over_up = (hi - mid_up) + lo;
    const double over_down = (hi - mid_down) + lo;
    float result = nearest;
    if (over_up > err) {
        result = up;
    } else if (over_down < -err) {
        result = down;
    }
    path = (fabs(over_up) <= err || fabs(over_down) <= err) ? ROUNDED_UNDECIDED : ROUNDED_WIDE;
    return negative ? -result : result;
}

// sin r and cos r for |r| <= pi/4 + 2^-50, in double-double: the series to
// r^27 and r^26 leave 2^-112 and 2^-107.
inline dd sin_wide(dd r) {
    const dd r2 = mul(r, r);
    dd p = neg(INVERSE_FACTORIAL[27]);
    for (int k = 12; k >= 0; --k) {
        const dd c = INVERSE_FACTORIAL[2 * k + 1];
        p = add(mul(p, r2), k % 2 ? neg(c) : c);
    }
    return mul(r, p);
}

inline dd cos_wide(dd r) {
    const dd r2 = mul(r, r);
    dd p = neg(INVERSE_FACTORIAL[26]);
    for (int k = 12; k >= 0; --k) {
        const dd c = INVERSE_FACTORIAL[2 * k];
        p = add(mul(p, r2), k % 2 ? neg(c) : c);
    }
    return p;
}

} // namespace

#endif
