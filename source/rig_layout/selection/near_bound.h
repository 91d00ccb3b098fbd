// Phase 4's rejection by nearness: the bound that lets the triplet filter
// take the gains only of loudspeakers near all three corners of a candidate
// (triplet_filter.cpp, take_near), with its proof; its margin test is
// tests/triplets/near_bound_test.cpp.
#ifndef RIG_TOOLS_SELECTION_NEAR_BOUND_H
#define RIG_TOOLS_SELECTION_NEAR_BOUND_H

namespace greedy {

// Rejection by nearness. A loudspeaker inside a candidate lies near each of
// its corners, no farther from corner v than the candidate's longer side at
// v and a little more: the table's arc from v to it is at most R +
// NEAR_MARGIN for any R at least the table arcs of the candidate's two sides
// at v, such as R = reach_v, the longest arc kept from v (the candidate's
// sides are all kept). This holds for a candidate whose
// computed determinant d has |d| >= NEAR_DETERMINANT, when every direction's
// table length lies within LENGTH_SLACK of 1 and R <= NEAR_REACH_MOST. With
// u = 2^-24 and L = 1 + 2^-10 (bounding the lengths: the table's own ones
// are within 3u of the exact ones), and underflow, at most 2^-126 an
// operation, left out of these bounds as far below them:
// 1. Gains. The computed cross product of two directions is within 2.01u
//    |a||b| <= 2.02u of the exact one in each component (3.5u as a vector),
//    d within 3.03u + 3.51u = 6.6u of the exact D, and r = 1/d within
//    1.01u of 1/d. With |d| >= 2^-8, D r = 1 +- 1.01e-4, and the computed
//    gain of s is g (1 +- 1.01e-4) +- 2^8 (3.51u + 4.1u) = g (1 +- 1.01e-4)
//    +- 1.17e-4, where g is the exact gain of the float directions
//    (v_s = g_i v_i + g_j v_j + g_k v_k). So a loudspeaker with no computed
//    gain below GAIN_FLOOR (-0.001) has every exact gain at least -gamma,
//    gamma = 0.00112.
// 2. Geometry. Then v_s = P + N with P the combination of the gains' positive
//    parts and |N| <= 3 gamma L < 0.00337: the angle between v_s (of length
//    at least 1 - 2^-10) and P is at most 0.00338. P is a nonzero
//    nonnegative combination of the corners, which all lie in the cone of
//    the directions within R_v of corner v (R_v the longer of v's two
//    sides); for R_v <= pi/2 that cone is convex and holds P too. So the
//    exact angle from v to s is at most R_v + 0.00338.
// 3. Arcs. A table arc differs from the exact angle by at most 0.0019: its
//    cosine is within 10.1u of the exact cosine (the dot product 3.01u, the
//    lengths and their product 6.03u, the quotient u; the clamp only comes
//    nearer), |acos x - acos y| <= acos(1 - |x - y|) = 2 asin(sqrt(|x - y|
//    / 2)) <= pi sqrt(|x - y| / 2), at most 0.00173 here, and the arc
//    cosine rounds by 2^-23. So R_v <= R + 0.0019 <= pi/2 by
//    NEAR_REACH_MOST.
// A table arc from v above R + NEAR_MARGIN (the float sum, within 2^-23 of
// the exact) therefore puts the exact angle above R_v - 0.0038 +
// NEAR_MARGIN - 2^-23 >= R_v + 0.00338 for NEAR_MARGIN >= 0.0073, and the
// loudspeaker has a computed gain below GAIN_FLOOR: it is outside.
constexpr float NEAR_MARGIN = 0.01f;
constexpr float NEAR_DETERMINANT = 0x1p-8f;
constexpr float NEAR_REACH_MOST = 1.56f;
constexpr float LENGTH_SLACK = 0x1p-11f;

} // namespace greedy

#endif
