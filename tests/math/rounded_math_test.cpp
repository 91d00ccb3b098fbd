// The objects' sine, cosine and arc cosine against GNU MPFR, bit for bit:
// a fresh random sample of the whole float range on every run (its seed is
// printed; RIG_MATH_SEED=N repeats one), the hard cases that the exhaustive
// run of `make test-math` found, and the special values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "math_cases.h"
#include "mpfr_reference.h"
#include "rounded_math.h"

namespace {

using namespace math_cases;

// Equal bits, or both NaN.
bool same(float a, float b) { return bits(a) == bits(b) || (std::isnan(a) && std::isnan(b)); }

std::string hex(float x) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(x));
    return text;
}

// Some 400000 random bit patterns per function: sine and cosine over every
// float (each exponent equally often, so huge arguments as often as small
// ones), the arc cosine over its domain [-1, 1].
constexpr int SAMPLE_PER_FUNCTION = 400000;

TEST(RoundedMath, RandomSampleOfTheWholeRangeMatchesMpfr) {
    const uint64_t seed = sample_seed();
    std::mt19937_64 random(seed);
    mpfr_reference ref;
    for (const math_function f : {math_function::SINE, math_function::COSINE, math_function::ARC_COSINE}) {
        int wrong = 0;
        for (int i = 0; i < SAMPLE_PER_FUNCTION; ++i) {
            uint32_t b = static_cast<uint32_t>(random());
            // The arc cosine's domain: magnitudes up to 1 (0x3f800000).
            if (f == math_function::ARC_COSINE) b = (b & 0x80000000u) | ((b & 0x7fffffffu) % 0x3f800001u);
            const float x = from_bits(b);
            rounded_math_path path;
            const float got = ours(f, x, path);
            const float want = ref(f, x);
            if (!same(got, want) && ++wrong <= 10) {
                ADD_FAILURE() << name(f) << "(" << hex(x) << ") = " << hex(got) << ", MPFR " << hex(want) << " (seed "
                              << seed << ")";
            }
        }
        EXPECT_EQ(wrong, 0) << name(f);
    }
}

// The inputs whose double evaluation could not decide the rounding, found
// by the exhaustive run; they take the double-double evaluation.
TEST(RoundedMath, HardCasesOfTheExhaustiveRunMatchMpfr) {
    std::ifstream file(RIG_HARD_CASES);
    ASSERT_TRUE(file) << RIG_HARD_CASES;
    mpfr_reference ref;
    int cases = 0, wide = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string function, number;
        words >> function >> number;
        const math_function f = function == "sin"   ? math_function::SINE
                                : function == "cos" ? math_function::COSINE
                                                    : math_function::ARC_COSINE;
        ASSERT_TRUE(function == "sin" || function == "cos" || function == "acos") << line;
        const float x = std::strtof(number.c_str(), nullptr);
        for (const float input : {x, -x}) {
            if (f == math_function::ARC_COSINE && input != x) continue; // acos is not symmetric
            rounded_math_path path;
            const float got = ours(f, input, path);
            EXPECT_TRUE(same(got, ref(f, input))) << function << "(" << hex(input) << ") = " << hex(got);
            EXPECT_NE(path, ROUNDED_UNDECIDED) << line;
            if (path == ROUNDED_WIDE) ++wide;
            ++cases;
        }
    }
    EXPECT_GT(cases, 100);
    // The list is what reaches the double-double evaluation.
    EXPECT_EQ(wide, cases);
}

// The hard cases of one function from the exhaustive run's list.
std::vector<float> hard_cases_of(const std::string &wanted) {
    std::ifstream file(RIG_HARD_CASES);
    std::vector<float> found;
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string function, number;
        words >> function >> number;
        if (function == wanted) found.push_back(std::strtof(number.c_str(), nullptr));
    }
    return found;
}

