// Saturating conversions to integers, shared by the hosts (a float argument
// of an integer routine) and the objects (counts and texts): an
// out-of-range value becomes the nearest end of the range, never wraps.
#ifndef RIG_TOOLS_SATURATION_H
#define RIG_TOOLS_SATURATION_H

#include <stdint.h>

// v truncated toward zero, saturated to the 64-bit range; NaN is 0.
inline int64_t saturate_to_int64(double v) {
    constexpr double TWO_TO_63 = 9223372036854775808.0;
    if (v != v) return 0;
    if (v >= TWO_TO_63) return INT64_MAX;
    if (v <= -TWO_TO_63) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// The nearest 32-bit value.
inline int32_t saturate_to_int32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

#endif
