// Correctly rounded acosf, one and two at a time (the shared method:
// double_double.h).
//
// acos(x) = pi/2 - asin(x) for |x| <= 1/2, and with s = sqrt((1 - |x|) / 2),
// acos(x) = 2 asin(s) for x > 1/2 and pi - 2 asin(s) for x < -1/2: asin only
// on [0, 1/2], by a polynomial of degree 10 in s^2 fitted on [0, 1/4]
// (Chebyshev, error below 2^-48); the double-double evaluation refines asin
// by two Newton steps on sin.
#include "rounded_math.h"

#include <math.h>
#include <stdint.h>

#include "double_double.h"

namespace {

// Coefficients of asin(s) = s + s * z * g(z), z = s^2, g as a polynomial in
// z of degree 10 on [0, 1/4], highest first; |error of g| < 2^-47.9.
constexpr double ASIN_G[11] = {
    0x1.c8a4a8d5d7026p-6, -0x1.bf16e7c9f283cp-8, 0x1.fa1b2b4831188p-7, 0x1.512bc40e88a9ep-7,
    0x1.cf5ed14c7cb7ep-7, 0x1.1c0d74beb3610p-6,  0x1.6e8f34a32a3ecp-6, 0x1.f1c6ff7f5507fp-6,
    0x1.6db6dba99e56dp-5, 0x1.33333333030cfp-4,  0x1.55555555555bbp-3,
};

// ---- error bounds (relative to the result) --------------------------------

// Arc cosine in double: g's error 2^-47.9 weighs at most 1/4 (z <= 1/4) in
// asin and then no more in the result, which is at least pi/3 where asin is
// subtracted; rounding and the square root some 3 ulp. Below 2^-49.5;
// margin of 11.
constexpr double FAST_ACOS_ERROR = 0x1p-46;

// ---- arc cosine ------------------------------------------------------------

// g(z) by Estrin's scheme: the same few-ulp rounding as Horner's, with a
// quarter of its chain of dependent operations. For a double, or lane by
// lane for two (the same operations in the same order: the same bits).
template <typename Real>
inline Real asin_g(Real z) {
    const double *c = ASIN_G; // c[10 - k] belongs to z^k
    const Real z2 = z * z;
    const Real z4 = z2 * z2;
    const Real z8 = z4 * z4;
    const Real q0 = c[10] + c[9] * z;
    const Real q1 = c[8] + c[7] * z;
    const Real q2 = c[6] + c[5] * z;
    const Real q3 = c[4] + c[3] * z;
    const Real q4 = c[2] + c[1] * z;
    const Real r0 = q0 + q1 * z2;
    const Real r1 = q2 + q3 * z2;
    const Real r2 = q4 + c[0] * z2;
    return (r0 + r1 * z4) + r2 * z8;
}

float arc_cosine(float x, rounded_math_path &path) {
    if (!(x >= -1.0f && x <= 1.0f)) {
        path = ROUNDED_EXACT_CASE;
        return x != x ? x + x : __builtin_nanf("");
    }
    const double xd = x;
    const bool middle = fabs(xd) <= 0.5;
    // asin of s, with z = s^2: s = x in the middle, else sqrt((1 - |x|)/2)
    // (1 - |x| and the halving are exact).
    const double z = middle ? xd * xd : (1.0 - fabs(xd)) * 0.5;
    const double s = middle ? xd : sqrt(z);
    const double a = s + s * (z * asin_g(z));
    double y;
    if (middle) {
        y = (PI_OVER_2.hi - a) + PI_OVER_2.lo;
    } else if (x > 0.0f) {
        y = 2.0 * a;
    } else {
        y = (PI.hi - 2.0 * a) + PI.lo;
    }
    float result;
    if (rounds_alike(y, y * FAST_ACOS_ERROR, result)) {
        path = ROUNDED_FAST;
        return result;
    }
    // s exactly, as double-double: the square root's remainder z - s^2 is
    // exact, and divided by 2s it is the next 53 bits.
    dd sw = {s, 0.0};
    if (!middle) {
        const dd square = two_prod(s, s);
        sw.lo = ((z - square.hi) - square.lo) / (2.0 * s);
    }
    // Newton's steps on sin(a) = s from the double a; each doubles the
    // correct bits, up to the evaluation's 2^-100.
    dd aw = {a, 0.0};
    for (int step = 0; step < 2; ++step) {
        const double miss = add(sin_wide(aw), neg(sw)).hi;
        aw = add(aw, {-miss / cos_wide(aw).hi, 0.0});
    }
    dd yw;
    if (middle) {
        yw = add(PI_OVER_2, neg(aw));
    } else if (x > 0.0f) {
        yw = {2.0 * aw.hi, 2.0 * aw.lo};
    } else {
        yw = add(PI, {-2.0 * aw.hi, -2.0 * aw.lo});
    }
    return round_wide(yw, yw.hi * WIDE_ERROR, path);
}

// ---- arc cosine, two at a time ---------------------------------------------
// arc_cosine's double evaluation in two lanes. Its branches become
// selections, and each lane computes the very operations of its branch in
// their order (the other branch's are computed and not used). Beyond 1/2
// in magnitude, y = (head + factor * a) + tail: (pi - 2a) + PI.lo below
// -1/2, and (0 + 2a) + 0 = 2a above 1/2 (adding -t is subtracting t, and
// the factors are exact). So each lane's y and error bound are bit for bit
// arc_cosine's, and a lane is decided exactly where arc_cosine decides
// fast. An input outside [-1, 1] or NaN makes its lane's y NaN (the square
// root of a negative z, or NaN throughout), which rounds alike with
// nothing: such lanes, and the undecided ones, are left to arc_cosine.

typedef double double2 __attribute__((vector_size(16)));
typedef int64_t mask2 __attribute__((vector_size(16)));
typedef float float2 __attribute__((vector_size(8)));
typedef int32_t int2 __attribute__((vector_size(8)));

inline mask2 bits2(double2 v) { return same_bits<mask2>(v); }
inline double2 double2_of(mask2 b) { return same_bits<double2>(b); }

inline double2 select2(mask2 when, double2 yes, double2 no) {
    return double2_of((bits2(yes) & when) | (bits2(no) & ~when));
}

inline double2 splat2(double v) { return double2{v, v}; }

// sqrt of each lane, correctly rounded as sqrt is.
inline double2 sqrt2(double2 v) {
#if defined(__SSE2__)
    return __builtin_ia32_sqrtpd(v);
#else
    return double2{sqrt(v[0]), sqrt(v[1])};
#endif
}

void arc_cosine_pair(const float *x, float *result) {
    const double2 xd = {x[0], x[1]};
    const mask2 sign = bits2(xd) & INT64_MIN;
    const double2 ax = double2_of(bits2(xd) ^ sign);
    const mask2 middle = ax <= 0.5;
    const double2 z = select2(middle, xd * xd, (1.0 - ax) * 0.5);
    const double2 s = select2(middle, xd, sqrt2(z));
    const double2 a = s + s * (z * asin_g(z));
    // Where negative, beyond -1/2: head PI.hi, tail PI.lo, factor -2; beyond
    // 1/2: 0, 0 and 2 (2 with x's sign).
    const mask2 negative = xd < 0.0;
    const double2 head = double2_of(bits2(splat2(PI.hi)) & negative);
    const double2 tail = double2_of(bits2(splat2(PI.lo)) & negative);
    const double2 factor = double2_of(bits2(splat2(2.0)) | sign);
    const double2 y = select2(middle, (PI_OVER_2.hi - a) + PI_OVER_2.lo, (head + factor * a) + tail);
    const double2 err = y * FAST_ACOS_ERROR;
    const float2 below = __builtin_convertvector(y - err, float2);
    const float2 above = __builtin_convertvector(y + err, float2);
    const int2 alike = below == above;
    if (same_bits<uint64_t>(alike) == UINT64_MAX) {
        __builtin_memcpy(result, &below, sizeof below);
        return;
    }
    const float in[2] = {x[0], x[1]};
    for (int l = 0; l < 2; ++l) {
        if (alike[l]) {
            result[l] = below[l];
        } else {
            rounded_math_path path;
            result[l] = arc_cosine(in[l], path);
        }
    }
}

} // namespace

void rounded_acosf_array(const float *x, float *result, int count) {
    int i = 0;
    for (; i + 2 <= count; i += 2) arc_cosine_pair(x + i, result + i);
    if (i < count) {
        rounded_math_path path;
        result[i] = arc_cosine(x[i], path);
    }
}

float rounded_acosf_path(float x, rounded_math_path *path) { return arc_cosine(x, *path); }

float rounded_acosf(float x) {
    rounded_math_path path;
    return arc_cosine(x, path);
}
