// The portable arc tangent against GNU MPFR: within ARC_TANGENT_ULPS of the
// exact angle on a fresh random sample of points on every run (its seed is
// printed; RIG_MATH_SEED=N repeats one), on points of every octant's
// borders, and the special values bit for bit.
#include <gtest/gtest.h>

#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "arc_tangent.h"
#include "math_cases.h"

namespace {

using math_cases::sample_seed;

// The distance of `ours` from the exact atan2(y, x), in units in the last
// place of the exact value, by MPFR with 200 bits.
class exact_angle {
public:
    exact_angle() {
        // Doubles, subnormals included: the full exponent range.
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
        mpfr_inits2(200, y_, x_, angle_, diff_, static_cast<mpfr_ptr>(nullptr));
    }
    ~exact_angle() { mpfr_clears(y_, x_, angle_, diff_, static_cast<mpfr_ptr>(nullptr)); }
    exact_angle(const exact_angle &) = delete;
    exact_angle &operator=(const exact_angle &) = delete;

    double ulps_off(double ours, double y, double x) {
        mpfr_set_d(y_, y, MPFR_RNDN);
        mpfr_set_d(x_, x, MPFR_RNDN);
        mpfr_atan2(angle_, y_, x_, MPFR_RNDN);
        if (mpfr_zero_p(angle_)) return ours == 0.0 ? 0.0 : HUGE_VAL;
        mpfr_set_d(diff_, ours, MPFR_RNDN);
        mpfr_sub(diff_, diff_, angle_, MPFR_RNDN);
        // |angle| in [2^(e-1), 2^e): an ulp of a double there is 2^(e-53),
        // and never below the smallest subnormal 2^-1074.
        long e = mpfr_get_exp(angle_);
        if (e - 53 < -1074) e = -1074 + 53;
        mpfr_mul_2si(diff_, diff_, 53 - e, MPFR_RNDN);
        return std::fabs(mpfr_get_d(diff_, MPFR_RNDN));
    }

private:
    mpfr_t y_, x_, angle_, diff_;
};

bool same_bits(double a, double b) {
    uint64_t p, q;
    std::memcpy(&p, &a, sizeof p);
    std::memcpy(&q, &b, sizeof q);
    return p == q;
}

constexpr int SAMPLE_POINTS = 400000;

TEST(ArcTangent, RandomPointsAreWithinTheBoundOfMpfr) {
    const uint64_t seed = sample_seed();
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-60, 60);
    exact_angle exact;
    double worst = 0.0;
    int wrong = 0;
    for (int i = 0; i < SAMPLE_POINTS; ++i) {
        // Directions as the analysis meets them (unit vectors' coordinates),
        // and every fourth point scaled apart, down to tiny angles.
        double y = coordinate(random), x = coordinate(random);
        if (i % 4 == 0) y = std::ldexp(y, exponent(random));
        const double ours = portable_atan2(y, x);
        const double off = exact.ulps_off(ours, y, x);
        worst = std::max(worst, off);
        if (!(off <= ARC_TANGENT_ULPS) && ++wrong <= 10)
            ADD_FAILURE() << "atan2(" << y << ", " << x << ") = " << ours << ", " << off << " ulps off (seed " << seed
                          << ")";
    }
    EXPECT_EQ(wrong, 0);
    std::printf("largest distance %.3f ulps\n", worst);
}

TEST(ArcTangent, OctantBordersAreWithinTheBoundOfMpfr) {
    // Around the points where the reduction changes: the axes, the
    // diagonals (t = 1) and t = tan(pi/8), with neighbours a few ulps away.
    exact_angle exact;
    const double tan_eighth = 0.41421356237309503;
    for (const double t : {0.0, tan_eighth, 1.0, 1.0 / tan_eighth, 1e-300, 1e300})
        for (int step = -4; step <= 4; ++step) {
            double v = t;
            for (int s = 0; s < std::abs(step); ++s) v = std::nextafter(v, step < 0 ? -HUGE_VAL : HUGE_VAL);
            for (const double sy : {1.0, -1.0})
                for (const double sx : {1.0, -1.0}) {
                    const double y = sy * v, x = sx * 1.0;
                    for (const auto &p : {std::make_pair(y, x), std::make_pair(x, y)}) {
                        const double ours = portable_atan2(p.first, p.second);
                        EXPECT_LE(exact.ulps_off(ours, p.first, p.second), ARC_TANGENT_ULPS)
                            << "atan2(" << p.first << ", " << p.second << ")";
                    }
                }
        }
}

TEST(ArcTangent, SpecialValues) {
    const double pi = 3.14159265358979323846, nan = std::nan("");
    const struct {
        double y, x, angle;
    } cases[] = {
        {0.0, 1.0, 0.0},   {-0.0, 1.0, -0.0}, {0.0, -1.0, pi},      {-0.0, -1.0, -pi},      {0.0, 0.0, 0.0},
        {-0.0, 0.0, -0.0}, {0.0, -0.0, 0.0},  {1.0, 0.0, pi / 2.0}, {-1.0, 0.0, -pi / 2.0}, {1.0, -0.0, pi / 2.0},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(same_bits(portable_atan2(c.y, c.x), c.angle)) << "atan2(" << c.y << ", " << c.x << ")";
    EXPECT_TRUE(std::isnan(portable_atan2(nan, 1.0)));
    EXPECT_TRUE(std::isnan(portable_atan2(1.0, nan)));
}

} // namespace
