// Correctly rounded sinf and cosf (the shared method: double_double.h).
//
// |x| is written as (k + f) * pi/2 with k an integer and |f| <= 1/2, from
// x's 24-bit significand times a 192-bit window of the bits of 2/pi chosen
// by x's exponent (the bits above the window add multiples of 4 to k,
// those below it less than 2^-135 to f): exact integer arithmetic, so 1e30
// is reduced as exactly as 1 (the double evaluation reduces arguments
// below 2^20 in double, with a bound of its own). Then sin or cos of
// r = f * pi/2, |r| <= pi/4, by its Taylor series.
#include "rounded_math.h"

#include <math.h>
#include <stdint.h>

#include "double_double.h"

namespace {

// The bits of 2/pi after the binary point, 32 at a time: enough for the
// largest float exponent plus the 192-bit window.
constexpr uint32_t TWO_OVER_PI[9] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599,
                                     0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A};

// ---- error bounds (relative to the result) --------------------------------

// Sine and cosine in double: the Taylor series to r^15 and r^16 leave at
// most 2^-54 at |r| = pi/4; Horner's rounding some 1.5 ulp; r = f * pi/2
// carries 2.5 ulp, which sine passes on at most once and cosine at most
// pi/4 times. Together below 2^-50.8; the bound has a margin of 8.
constexpr double FAST_SINCOS_ERROR = 0x1p-47;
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

} // namespace

float rounded_sinf_path(float x, rounded_math_path *path) { return sin_or_cos(x, false, *path); }
float rounded_cosf_path(float x, rounded_math_path *path) { return sin_or_cos(x, true, *path); }

float rounded_sinf(float x) {
    rounded_math_path path;
    return sin_or_cos(x, false, path);
}

float rounded_cosf(float x) {
    rounded_math_path path;
    return sin_or_cos(x, true, path);
}
