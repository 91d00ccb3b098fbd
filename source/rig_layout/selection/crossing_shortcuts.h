// The shortcuts of the crossing test: cheap verdicts on two arcs that, when
// they decide, give exactly the answer of the full test, arcs_cross. Each is
// one function answering "decided, and the answer" or "not decided", with
// its margins as named constants; each cites the proof that holds it in
// docs/crossing-proofs.md (§N there). The margin test
// (tests/triplets/crossing_shortcuts_test.cpp) places arc pairs at and
// around every margin here and checks each decided answer against the
// literal test.
//
// Notation: arc 1 runs from v_i to v_j, arc 2 from v_k to v_l; n_ij =
// unit(v_i × v_j) and n_kl as the selection's tables hold them; h_s = n_ij ·
// v_s (the heights of arc 2's ends above arc 1's plane) and h'_s = n_kl · v_s;
// alpha and beta are the two arc lengths as arc_angle takes them. An arc is
// reliable (its computed normal is) when |v × v| of its ends is at least
// RELIABLE_NORMAL_CROSS, accurate at ACCURATE_NORMAL_CROSS.
//
// A new shortcut: a function here returning a verdict, its margins as
// constants beside it, its proof as a new section of the document, a row
// generator in the margin test, and a call in arcs_cross_at (or a set filter
// in the crossing removal that cites it).
#ifndef RIG_TOOLS_SELECTION_CROSSING_SHORTCUTS_H
#define RIG_TOOLS_SELECTION_CROSSING_SHORTCUTS_H

#include "../sphere_geometry.h"

