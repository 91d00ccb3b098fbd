// Correctly rounded sinf, cosf and acosf; the method and its bounds.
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
// Sine and cosine: |x| is written as (k + f) * pi/2 with k an integer and
// |f| <= 1/2, from x's 24-bit significand times a 192-bit window of the
// bits of 2/pi chosen by x's exponent (the bits above the window add
// multiples of 4 to k, those below it less than 2^-135 to f): exact integer
// arithmetic, so 1e30 is reduced as exactly as 1 (the double evaluation
// reduces arguments below 2^20 in double, with a bound of its own). Then
// sin or cos of r = f * pi/2, |r| <= pi/4, by its Taylor series.
//
// Arc cosine: acos(x) = pi/2 - asin(x) for |x| <= 1/2, and with
// s = sqrt((1 - |x|) / 2), acos(x) = 2 asin(s) for x > 1/2 and
// pi - 2 asin(s) for x < -1/2: asin only on [0, 1/2], by a polynomial of
// degree 10 in s^2 fitted on [0, 1/4] (Chebyshev, error below 2^-48); the
// double-double evaluation refines asin by two Newton steps on sin.
//
// All arithmetic is plain IEEE double, rounded to nearest, with no fused
// multiply-add (-ffp-contract=off): the same bits on every platform.
#include "rounded_math.h"

#include <math.h>
#include <stdint.h>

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

