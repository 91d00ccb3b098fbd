// The unit vector of a direction given in degrees, as every part of the
// system computes it: single precision, the correctly rounded sine and
// cosine, so that the same angles give the same bits on every platform.
#ifndef RIG_TOOLS_DIRECTION_VECTOR_H
#define RIG_TOOLS_DIRECTION_VECTOR_H

#include "float_vectors.h"
#include "rounded_math.h"

// Single-precision factors nearest to pi/180 and 180/pi.
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float RAD_TO_DEG = 57.29578f;

// x = cos a cos e, y = sin a cos e, z = sin e for the azimuth a and the
// elevation e (degrees, converted with DEG_TO_RAD in single precision).
inline vec3 direction_vector(float azimuth, float elevation) {
    const float a = azimuth * DEG_TO_RAD;
    const float e = elevation * DEG_TO_RAD;
    const float cos_e = rounded_cosf(e);
    return {rounded_cosf(a) * cos_e, rounded_sinf(a) * cos_e, rounded_sinf(e)};
}

#endif