namespace greedy {

enum class verdict : unsigned char {
    UNDECIDED, // the shortcut proves nothing: take the full test
    APART,     // decided: the arcs do not cross (arcs_cross is 0)
    CROSSING,  // decided: the arcs cross (arcs_cross is 1)
};

inline bool decided(verdict v) { return v != verdict::UNDECIDED; }

// The least |v × v| of an arc for the shortcuts that read its ends' heights
// (its normal is then within 4e-5 of the true one: §1), and the least for
// the clear crossing (within 8e-6).
constexpr float RELIABLE_NORMAL_CROSS = 0.01f;
constexpr float ACCURATE_NORMAL_CROSS = 0.05f;

// §2, the side test: both ends of a reliable arc more than SIDE_MARGIN on one
// side of the other arc's plane. Decides "apart".
constexpr float SIDE_MARGIN = 0.002f;

inline bool over_plane(float h) { return h > SIDE_MARGIN; }
inline bool under_plane(float h) { return h < -SIDE_MARGIN; }

inline bool one_side(float first, float second) {
    // Without branches: the signs of heights follow no pattern.
    const int over = int{over_plane(first)} & int{over_plane(second)};
    const int under = int{under_plane(first)} & int{under_plane(second)};
    return (over | under) != 0;
}

// The heights are those of the ends of one arc above the other's plane;
// `reliable`: the arc of those ends is reliable. Symmetric in the two arcs.
inline verdict side_verdict(float h_first, float h_second, bool reliable) {
    return reliable && one_side(h_first, h_second) ? verdict::APART : verdict::UNDECIDED;
}

// §3, the clear crossing or clear miss: both arcs accurate, the ends of each
// more than CLEAR_SIDE off the other's plane on opposite sides. Decides
// either way: crossing exactly when w_ij · w_kl > 0, w_ij = |h'_j| v_i +
// |h'_i| v_j and w_kl = |h_l| v_k + |h_k| v_l. (The crossing removal's
// four-lane sweep of a fan gap, fan_sweeps.cpp, takes the same steps lane by
// lane.)
constexpr float CLEAR_SIDE = 0.0125f;

inline bool clearly_apart(float first, float second) {
    return (first > CLEAR_SIDE && second < -CLEAR_SIDE) || (first < -CLEAR_SIDE && second > CLEAR_SIDE);
}

inline verdict clear_verdict(bool ij_accurate, bool kl_accurate, vec3 vi, vec3 vj, vec3 vk, vec3 vl, float hi, float hj,
                             float hk, float hl) {
    if (!(ij_accurate && kl_accurate && clearly_apart(hk, hl) && clearly_apart(hi, hj))) return verdict::UNDECIDED;
    const vec3 w_ij = {fabsf(hj) * vi.x + fabsf(hi) * vj.x, fabsf(hj) * vi.y + fabsf(hi) * vj.y,
                       fabsf(hj) * vi.z + fabsf(hi) * vj.z};
    const vec3 w_kl = {fabsf(hl) * vk.x + fabsf(hk) * vl.x, fabsf(hl) * vk.y + fabsf(hk) * vl.y,
                       fabsf(hl) * vk.z + fabsf(hk) * vl.z};
    return dot(w_ij, w_kl) > 0.0f ? verdict::CROSSING : verdict::APART;
}

// §4 and §5, short arcs: an arc of SHORT_ARC or less that is reliable is short.
// When one of the two arcs is short, they are apart if an end of either arc
// lies FLAT_HEIGHT or more off the other's plane, that end's own arc being
// reliable (§4), or if the computed planes meet at a sine of MEET_SINE or more
// (§5).
constexpr float SHORT_ARC = 0.019f;
constexpr float FLAT_HEIGHT = 0.0035f;
constexpr float MEET_SINE = 0.002f;

inline bool is_short(float arc, bool reliable) { return arc <= SHORT_ARC && reliable; }

inline bool off_plane(float h) { return fabsf(h) >= FLAT_HEIGHT; }

// `short_pair`: one of the arcs is short (is_short).
inline verdict flat_verdict(bool short_pair, bool ij_reliable, bool kl_reliable, float hi, float hj, float hk,
                            float hl) {
    return short_pair && ((kl_reliable && (off_plane(hk) || off_plane(hl))) ||
                          (ij_reliable && (off_plane(hi) || off_plane(hj))))
               ? verdict::APART
               : verdict::UNDECIDED;
}

// The normals in the order the full test crosses them (arc 1's first).
inline verdict meet_sine_verdict(bool short_pair, vec3 n_ij, vec3 n_kl) {
    if (!short_pair) return verdict::UNDECIDED;
    const vec3 meet = cross(n_ij, n_kl);
    return dot(meet, meet) >= MEET_SINE * MEET_SINE ? verdict::APART : verdict::UNDECIDED;
}

// §6, an end at the meeting point: the ends of a reliable arc on opposite
// sides of the other's plane, the higher at least MEET_HEIGHT off it, and the
// point where the arc passes the plane within MEET_END of one end (a bound
// on it from the heights, each within HEIGHT_ERROR of the true one, and the
// arc's length, within ARC_SLACK). Decides "apart": that end lies within
// ARC_TOLERANCE of X or Y.
constexpr float MEET_HEIGHT = 0.002f;
constexpr float MEET_END = 0.0095f;
constexpr float HEIGHT_ERROR = 5e-5f;
constexpr float ARC_SLACK = 2e-4f;

inline verdict meet_end_verdict(float h_first, float h_second, float arc, bool reliable) {
    const bool apart = ((h_first > 0.0f) & (h_second < 0.0f)) | ((h_first < 0.0f) & (h_second > 0.0f));
    const float first = fabsf(h_first);
    const float second = fabsf(h_second);
    const float high = first > second ? first : second;
    const float low = first > second ? second : first;
    const bool at_end = reliable & apart & (high >= MEET_HEIGHT) &
                        ((low + HEIGHT_ERROR) * (arc + ARC_SLACK) <= MEET_END * (low + high - 2.0f * HEIGHT_ERROR));
    return at_end ? verdict::APART : verdict::UNDECIDED;
}

// §7, an end on the other's plane: of the ends of a reliable arc, the higher
// at least PLANE_HIGH off the other's plane and the lower at most
// 1 / PLANE_RATIO of that. Decides "apart": the lower end lies within
// ARC_TOLERANCE of X or Y.
constexpr float PLANE_HIGH = 0.05f;
constexpr float PLANE_RATIO = 256.0f;

inline verdict end_plane_verdict(float h_first, float h_second, bool reliable) {
    const float first = fabsf(h_first);
    const float second = fabsf(h_second);
    const float high = first > second ? first : second;
    const float low = first > second ? second : first;
    const bool on_plane = reliable & (high >= PLANE_HIGH) & (low * PLANE_RATIO <= high);
    return on_plane ? verdict::APART : verdict::UNDECIDED;
}

// §8, arcs far apart: every end of one arc more than (alpha + beta) / 2 +
// FAR_MARGIN from every end of the other. Decides "apart".
constexpr float FAR_MARGIN = 0.02f;

// The arc lengths, then the four end-to-end angles (i, k), (i, l), (j, k),
// (j, l).
inline verdict far_verdict(float alpha, float beta, float ik, float il, float jk, float jl) {
    const float reach = 0.5f * (alpha + beta) + FAR_MARGIN;
    return ik > reach && il > reach && jk > reach && jl > reach ? verdict::APART : verdict::UNDECIDED;
}

// §14, the ends against the meeting line: both arcs accurate and their
// computed planes meeting at a sine s = |n_ij × n_kl| of at least
// TILT_LEAST. An end whose height above the other's plane is at most
// END_ON_LINE · s lies within ARC_TOLERANCE of X or Y: decides "apart".
// When every end's height is at least END_OFF_LINE · s and the ends of each
// arc lie on opposite sides of the other's plane, every end lies beyond
// ARC_TOLERANCE and the answer is that of the clear crossing (§3): crossing
// exactly when w_ij · w_kl > 0. This is the clear crossing for arcs that
// cross at a slant near an end, where the fixed CLEAR_SIDE does not hold.
// (The crossing removal's sweep of a fan gap, fan_sweeps.cpp, takes its
// crossing half lane by lane.)
constexpr float TILT_LEAST = 0.03f;
constexpr float END_ON_LINE = 0.0094f;
constexpr float END_OFF_LINE = 0.0106f;

inline bool opposite_sides(float first, float second) {
    return (first > 0.0f && second < 0.0f) || (first < 0.0f && second > 0.0f);
}

inline verdict tilt_verdict(bool ij_accurate, bool kl_accurate, vec3 n_ij, vec3 n_kl, vec3 vi, vec3 vj, vec3 vk,
                            vec3 vl, float hi, float hj, float hk, float hl) {
    if (!(ij_accurate && kl_accurate)) return verdict::UNDECIDED;
    const vec3 meet = cross(n_ij, n_kl);
    const float sine_squared = dot(meet, meet);
    if (!(sine_squared >= TILT_LEAST * TILT_LEAST)) return verdict::UNDECIDED;
    const float sine = sqrtf(sine_squared);
    const float on_line = END_ON_LINE * sine;
    const float ai = fabsf(hi), aj = fabsf(hj), ak = fabsf(hk), al = fabsf(hl);
    if (ai <= on_line || aj <= on_line || ak <= on_line || al <= on_line) return verdict::APART;
    const float off_line = END_OFF_LINE * sine;
    if (!(ai >= off_line && aj >= off_line && ak >= off_line && al >= off_line && opposite_sides(hi, hj) &&
          opposite_sides(hk, hl))) {
        return verdict::UNDECIDED;
    }
    const vec3 w_ij = {aj * vi.x + ai * vj.x, aj * vi.y + ai * vj.y, aj * vi.z + ai * vj.z};
    const vec3 w_kl = {al * vk.x + ak * vl.x, al * vk.y + ak * vl.y, al * vk.z + ak * vl.z};
    return dot(w_ij, w_kl) > 0.0f ? verdict::CROSSING : verdict::APART;
}

// §9, short rows: an arc of CROSSES_NOTHING_ARC or less crosses nothing. Decides
// "apart" whatever the other arc.
constexpr float CROSSES_NOTHING_ARC = 0.0099f;

inline bool can_cross(float arc) { return arc > CROSSES_NOTHING_ARC; }

} // namespace greedy

#endif
