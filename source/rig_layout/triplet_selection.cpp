// Triplet selection: the greedy triangulation of a three-dimensional array.
//
// The result is, triplet for triplet and in the same order, that of the four
// phases taken literally (every candidate appended, the pair table built by
// insertion, every pair tested in the crossing removal, the candidates
// filtered); the work is cut where a step provably cannot change that result:
// - candidates are not allocated: phase 4 keeps exactly the candidates whose
//   three sides survived and that hold no other loudspeaker, in the order in
//   which phase 1 found them, so only those are built, in that order, once
//   the links are known;
// - values computed once per loudspeaker or per pair (lengths, unit normals,
//   arc lengths) are the same bits as when each call computes them;
// - the crossing removal tests only pairs that can still change, and answers
//   most tests with cheap ones that provably give the full test's answer (see
//   remove_crossings).
// All working tables are fixed-size locals; the only heap use is one node per
// kept triplet.
#include <stdint.h>

#include "sphere_geometry.h"

namespace {

// A triplet is a candidate when its spread, widened to double, exceeds this.
constexpr double SPREAD_THRESHOLD = 0.01;

// One bit per loudspeaker.
using speaker_set = uint64_t;
static_assert(SPEAKER_CAPACITY <= 64, "a speaker_set holds one bit per loudspeaker");

constexpr speaker_set bit(int s) { return speaker_set{1} << s; }

// The loudspeakers numbered above s.
constexpr speaker_set above(int s) { return ~((bit(s) << 1) - 1); }

// Index of the lowest loudspeaker of a non-empty set.
inline int lowest(speaker_set set) { return __builtin_ctzll(set); }

// One row of the pair table (loudspeaker indices fit 8 bits: the table stays
// small on the caller's stack).
struct pair_row {
    float distance;
    uint8_t first;
    uint8_t second;
};
static_assert(SPEAKER_CAPACITY <= 256, "pair_row holds loudspeaker indices in 8 bits");

// The shortcuts of the crossing removal (see remove_crossings): distances
// from a plane through the listener beyond which a loudspeaker counts as on
// one side, and the least lengths of v_k × v_l for which they are sound.
constexpr float SIDE_MARGIN = 0.01f;
constexpr float STEADY_CROSS = 0.01f;
constexpr float CLEAR_SIDE = 0.02f;
constexpr float STURDY_CROSS = 0.05f;

// The working state of one selection, local to the call.
struct selection {
    int n;
    speaker_set everyone; // loudspeakers 0 to n - 1
    vec3 dir[SPEAKER_CAPACITY];
    float len[SPEAKER_CAPACITY];
    // Pair (i, j) with i < j is entry pair_base[i] + j of the pair tables.
    int pair_base[SPEAKER_CAPACITY];
    // unit(v_i × v_j), one array per component for the crossing loop.
    float normal_x[PAIR_CAPACITY];
    float normal_y[PAIR_CAPACITY];
    float normal_z[PAIR_CAPACITY];
    float arc[PAIR_CAPACITY];   // arc_angle(v_i, v_j)
    // link[a] bit b: a and b are connected (the connection matrix, symmetric).
    speaker_set link[SPEAKER_CAPACITY];
    // kept[a] bit b: row a–b was still connected when reached (phase 3).
    speaker_set kept[SPEAKER_CAPACITY];
    // steady[a] bit b: |v_a × v_b| >= STEADY_CROSS; sturdy: >= STURDY_CROSS.
    speaker_set steady[SPEAKER_CAPACITY];
    speaker_set sturdy[SPEAKER_CAPACITY];
    pair_row rows[PAIR_CAPACITY];
    pair_row scratch[PAIR_CAPACITY];
    int row_count;

    int pair(int i, int j) const { return pair_base[i] + j; }

    vec3 normal(int p) const { return {normal_x[p], normal_y[p], normal_z[p]}; }

    // arc_angle of two different loudspeakers, in either order.
    float arc_of(int i, int j) const { return i < j ? arc[pair(i, j)] : arc[pair(j, i)]; }

    void connect(int a, int b) {
        link[a] |= bit(b);
        link[b] |= bit(a);
    }

    bool connected(int a, int b) const { return (link[a] & bit(b)) != 0; }

