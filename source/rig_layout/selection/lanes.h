// Four floats or four integers at a time, for the selection's scans and the
// triplets' matrices (triplet_matrices.cpp). Each lane computes as the
// scalar code would, in single precision, so a lane's result is bit for bit
// that of the scalar steps.
#ifndef RIG_TOOLS_SELECTION_LANES_H
#define RIG_TOOLS_SELECTION_LANES_H

#include <math.h>
#include <stdint.h>

#include "../sphere_geometry.h"

namespace greedy {

typedef float float4 __attribute__((vector_size(16)));
typedef int32_t int4 __attribute__((vector_size(16)));

inline float4 splat(float value) { return float4{value, value, value, value}; }

// Four floats from `from`, which need not be aligned.
inline float4 load4(const float *from) {
    float4 v;
    __builtin_memcpy(&v, from, sizeof v);
    return v;
}

inline void store4(float *to, float4 v) { __builtin_memcpy(to, &v, sizeof v); }

// sqrtf of each lane: the same bits as the scalar call.
// (sqrtf is correctly rounded, as is the x86 instruction for four lanes.)
inline float4 lane_sqrt(float4 v) {
#if defined(__SSE__)
    return __builtin_ia32_sqrtps(v);
#else
    return float4{sqrtf(v[0]), sqrtf(v[1]), sqrtf(v[2]), sqrtf(v[3])};
#endif
}

// |v| of each lane (the sign bit cleared, as fabsf does).
inline float4 lane_fabs(float4 v) {
    int4 bits;
    __builtin_memcpy(&bits, &v, sizeof bits);
    bits &= INT32_MAX;
    __builtin_memcpy(&v, &bits, sizeof v);
    return v;
}

// Lane by lane: `when` set (all bits) picks `yes`, clear picks `no`.
inline float4 select(int4 when, float4 yes, float4 no) {
    int4 yes_bits;
    int4 no_bits;
    __builtin_memcpy(&yes_bits, &yes, sizeof yes_bits);
    __builtin_memcpy(&no_bits, &no, sizeof no_bits);
    const int4 bits = (yes_bits & when) | (no_bits & ~when);
    float4 v;
    __builtin_memcpy(&v, &bits, sizeof v);
    return v;
}

// The OR of the four lanes of `own`, each holding bits of its own: the two
// halves ORed leave lanes 0 | 2 in the low word and 1 | 3 in the high one.
// lane_bits: bit l set when lane l of a comparison's result (0 or all bits)
// is set.
inline unsigned lane_bits_of(int4 own) {
    uint64_t halves[2];
    __builtin_memcpy(halves, &own, sizeof halves);
    const uint64_t both = halves[0] | halves[1];
    return static_cast<unsigned>(both | (both >> 32));
}

inline unsigned lane_bits(int4 m) {
#if defined(__SSE__)
    // One instruction on x86: the sign bits of the four lanes.
    typedef float lane_floats __attribute__((vector_size(16)));
    return static_cast<unsigned>(__builtin_ia32_movmskps(reinterpret_cast<lane_floats>(m)));
#else
    return lane_bits_of(m & int4{1, 2, 4, 8});
#endif
}

// The four rows of a 4 × 4 block as its columns.
inline void transpose(float4 &r0, float4 &r1, float4 &r2, float4 &r3) {
    const float4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
    const float4 t1 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
    const float4 t2 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
    const float4 t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
    r0 = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
    r1 = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
    r2 = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
    r3 = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
}

// Three coordinates, four lanes each: four directions.
struct lanes3 {
    float4 x;
    float4 y;
    float4 z;
};

inline lanes3 splat3(vec3 v) { return {splat(v.x), splat(v.y), splat(v.z)}; }

// dot, cross and length of sphere_geometry.h, lane by lane, in their order.
inline float4 lane_dot(lanes3 u, lanes3 w) { return u.x * w.x + u.y * w.y + u.z * w.z; }
inline float4 lane_dot(lanes3 u, vec3 w) { return u.x * w.x + u.y * w.y + u.z * w.z; }

inline lanes3 lane_cross(lanes3 u, lanes3 w) {
    return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
}

inline float4 lane_length(lanes3 u) { return lane_sqrt(lane_dot(u, u)); }

// u divided by `length` (its own, from lane_length), as unit divides.
inline lanes3 lane_divided(lanes3 u, float4 length) { return {u.x / length, u.y / length, u.z / length}; }

// One direction packed x, y, z in the first three lanes (the fourth is
// carried along, unused): u × w as cross writes it, each of the first
// three lanes one difference of two products.
inline float4 packed_cross(float4 u, float4 w) {
    const float4 u_yzx = __builtin_shufflevector(u, u, 1, 2, 0, 3);
    const float4 u_zxy = __builtin_shufflevector(u, u, 2, 0, 1, 3);
    const float4 w_yzx = __builtin_shufflevector(w, w, 1, 2, 0, 3);
    const float4 w_zxy = __builtin_shufflevector(w, w, 2, 0, 1, 3);
    return u_yzx * w_zxy - u_zxy * w_yzx;
}

} // namespace greedy

#endif
