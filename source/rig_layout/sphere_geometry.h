// Spherical geometry of loudspeaker directions (their vector helpers are
// float_vectors.h): the steps of the spherical tests that the triangulation
// rests on, which the selection takes from its tables. The four tests written out whole
// (arc_angle, triplet_spread, arcs_cross, speaker_inside) are the tests'
// reference, tests/reference/literal_geometry.h. All arithmetic is single
// precision; a comparison with a threshold widens the float to double.
#ifndef RIG_TOOLS_SPHERE_GEOMETRY_H
#define RIG_TOOLS_SPHERE_GEOMETRY_H

#include <math.h>

#include "../math/float_vectors.h"
#include "../math/rounded_math.h"
#include "layout_types.h"

inline vec3 direction_of(const t_speaker &s) { return {s.x, s.y, s.z}; }

// The great-circle angle, 0 to pi, from its cosine before clamping: a cosine
// rounded beyond ±1 gives 0 or pi, never NaN; a NaN passes the clamp
// unchanged.
inline float arc_from_cosine(float c) {
    if (c > 1.0f) {
        c = 1.0f;
    } else if (c < -1.0f) {
        c = -1.0f;
    }
    return fabsf(rounded_acosf(c));
}

// The cosine of the angle between a and b, directions of lengths len_a and
// len_b.
// The dot product and the product of lengths commute bit for bit, so the
// angle of (a, b) is the angle of (b, a).
inline float arc_cosine(vec3 a, vec3 b, float len_a, float len_b) { return dot(a, b) / (len_b * len_a); }

constexpr double ANGLE_SUM_MIN = 1e-5;
constexpr double ARC_TOLERANCE = 0.01;
constexpr double GAIN_TOLERANCE = -0.001;

// The shortcuts of arcs_cross_from, in cosines (docs/crossing-proofs.md,
// §11): an end this near X or Y in cosine is within ARC_TOLERANCE of it;
// a point this far behind both ends of an arc is not on it; only an end
// beyond END_FAR_COSINE can be within ARC_TOLERANCE of X or Y.
constexpr float END_NEAR_COSINE = 0.99996f;
constexpr float BEHIND_COSINE = -0.01f;
constexpr float END_FAR_COSINE = 0.9999f;

// The spread from its parts: the unit normal of v_i × v_j, the direction
// v_k and the three side angles in the order (i, k), (i, j), (j, k).
inline float spread_of(vec3 normal, vec3 vk, float arc_ik, float arc_ij, float arc_jk) {
    const float sum = arc_ik + arc_ij + arc_jk;
    if (static_cast<double>(sum) > ANGLE_SUM_MIN) return fabsf(dot(normal, vk)) / sum;
    return 0.0f;
}

// arcs_cross from its parts: the four ends with their lengths, the unit
// normals n_ij = unit(v_i × v_j) and n_kl, and the arc lengths alpha (i–j)
// and beta (k–l), each the same bits as arcs_cross computes them itself.
// The answer is that of the steps in their written order; the angles are
// taken only as a comparison needs them.
inline int arcs_cross_from(vec3 vi, float li, vec3 vj, float lj, vec3 n_ij, float alpha, vec3 vk, float lk, vec3 vl,
                           float ll, vec3 n_kl, float beta) {
    const vec3 normals_cross = cross(n_ij, n_kl);
    const float meet_length = length(normals_cross);
    // A zero (or NaN) length makes X NaN: no comparison holds, the answer
    // is 0.
    if (!(meet_length > 0.0f)) return 0;
    const vec3 meet = {normals_cross.x / meet_length, normals_cross.y / meet_length, normals_cross.z / meet_length};
    const float lm = length(meet);
    // The cosines to X = meet. Those to Y = -X are their exact negatives:
    // negation changes no product's magnitude nor the length, and rounding
    // to nearest is symmetric.
    const float ci = arc_cosine(vi, meet, li, lm);
    const float cj = arc_cosine(vj, meet, lj, lm);
    const float ck = arc_cosine(vk, meet, lk, lm);
    const float cl = arc_cosine(vl, meet, ll, lm);
    // An end within ARC_TOLERANCE of X or Y: the answer is 0 whatever the
    // sums say (§11).
    if (fabsf(ci) >= END_NEAR_COSINE || fabsf(cj) >= END_NEAR_COSINE || fabsf(ck) >= END_NEAR_COSINE ||
        fabsf(cl) >= END_NEAR_COSINE) {
        return 0;
    }
    const auto lies_on = [](float arc, float to_first, float to_second) {
        return static_cast<double>(fabsf(arc - (to_first + to_second))) <= ARC_TOLERANCE;
    };
    // A point behind both ends of an arc is not on it, and its angles need
    // not be taken (§11).
    const auto behind = [](float c_first, float c_second) {
        return c_first <= BEHIND_COSINE && c_second <= BEHIND_COSINE;
    };
    const bool on_x = !behind(ci, cj) && !behind(ck, cl) && lies_on(alpha, arc_from_cosine(ci), arc_from_cosine(cj)) &&
                      lies_on(beta, arc_from_cosine(ck), arc_from_cosine(cl));
    if (!on_x &&
        !(!behind(-ci, -cj) && !behind(-ck, -cl) && lies_on(alpha, arc_from_cosine(-ci), arc_from_cosine(-cj)) &&
          lies_on(beta, arc_from_cosine(-ck), arc_from_cosine(-cl)))) {
        return 0;
    }
    // An end within ARC_TOLERANCE of X or Y; only one beyond END_FAR_COSINE
    // can be (§11). A NaN cosine fails the shortcut and is taken through
    // the arc cosine, as written.
    const float ends[4] = {ci, cj, ck, cl};
    for (const float c : ends) {
        if (fabsf(c) <= END_FAR_COSINE) continue;
        if (static_cast<double>(arc_from_cosine(c)) <= ARC_TOLERANCE ||
            static_cast<double>(arc_from_cosine(-c)) <= ARC_TOLERANCE) {
            return 0;
        }
    }
    return 1;
}

#endif