    // triplet_spread(i, j, k) > SPREAD_THRESHOLD, for i < j < k.
    bool candidate(int i, int j, int k) const {
        const float spread = spread_of(normal(pair(i, j)), dir[k], arc[pair(i, k)], arc[pair(i, j)],
                                       arc[pair(j, k)]);
        return static_cast<double>(spread) > SPREAD_THRESHOLD;
    }
};

// Fills the tables of the first w.n loudspeakers and of their pairs, and
// clears the connections; w.n is 0 to SPEAKER_CAPACITY.
void measure_pairs(selection &w, const t_speaker *speakers) {
    w.everyone = bit(w.n) - 1;
    for (int s = 0; s < w.n; ++s) {
        w.dir[s] = direction_of(speakers[s]);
        w.len[s] = length(w.dir[s]);
        w.link[s] = 0;
        w.steady[s] = 0;
        w.sturdy[s] = 0;
        w.kept[s] = 0;
        w.pair_base[s] = s * w.n - s * (s + 1) / 2 - s - 1;
    }
    for (int i = 0; i < w.n; ++i) {
        for (int j = i + 1; j < w.n; ++j) {
            const int p = w.pair(i, j);
            const vec3 c = cross(w.dir[i], w.dir[j]);
            const vec3 n = unit(c);
            w.normal_x[p] = n.x;
            w.normal_y[p] = n.y;
            w.normal_z[p] = n.z;
            w.arc[p] = arc_from_cosine(arc_cosine(w.dir[i], w.dir[j], w.len[i], w.len[j]));
            const float cross_length = length(c);
            if (cross_length >= STEADY_CROSS) {
                w.steady[i] |= bit(j);
                w.steady[j] |= bit(i);
            }
            if (cross_length >= STURDY_CROSS) {
                w.sturdy[i] |= bit(j);
                w.sturdy[j] |= bit(i);
            }
        }
    }
}

// Phase 1: connects the three sides of every candidate. A triplet's only
// effect here is on its three cells, so one whose cells are all set already
// is skipped without computing its spread; cells are only ever set here, so
// a third loudspeaker found skippable once stays skippable.
void connect_candidates(selection &w) {
    for (int i = 0; i < w.n; ++i) {
        for (int j = i + 1; j < w.n; ++j) {
            speaker_set thirds = above(j) & w.everyone;
            if (w.connected(i, j)) thirds &= ~(w.link[i] & w.link[j]);
            while (thirds) {
                const int k = lowest(thirds);
                thirds &= thirds - 1;
                if (w.connected(i, j) && w.connected(i, k) && w.connected(j, k)) continue;
                if (w.candidate(i, j, k)) {
                    w.connect(i, j);
                    w.connect(i, k);
                    w.connect(j, k);
                }
            }
        }
    }
}

// The bits of a distance: for floats of positive sign (and not NaN) their
// order as unsigned integers is the order of the values.
inline uint32_t distance_key(const pair_row &row) {
    uint32_t key;
    __builtin_memcpy(&key, &row.distance, sizeof key);
    return key;
}

// Phase 2: the connected pairs by ascending distance, among equal distances
// the pair visited later (greater i, then greater j) first. Insertion before
// the first row whose distance is not less than the new one gives exactly a
// stable ascending sort of the pairs taken in reverse visiting order, which
// a stable radix sort on the distance's bits does here. A pair is connected
// only by a candidate, whose side angles are not NaN (their sum exceeded
// 1e-5); every angle is +0 to pi (an absolute value), far below the table's
// fill value 100000, so the insertion's scan always ends within the filled
// rows and the bits order the distances as the comparisons do.
void sort_pairs(selection &w) {
    int count = 0;
    for (int i = w.n - 1; i >= 0; --i) {
        for (int j = w.n - 1; j > i; --j) {
            if (w.connected(i, j)) {
                w.rows[count++] = {w.arc[w.pair(i, j)], static_cast<uint8_t>(i), static_cast<uint8_t>(j)};
            }
        }
    }
    w.row_count = count;
    pair_row *from = w.rows;
    pair_row *to = w.scratch;
    for (int shift = 0; shift < 32; shift += 8) {
        int start[257] = {};
        for (int r = 0; r < count; ++r) ++start[((distance_key(from[r]) >> shift) & 255u) + 1];
        bool one_digit = false;
        for (int d = 1; d <= 256; ++d) one_digit = one_digit || start[d] == count;
        if (one_digit) continue; // every row has the same digit: the order stays
        for (int d = 1; d <= 256; ++d) start[d] += start[d - 1];
        for (int r = 0; r < count; ++r) to[start[(distance_key(from[r]) >> shift) & 255u]++] = from[r];
        pair_row *const swap = from;
        from = to;
        to = swap;
    }
    if (from != w.rows) {
        for (int r = 0; r < count; ++r) w.rows[r] = from[r];
    }
}

// Crossing removal shortcut (see remove_crossings): an end of one arc lies so
// near the other arc's plane that it is within 0.01 of X or Y: the answer is
// 0. Given the heights of the ends of arc k–l
// above the plane of n_ab (or of a–b above that of n_kl), with |v_k × v_l| >=
// 0.01 (steady): if the higher end lies at least 0.05 off the plane and the
// lower at most 1/256 of that, the planes meet at an angle phi with sin(phi)
// >= h_high - 4e-5, and the lower end lies an angle theta from X or Y along
// its own circle with sin(theta) sin(phi) = h_low (within 4e-5): theta <=
// 0.0047, computed within 1.6e-3, so that end angle is below 0.0065.
inline bool end_on_plane(float h_first, float h_second, bool steady) {
    const float first = fabsf(h_first);
    const float second = fabsf(h_second);
    const float high = first > second ? first : second;
    const float low = first > second ? second : first;
    return steady && high >= 0.05f && low * 256.0f <= high;
}

// Crossing removal shortcut: arcs too far apart to cross, the answer is 0. If arcs_cross accepts a point
// P, the computed sums give min(aP, bP) <= (alpha + 0.01) / 2 and min(kP, lP)
// <= (beta + 0.01) / 2; every computed angle is within 1.5e-3 of the true
// one, and the true angle between those two ends is at most the sum of their
// true angles to P. So one of the four end-to-end angles is at most
// (alpha + beta) / 2 + 0.0145; when all four exceed (alpha + beta) / 2 + 0.02
// instead, the arcs cannot cross (a margin of 0.0055).
inline bool far_apart(const selection &w, int a, int b, int k, int l) {
    const float reach = 0.5f * (w.arc_of(a, b) + w.arc_of(k, l)) + 0.02f;
    return w.arc_of(a, k) > reach && w.arc_of(a, l) > reach && w.arc_of(b, k) > reach && w.arc_of(b, l) > reach;
}

// Phase 3: each connection still present when its row is reached removes
// every connection whose arc crosses its own. Only connected pairs are
// tested: removing a connection that is gone already changes nothing. Nor
// are rows kept earlier: such a row would have removed this one had they
// crossed, and the test gives the same answer with its arcs swapped (the
// cross product of the normals, and so X and Y, only swap). Four shortcuts
// answer most tests without an angle; each gives the answer of arcs_cross
// itself. Below, h_s is n_ab · v_s and h'_s is n_kl · v_s.
//
// The numbers they rest on: a cosine of two float directions errs by under
// 1e-6, so an angle of 0.008 or more errs by under 1e-4 (near 0 by up to
// 1.5e-3); a unit normal of v_k × v_l with |v_k × v_l| >= 0.01 lies within
// 4e-5 of the true normal (within 8e-6 when the length is at least 0.05).
//
// Side test: if v_k and v_l both lie more than SIDE_MARGIN (0.01) on one
// side of the plane of n_ab, and |v_k × v_l| >= STEADY_CROSS (0.01), then
// arcs_cross(a, b, k, l) is 0.
// - v_k lies within 4e-5 of the plane of n_kl and 0.01 off that of n_ab, so
//   n_ab × n_kl is at least 0.0099 long, and the computed X and Y lie within
//   1e-4 of both planes and within 2e-4 of the great circle C through v_k
//   and v_l.
// - The angle sums accept a point P' of C only within the shorter arc k–l:
//   beta is at least 0.01, the ends must be over 0.0097 from P' and
//   |beta - kP' - lP'| at most 0.0107; beyond an end the sum exceeds beta by
//   twice the distance to that end (so by over 0.019), and on the far side
//   of C it needs beta of at least pi - 0.006, whence |v_k × v_l| =
//   sin(beta) < 0.01.
// - Every point of the shorter arc lies at least min(h_k, h_l) > 0.01 off the
//   plane of n_ab, 50 times the 2e-4 that P' may be from it.
// The test is symmetric in its arcs, so a and b more than 0.01 on one side
// of the plane of n_kl, with |v_a × v_b| >= 0.01, rule the crossing out too.
//
// Clear crossing or clear miss: if |v_a × v_b| and |v_k × v_l| are both at
// least STURDY_CROSS (0.05), h_k and h_l lie more than CLEAR_SIDE (0.02) off
// the plane of n_ab on opposite sides, and h'_a and h'_b likewise off that of
// n_kl, then the answer is 1 exactly when w_ab · w_kl > 0, where w_ab =
// |h'_b| v_a + |h'_a| v_b and w_kl = |h_l| v_k + |h_k| v_l.
// - w_ab points to P_ab, where the shorter arc a–b meets the plane of n_kl
//   (within 1.2e-5 of it: |w_ab| is at least 0.04 cos(alpha / 2), and
//   alpha <= pi - 0.05), and P_ab lies within 8e-6 of the plane of n_ab. The
//   planes meet at an angle of at least 0.02, so P_ab lies within 1e-3 of X
//   or of Y (computed within 2e-5); the same holds for P_kl.
// - Every end lies at least 0.0199 from the other arc's plane, which holds
//   X and Y to within 2e-5: all eight end angles exceed 0.01.
// - Same point (w_ab · w_kl > 0, its sign clear since P_ab and P_kl are
//   within 2.1e-3 of each other or of each other's opposite): it lies
//   inside both arcs, and both sums match alpha and beta within 2.5e-3: 1.
//   Opposite points: one arc holds X, the other Y, and for each point the
//   sums of the arc that does not hold it exceed its length by 2 pi - 2 beta
//   (or 2 pi - 2 alpha) >= 0.1, less 2.5e-3: 0.
//
// End on the other's plane (end_on_plane) and arcs far apart (far_apart):
// see there. All other pairs take the full test.
void remove_crossings(selection &w) {
    for (int t = 0; t < w.row_count; ++t) {
        const int a = w.rows[t].first;
        const int b = w.rows[t].second;
        if (!w.connected(a, b)) continue;
        const int p = w.pair(a, b);
        const vec3 n_ab = w.normal(p);
        float h[SPEAKER_CAPACITY];
        speaker_set over = 0;
        speaker_set under = 0;
        speaker_set clear_over = 0;
        speaker_set clear_under = 0;
        for (int s = 0; s < w.n; ++s) {
            h[s] = dot(n_ab, w.dir[s]);
            if (h[s] > SIDE_MARGIN) over |= bit(s);
            if (h[s] < -SIDE_MARGIN) under |= bit(s);
            if (h[s] > CLEAR_SIDE) clear_over |= bit(s);
            if (h[s] < -CLEAR_SIDE) clear_under |= bit(s);
        }
        const bool ab_steady = (w.steady[a] & bit(b)) != 0;
        const bool ab_sturdy = (w.sturdy[a] & bit(b)) != 0;
        const speaker_set ends = bit(a) | bit(b);
        w.kept[a] |= bit(b);
        w.kept[b] |= bit(a);
        for (int k = 0; k < w.n - 1; ++k) {
            if (ends & bit(k)) continue;
            speaker_set others = w.link[k] & ~w.kept[k] & above(k) & ~ends;
            // Pairs that clearly straddle the plane of n_ab, with k's side.
            speaker_set clear_others = 0;
            if (over & bit(k)) {
                others &= ~(over & w.steady[k]);
                if (clear_over & bit(k)) clear_others = clear_under;
            } else if (under & bit(k)) {
                others &= ~(under & w.steady[k]);
                if (clear_under & bit(k)) clear_others = clear_over;
            }
            if (ab_sturdy) {
                clear_others &= w.sturdy[k];
            } else {
                clear_others = 0;
            }
            // First the side test on a and b, without branches, keeping the
            // pairs it does not rule out.
            int survivors[SPEAKER_CAPACITY];
            int survivor_count = 0;
            // The row's entries start at pair_base[k] + l (l > k); pair_base[0]
            // is -1, so the index is formed whole, never a pointer before
            // the table.
            const int row = w.pair_base[k];
            while (others) {
                const int l = lowest(others);
                others &= others - 1;
                const int kl = row + l;
                const vec3 n_kl = {w.normal_x[kl], w.normal_y[kl], w.normal_z[kl]};
                const float ha = dot(n_kl, w.dir[a]);
                const float hb = dot(n_kl, w.dir[b]);
                const bool one_side = ((ha > SIDE_MARGIN) & (hb > SIDE_MARGIN)) | ((ha < -SIDE_MARGIN) & (hb < -SIDE_MARGIN));
                survivors[survivor_count] = l;
                survivor_count += !(one_side & ab_steady);
            }
            for (int v = 0; v < survivor_count; ++v) {
                const int l = survivors[v];
                const int q = w.pair(k, l);
                const vec3 n_kl = w.normal(q);
                const float ha = dot(n_kl, w.dir[a]);
                const float hb = dot(n_kl, w.dir[b]);
                bool crosses;
                if ((clear_others & bit(l)) &&
                    ((ha > CLEAR_SIDE && hb < -CLEAR_SIDE) || (ha < -CLEAR_SIDE && hb > CLEAR_SIDE))) {
                    const vec3 w_ab = {fabsf(hb) * w.dir[a].x + fabsf(ha) * w.dir[b].x,
                                       fabsf(hb) * w.dir[a].y + fabsf(ha) * w.dir[b].y,
                                       fabsf(hb) * w.dir[a].z + fabsf(ha) * w.dir[b].z};
                    const float hk = fabsf(h[k]);
                    const float hl = fabsf(h[l]);
                    const vec3 w_kl = {hl * w.dir[k].x + hk * w.dir[l].x, hl * w.dir[k].y + hk * w.dir[l].y,
                                       hl * w.dir[k].z + hk * w.dir[l].z};
                    crosses = dot(w_ab, w_kl) > 0.0f;
                } else if (end_on_plane(h[k], h[l], (w.steady[k] & bit(l)) != 0) || end_on_plane(ha, hb, ab_steady) ||
                           far_apart(w, a, b, k, l)) {
                    crosses = false;
                } else {
                    crosses = arcs_cross_from(w.dir[a], w.len[a], w.dir[b], w.len[b], n_ab, w.arc[p], w.dir[k],
                                              w.len[k], w.dir[l], w.len[l], n_kl, w.arc[q]) == 1;
                }
                if (crosses) {
                    w.link[k] &= ~bit(l);
                    w.link[l] &= ~bit(k);
                }
            }
        }
    }
}

// Phase 4: builds, in ascending lexicographic order, one node for each
// candidate whose three sides survived and that holds no other loudspeaker,
// behind the nodes already in the list (none, by select_triplets'
// precondition). Returns 1, or 0 after reporting an allocation failure.
int build_triplets(selection &w, t_rig_layout *x) {
    t_triplet **tail = &x->triplets;
    while (*tail) tail = &(*tail)->next;
    for (int i = 0; i < w.n; ++i) {
        speaker_set seconds = w.link[i] & above(i);
        while (seconds) {
            const int j = lowest(seconds);
            seconds &= seconds - 1;
            speaker_set thirds = w.link[i] & w.link[j] & above(j);
            while (thirds) {
                const int k = lowest(thirds);
                thirds &= thirds - 1;
                if (!w.candidate(i, j, k) || speaker_inside(i, j, k, x->speakers, w.n) == 1) continue;
                tail = link_triplet(tail, i, j, k, x);
                if (!tail) return 0;
            }
        }
    }
    return 1;
}

} // namespace

// Chooses the triplets of a three-dimensional layout and leaves them as the
// triplet list, each in ascending index order and the list in ascending
// lexicographic order; sets triplets_ready, also when none survives. With no
// loudspeaker it only posts a notice. After an allocation failure (reported)
// the list is empty and triplets_ready stays 0. Precondition: the list is
// empty (it has been released since the directions were parsed).
void select_triplets(t_rig_layout *x) {
    if (x->speaker_count == 0) {
        object_post(&x->header, "rig-layout: Number of loudspeakers is zero");
        return;
    }
    selection w;
    // The parse keeps at most SPEAKER_CAPACITY; the tables hold no more.
    w.n = x->speaker_count < SPEAKER_CAPACITY ? x->speaker_count : SPEAKER_CAPACITY;
    if (w.n < 0) w.n = 0;
    measure_pairs(w, x->speakers);
    connect_candidates(w);
    sort_pairs(w);
    remove_crossings(w);
    if (build_triplets(w, x) != 1) {
        release_triplets(x);
        x->triplets_ready = 0;
        return;
    }
    x->triplets_ready = 1;
}