// The arc cosines taken two at a time are the single ones: a fresh sample of
// [-1, 1], the hard cases (each beside an easy input and beside another hard
// one, in both lanes) and the inputs outside the domain, in an odd count,
// into another array and in place.
TEST(RoundedMath, ArcCosinesTwoAtATimeMatchMpfr) {
    const uint64_t seed = sample_seed();
    std::mt19937_64 random(seed);
    std::vector<float> in;
    for (int i = 0; i < SAMPLE_PER_FUNCTION / 4; ++i) {
        const uint32_t b = static_cast<uint32_t>(random());
        in.push_back(from_bits((b & 0x80000000u) | ((b & 0x7fffffffu) % 0x3f800001u)));
    }
    const std::vector<float> hard = hard_cases_of("acos");
    ASSERT_GT(hard.size(), 100u);
    for (const float h : hard) {
        in.push_back(0.25f);
        in.push_back(h);
        in.push_back(h);
    }
    for (const float outside : {NAN, -NAN, INFINITY, -INFINITY, 1.00000012f, -1.00000012f, 2.0f, 1.0f, -1.0f, 0.0f,
                                -0.0f, 0.5f, -0.5f, 0.50000006f, -0.50000006f}) {
        in.push_back(outside);
    }
    if (in.size() % 2 == 0) in.push_back(0.75f);
    std::vector<float> out(in.size());
    rounded_acosf_array(in.data(), out.data(), static_cast<int>(in.size()));
    std::vector<float> in_place = in;
    rounded_acosf_array(in_place.data(), in_place.data(), static_cast<int>(in_place.size()));
    mpfr_reference ref;
    int wrong = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const float want = ref(math_function::ARC_COSINE, in[i]);
        if ((!same(out[i], want) || !same(in_place[i], want)) && ++wrong <= 10) {
            ADD_FAILURE() << "acos(" << hex(in[i]) << ") at " << i << " = " << hex(out[i]) << " and "
                          << hex(in_place[i]) << " in place, MPFR " << hex(want) << " (seed " << seed << ")";
        }
    }
    EXPECT_EQ(wrong, 0);
}

struct special_case {
    math_function f;
    float x;
    float expected; // NaN: any NaN
};

TEST(RoundedMath, SpecialValues) {
    const float inf = INFINITY;
    const float nan = NAN;
    const float max = 3.4028235e38f;
    const float tiny = from_bits(1); // 2^-149
    const float smallest_normal = 1.17549435e-38f;
    const special_case cases[] = {
        {math_function::SINE, 0.0f, 0.0f},
        {math_function::SINE, -0.0f, -0.0f},
        {math_function::SINE, tiny, tiny},
        {math_function::SINE, -tiny, -tiny},
        {math_function::SINE, smallest_normal, smallest_normal},
        {math_function::SINE, inf, nan},
        {math_function::SINE, -inf, nan},
        {math_function::SINE, nan, nan},
        {math_function::COSINE, 0.0f, 1.0f},
        {math_function::COSINE, -0.0f, 1.0f},
        {math_function::COSINE, tiny, 1.0f},
        {math_function::COSINE, inf, nan},
        {math_function::COSINE, nan, nan},
        {math_function::ARC_COSINE, 1.0f, 0.0f},
        {math_function::ARC_COSINE, -1.0f, 3.14159274f},
        {math_function::ARC_COSINE, 0.0f, 1.57079637f},
        {math_function::ARC_COSINE, -0.0f, 1.57079637f},
        {math_function::ARC_COSINE, 1.00000012f, nan},
        {math_function::ARC_COSINE, -1.00000012f, nan},
        {math_function::ARC_COSINE, inf, nan},
        {math_function::ARC_COSINE, nan, nan},
    };
    for (const special_case &c : cases) {
        rounded_math_path path;
        const float got = ours(c.f, c.x, path);
        EXPECT_TRUE(same(got, c.expected)) << name(c.f) << "(" << hex(c.x) << ") = " << hex(got);
    }
    // Largest arguments, and 1e30 degrees as the parser turns it into
    // radians: reduced exactly, so MPFR's answer.
    mpfr_reference ref;
    for (const float x : {max, -max, 1e30f * 0.017453292f, 2.0e9f, 1.0e22f, 8.5e37f, 3.14159274f, 1.57079637f,
                          6.28318548f, 0.78125f, 0.78124994f, 2.44140625e-4f}) {
        for (const math_function f : {math_function::SINE, math_function::COSINE}) {
            rounded_math_path path;
            EXPECT_TRUE(same(ours(f, x, path), ref(f, x))) << name(f) << "(" << hex(x) << ")";
        }
    }
}

} // namespace