// Veltkamp's split into two halves of 26 bits, for the exact product.
inline dd split(double a) {
    const double c = 134217729.0 * a; // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// Dekker's exact product: a * b = hi + lo.
inline dd two_prod(double a, double b) {
    const double p = a * b;
    const dd x = split(a);
    const dd y = split(b);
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

// The bits of 2/pi after the binary point, 32 at a time: enough for the
// largest float exponent plus the 192-bit window.
constexpr uint32_t TWO_OVER_PI[9] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599,
                                     0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A};

// Coefficients of asin(s) = s + s * z * g(z), z = s^2, g as a polynomial in
// z of degree 10 on [0, 1/4], highest first; |error of g| < 2^-47.9.
constexpr double ASIN_G[11] = {
    0x1.c8a4a8d5d7026p-6, -0x1.bf16e7c9f283cp-8, 0x1.fa1b2b4831188p-7, 0x1.512bc40e88a9ep-7,
    0x1.cf5ed14c7cb7ep-7, 0x1.1c0d74beb3610p-6,  0x1.6e8f34a32a3ecp-6, 0x1.f1c6ff7f5507fp-6,
    0x1.6db6dba99e56dp-5, 0x1.33333333030cfp-4,  0x1.55555555555bbp-3,
};

// ---- error bounds (relative to the result) --------------------------------

// Sine and cosine in double: the Taylor series to r^15 and r^16 leave at
// most 2^-54 at |r| = pi/4; Horner's rounding some 1.5 ulp; r = f * pi/2
// carries 2.5 ulp, which sine passes on at most once and cosine at most
// pi/4 times. Together below 2^-50.8; the bound has a margin of 8.
constexpr double FAST_SINCOS_ERROR = 0x1p-47;
// Arc cosine in double: g's error 2^-47.9 weighs at most 1/4 (z <= 1/4) in
// asin and then no more in the result, which is at least pi/3 where asin is
// subtracted; rounding and the square root some 3 ulp. Below 2^-49.5;
// margin of 11.
constexpr double FAST_ACOS_ERROR = 0x1p-46;
// The double-double evaluations: reduction, series and Newton steps each
// some 2^-103 to 2^-100; margin of 32 and more.
constexpr double WIDE_ERROR = 0x1p-94;
// The part of 2/pi below the window adds less than 2^-135 to f; relative
// to f it is 2^-135 / |f|, passed on to the result at most 1.11 times.
constexpr double REDUCTION_TAIL = 0x1p-134;

// Below 2^20 the double evaluation reduces in double (Cody and Waite):
// k = the integer nearest x * 2/pi, r = ((x - k P1) - k P2) - k P3 with
// pi/2 = P1 + P2 + P3 + (less than 2^-117). P1 and P2 have at most 32
// significant bits, so k P1 and k P2 are exact (k < 2^20) and x - k P1 is
// exact (Sterbenz); the two remaining subtractions round (counted in
// FAST_SINCOS_ERROR), the rest is below k * 2^-90 absolute, relative to r
// k * 2^-90 / |r|. Where r is tiny that term is large and the
// double-double evaluation, with the exact reduction, decides.
constexpr float CODY_WAITE_LIMIT = 0x1p20f;
constexpr double TWO_OVER_PI_D = 0x1.45f306dc9c883p-1;
constexpr double PI_OVER_2_PART1 = 0x1.921fb544p+0;
constexpr double PI_OVER_2_PART2 = 0x1.0b4611ap-34;
constexpr double PI_OVER_2_PART3 = 0x1.898cc51701b84p-64;
constexpr double CODY_WAITE_TAIL = 0x1p-90;
// Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 to an integer.
constexpr double ROUND_TO_INTEGER = 0x1.8p52;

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
float round_wide(dd v, double err, rounded_math_path &path) {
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

// ---- sine and cosine -------------------------------------------------------

// sin r and cos r for |r| <= pi/4, in double.
inline double sin_fast(double r) {
    const double r2 = r * r;
    double p = -INVERSE_FACTORIAL[15].hi;
    p = p * r2 + INVERSE_FACTORIAL[13].hi;
    p = p * r2 - INVERSE_FACTORIAL[11].hi;
    p = p * r2 + INVERSE_FACTORIAL[9].hi;
    p = p * r2 - INVERSE_FACTORIAL[7].hi;
    p = p * r2 + INVERSE_FACTORIAL[5].hi;
    p = p * r2 - INVERSE_FACTORIAL[3].hi;
    return r + r * (r2 * p);
}

inline double cos_fast(double r) {
    const double r2 = r * r;
    double p = INVERSE_FACTORIAL[16].hi;
    p = p * r2 - INVERSE_FACTORIAL[14].hi;
    p = p * r2 + INVERSE_FACTORIAL[12].hi;
    p = p * r2 - INVERSE_FACTORIAL[10].hi;
    p = p * r2 + INVERSE_FACTORIAL[8].hi;
    p = p * r2 - INVERSE_FACTORIAL[6].hi;
    p = p * r2 + INVERSE_FACTORIAL[4].hi;
    p = p * r2 - INVERSE_FACTORIAL[2].hi;
    return 1.0 + r2 * p;
}

// sin r and cos r for |r| <= pi/4 + 2^-50, in double-double: the series to
// r^27 and r^26 leave 2^-112 and 2^-107.
dd sin_wide(dd r) {
    const dd r2 = mul(r, r);
    dd p = neg(INVERSE_FACTORIAL[27]);
    for (int k = 12; k >= 0; --k) {
        const dd c = INVERSE_FACTORIAL[2 * k + 1];
        p = add(mul(p, r2), k % 2 ? neg(c) : c);
    }
    return mul(r, p);
}

dd cos_wide(dd r) {
    const dd r2 = mul(r, r);
    dd p = neg(INVERSE_FACTORIAL[26]);
    for (int k = 12; k >= 0; --k) {
        const dd c = INVERSE_FACTORIAL[2 * k];
        p = add(mul(p, r2), k % 2 ? neg(c) : c);
    }
    return p;
}

// |x| = (quarter + f) * pi/2 modulo 2 pi, for finite |x| >= 2^-24.
struct reduced {
    int quarter; // 0 to 3
    dd f;        // |f| <= 1/2, in quarter turns
};

inline uint32_t bit_at(const uint32_t *limbs, int i) { return (limbs[i >> 5] >> (i & 31)) & 1u; }

reduced reduce(uint32_t magnitude_bits) {
    // |x| = m * 2^e with an integer m below 2^24.
    const int exponent_field = static_cast<int>(magnitude_bits >> 23);
    const uint32_t m = (magnitude_bits & 0x7fffffu) | 0x800000u;
    const int e = exponent_field - 150;
    // The window of six limbs starts at limb `first`: the bits of 2/pi
    // before it (positions up to e - 2) give m * 2^(e - position), multiples
    // of 4.
    const int first = e >= 2 ? (e - 2) / 32 : 0;
    uint32_t p[7]; // m times the window, least significant limb first
    uint64_t carry = 0;
    for (int l = 0; l < 6; ++l) {
        const uint64_t t = static_cast<uint64_t>(m) * TWO_OVER_PI[first + 5 - l] + carry;
        p[l] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    p[6] = static_cast<uint32_t>(carry);
    // |x| * 2/pi = p * 2^-point modulo 4; point is 159 to 216.
    const int point = 32 * first + 192 - e;
    int quarter = static_cast<int>(bit_at(p, point) | bit_at(p, point + 1) << 1);
    const bool round_up = bit_at(p, point - 1) != 0;
    const int top = point >> 5;
    p[top] &= (1u << (point & 31)) - 1u;
    for (int l = top + 1; l < 7; ++l) p[l] = 0;
    if (round_up) {
        // f = p * 2^-point - 1: take 2^point - p and make f negative.
        quarter = (quarter + 1) & 3;
        uint64_t borrow = 0;
        for (int l = 0; l < 7; ++l) {
            const uint64_t t = 0u - static_cast<uint64_t>(p[l]) - borrow;
            p[l] = static_cast<uint32_t>(t);
            borrow = (t >> 32) & 1u;
        }
        p[top] &= (1u << (point & 31)) - 1u;
        for (int l = top + 1; l < 7; ++l) p[l] = 0;
    }
    dd f = {0.0, 0.0};
    for (int l = top; l >= 0; --l) f = add(f, {static_cast<double>(p[l]) * pow2(32 * l - point), 0.0});
    if (round_up) f = neg(f);
    return {quarter, f};
}

// sin x (cosine false) or cos x (cosine true).
float sin_or_cos(float x, bool cosine, rounded_math_path &path) {
    const uint32_t magnitude = bits_of(x) & 0x7fffffffu;
    if (magnitude >= 0x7f800000u) { // NaN stays NaN; an infinity gives NaN
        path = ROUNDED_EXACT_CASE;
        return x - x;
    }
    if (magnitude == 0) {
        path = ROUNDED_EXACT_CASE;
        return cosine ? 1.0f : x;
    }
    const float ax = float_of(magnitude);
    // Below 25/32 < pi/4 the argument is r itself.
    const bool small = ax < 0.78125f;
    int quarter = 0;
    double r = ax;
    double tail = 0.0;
    reduced red = {0, {0.0, 0.0}};
    if (!small && ax < CODY_WAITE_LIMIT) {
        const double xd = ax;
        const double k = (xd * TWO_OVER_PI_D + ROUND_TO_INTEGER) - ROUND_TO_INTEGER;
        quarter = static_cast<int>(k) & 3;
        r = ((xd - k * PI_OVER_2_PART1) - k * PI_OVER_2_PART2) - k * PI_OVER_2_PART3;
        tail = k * CODY_WAITE_TAIL / fabs(r);
    } else if (!small) {
        red = reduce(magnitude);
        quarter = red.quarter;
        r = red.f.hi * PI_OVER_2.hi;
        tail = REDUCTION_TAIL / fabs(red.f.hi);
    }
    // sin(q pi/2 + r) for the quarter q: sin r, cos r, -sin r, -cos r;
    // cos x = sin(x + pi/2).
    const bool negative_sine = !cosine && x < 0.0f;
    int q = (quarter + (cosine ? 1 : 0)) & 3;
    bool negate = ((q & 2) != 0) != negative_sine;
    double y = (q & 1) ? cos_fast(r) : sin_fast(r);
    if (negate) y = -y;
    float result;
    if (rounds_alike(y, fabs(y) * (FAST_SINCOS_ERROR + tail), result)) {
        path = ROUNDED_FAST;
        return result;
    }
    dd rw = {r, 0.0};
    if (!small) {
        // The exact reduction (its quarter may differ where x * 2/pi lies
        // near a half).
        if (ax < CODY_WAITE_LIMIT) red = reduce(magnitude);
        q = (red.quarter + (cosine ? 1 : 0)) & 3;
        negate = ((q & 2) != 0) != negative_sine;
        rw = mul(red.f, PI_OVER_2);
        tail = REDUCTION_TAIL / fabs(red.f.hi);
    }
    dd yw = (q & 1) ? cos_wide(rw) : sin_wide(rw);
    if (negate) yw = neg(yw);
    return round_wide(yw, fabs(yw.hi) * (WIDE_ERROR + tail), path);
}

// ---- arc cosine ------------------------------------------------------------

// g(z) by Estrin's scheme: the same few-ulp rounding as Horner's, with a
// quarter of its chain of dependent operations. For a double, or lane by
// lane for two (the same operations in the same order: the same bits).
template <typename real>
inline real asin_g(real z) {
    const double *c = ASIN_G; // c[10 - k] belongs to z^k
    const real z2 = z * z;
    const real z4 = z2 * z2;
    const real z8 = z4 * z4;
    const real q0 = c[10] + c[9] * z;
    const real q1 = c[8] + c[7] * z;
    const real q2 = c[6] + c[5] * z;
    const real q3 = c[4] + c[3] * z;
    const real q4 = c[2] + c[1] * z;
    const real r0 = q0 + q1 * z2;
    const real r1 = q2 + q3 * z2;
    const real r2 = q4 + c[0] * z2;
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

float rounded_sinf_path(float x, rounded_math_path *path) { return sin_or_cos(x, false, *path); }
float rounded_cosf_path(float x, rounded_math_path *path) { return sin_or_cos(x, true, *path); }
float rounded_acosf_path(float x, rounded_math_path *path) { return arc_cosine(x, *path); }

float rounded_sinf(float x) {
    rounded_math_path path;
    return sin_or_cos(x, false, path);
}

float rounded_cosf(float x) {
    rounded_math_path path;
    return sin_or_cos(x, true, path);
}

float rounded_acosf(float x) {
    rounded_math_path path;
    return arc_cosine(x, path);
}
