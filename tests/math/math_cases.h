// What the math tests share: a float's bits, and our functions and their
// names by the MPFR reference's function code.
#ifndef RIG_TOOLS_MATH_CASES_H
#define RIG_TOOLS_MATH_CASES_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "mpfr_reference.h"
#include "rounded_math.h"

namespace math_cases {

inline uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

inline float from_bits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// The seed of a test's random sample, printed: a fresh one on every run,
// or RIG_MATH_SEED=N to repeat one.
inline uint64_t sample_seed() {
    uint64_t seed = std::random_device{}();
    if (const char *fixed = std::getenv("RIG_MATH_SEED")) seed = std::strtoull(fixed, nullptr, 10);
    std::printf("sample seed %llu (RIG_MATH_SEED=%llu repeats it)\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(seed));
    return seed;
}

inline float ours(math_function f, float x, rounded_math_path &path) {
    switch (f) {
        case math_function::SINE:
            return rounded_sinf_path(x, &path);
        case math_function::COSINE:
            return rounded_cosf_path(x, &path);
        case math_function::ARC_COSINE:
            break;
    }
    return rounded_acosf_path(x, &path);
}

inline const char *name(math_function f) {
    switch (f) {
        case math_function::SINE:
            return "sin";
        case math_function::COSINE:
            return "cos";
        case math_function::ARC_COSINE:
            break;
    }
    return "acos";
}

} // namespace math_cases

#endif
