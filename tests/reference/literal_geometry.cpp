// The four spherical tests of the triangulation, each whole (see
// literal_geometry.h). They read directions from the speaker array, keep no
// state and report nothing.
#include "literal_geometry.h"

// Angle between a and b in radians, 0 to pi; lengths do not matter. A
// cosine rounded beyond ±1 is clamped, so equal or opposite directions give
// 0 or pi, never NaN.
float arc_angle(vec3 a, vec3 b) { return arc_from_cosine(arc_cosine(a, b, length(a), length(b))); }

// |unit(v_i × v_j) · v_k| over the sum of the side angles (i, k), (i, j),
// (j, k); 0 when that sum is 1e-5 or less, NaN for parallel v_i and v_j.
// Indices must name loudspeakers of `speakers`.
float triplet_spread(int i, int j, int k, const t_speaker *speakers) {
    const vec3 vi = direction_of(speakers[i]);
    const vec3 vj = direction_of(speakers[j]);
    const vec3 vk = direction_of(speakers[k]);
    return spread_of(unit(cross(vi, vj)), vk, arc_angle(vi, vk), arc_angle(vi, vj), arc_angle(vj, vk));
}

// 1 when the shorter arcs v_i–v_j and v_k–v_l cross, else 0. Arcs that meet
// at an end or within 0.01 rad of one do not cross; neither do arcs whose
// normals or meeting point cannot be formed (NaN). Indices must name
// loudspeakers of `speakers`.
int arcs_cross(int i, int j, int k, int l, const t_speaker *speakers) {
    const vec3 vi = direction_of(speakers[i]);
    const vec3 vj = direction_of(speakers[j]);
    const vec3 vk = direction_of(speakers[k]);
    const vec3 vl = direction_of(speakers[l]);
    return arcs_cross_from(vi, length(vi), vj, length(vj), unit(cross(vi, vj)), arc_angle(vi, vj), vk, length(vk), vl,
                           length(vl), unit(cross(vk, vl)), arc_angle(vk, vl));
}

// 1 when one of the first `count` loudspeakers other than i, j and k has no
// gain below -0.001 in the triplet, that is lies inside it or on its sides;
// else 0. For a degenerate triplet (determinant 0) the gains are infinite or
// NaN and the answer carries no meaning. Indices must be below `count`.
int speaker_inside(int i, int j, int k, const t_speaker *speakers, int count) {
    const vec3 vi = direction_of(speakers[i]);
    const vec3 vj = direction_of(speakers[j]);
    const vec3 vk = direction_of(speakers[k]);
    const float d = dot(vi, cross(vj, vk));
    const float r = static_cast<float>(1.0 / static_cast<double>(d));
    const vec3 ci = scaled(cross(vj, vk), r);
    const vec3 cj = scaled(cross(vk, vi), r);
    const vec3 ck = scaled(cross(vi, vj), r);
    for (int s = 0; s < count; ++s) {
        if (s == i || s == j || s == k) continue;
        const vec3 vs = direction_of(speakers[s]);
        if (static_cast<double>(dot(vs, ci)) < GAIN_TOLERANCE) continue;
        if (static_cast<double>(dot(vs, cj)) < GAIN_TOLERANCE) continue;
        if (static_cast<double>(dot(vs, ck)) < GAIN_TOLERANCE) continue;
        return 1;
    }
    return 0;
}
