// Directions in single precision and the small vector helpers the geometry
// and the panning build on. Each helper rounds in the order it is written
// (-ffp-contract=off): callers rely on the exact bits.
#ifndef RIG_TOOLS_FLOAT_VECTORS_H
#define RIG_TOOLS_FLOAT_VECTORS_H

#include <math.h>

// A direction; its length need not be 1.
struct vec3 {
    float x;
    float y;
    float z;
};

inline float dot(vec3 u, vec3 w) { return u.x * w.x + u.y * w.y + u.z * w.z; }

inline vec3 cross(vec3 u, vec3 w) { return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x}; }

inline vec3 scaled(vec3 u, float factor) { return {u.x * factor, u.y * factor, u.z * factor}; }

inline float length(vec3 u) { return sqrtf(dot(u, u)); }

// u divided by its length, component by component; NaN for a zero vector.
inline vec3 unit(vec3 u) {
    const float len = length(u);
    return {u.x / len, u.y / len, u.z / len};
}

#endif
