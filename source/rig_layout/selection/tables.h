// The selection's tables of the loudspeakers and their pairs, measured once
// (measures.cpp) and then only read by every phase: directions and lengths,
// unit normals of the pairs, arc lengths, and which pairs have reliable or
// accurate normals for the crossing shortcuts. Each value is the same bits as when
// each call of the geometry tests computes it itself.
#ifndef RIG_TOOLS_SELECTION_TABLES_H
#define RIG_TOOLS_SELECTION_TABLES_H

#include "crossing_shortcuts.h"
#include "lanes.h"
#include "speaker_set.h"

namespace greedy {

// A triplet is a candidate when its spread, widened to double, exceeds this.
constexpr double SPREAD_THRESHOLD = 0.01;

// The float forms of the candidate test's thresholds: a float s has
// (double)s > ANGLE_SUM_MIN exactly when s > SUM_FLOOR, and (double)s >
// SPREAD_THRESHOLD exactly when s > SPREAD_FLOOR (each is the greatest float
// not above its threshold). A NaN passes neither.
constexpr float SUM_FLOOR = 0x1.4f8b58p-17f;
constexpr float SPREAD_FLOOR = 0x1.47ae14p-7f;
static_assert(static_cast<double>(SUM_FLOOR) <= ANGLE_SUM_MIN, "SUM_FLOOR is above the least sum");
static_assert(static_cast<double>(0x1.4f8b5ap-17f) > ANGLE_SUM_MIN, "the float above SUM_FLOOR is not");
static_assert(static_cast<double>(SPREAD_FLOOR) <= SPREAD_THRESHOLD, "SPREAD_FLOOR is above the threshold");
static_assert(static_cast<double>(0x1.47ae16p-7f) > SPREAD_THRESHOLD, "the float above SPREAD_FLOOR is not");

// The directions padded to whole blocks of four.
constexpr int SPEAKER_BLOCKS = (SPEAKER_CAPACITY + 3) / 4;

struct speaker_tables {
    int n;
    speaker_set everyone; // loudspeakers 0 to n - 1
    // The directions, one array per component, and their lengths, padded
    // with zeros to whole blocks for the scans that read four at a time.
    alignas(16) float xs[SPEAKER_BLOCKS * 4];
    alignas(16) float ys[SPEAKER_BLOCKS * 4];
    alignas(16) float zs[SPEAKER_BLOCKS * 4];
    alignas(16) float lens[SPEAKER_BLOCKS * 4];
    // Pair (i, j) with i < j is entry pair_base[i] + j of the pair tables.
    int pair_base[SPEAKER_CAPACITY];
    // unit(v_i × v_j), one array per component.
    float normal_x[PAIR_CAPACITY];
    float normal_y[PAIR_CAPACITY];
    float normal_z[PAIR_CAPACITY];
    // arcs[s][u]: arc_angle(v_s, v_u) for s != u, either way round (the
    // pair's arc), 0 for s = u and beyond the last loudspeaker.
    alignas(16) float arcs[SPEAKER_CAPACITY][SPEAKER_BLOCKS * 4];
    // reliable_normal[a] bit b: |v_a × v_b| >= RELIABLE_NORMAL_CROSS, so
    // that the pair's computed normal lies within 4e-5 of the true one (§1);
    // accurate_normal: >= ACCURATE_NORMAL_CROSS, within 8e-6.
    speaker_set reliable_normal[SPEAKER_CAPACITY];
    speaker_set accurate_normal[SPEAKER_CAPACITY];

    vec3 dir(int s) const { return {xs[s], ys[s], zs[s]}; }
    // The directions of loudspeakers base to base + 3, one for each lane.
    lanes3 block(int base) const { return {load4(xs + base), load4(ys + base), load4(zs + base)}; }
    float len(int s) const { return lens[s]; }

    int pair(int i, int j) const { return pair_base[i] + j; }

    vec3 normal(int p) const { return {normal_x[p], normal_y[p], normal_z[p]}; }

    // arc_angle of two different loudspeakers, in either order.
    float arc_of(int i, int j) const { return arcs[i][j]; }

    bool has_reliable_normal(int a, int b) const { return (reliable_normal[a] & bit(b)) != 0; }
    bool has_accurate_normal(int a, int b) const { return (accurate_normal[a] & bit(b)) != 0; }

    // triplet_spread(i, j, k) > SPREAD_THRESHOLD, for i < j < k.
    bool candidate(int i, int j, int k) const {
        const float spread = spread_of(normal(pair(i, j)), dir(k), arc_of(i, k), arc_of(i, j), arc_of(j, k));
        return static_cast<double>(spread) > SPREAD_THRESHOLD;
    }
};

// Makes the bit matrix of the first n rows symmetric, each row holding bits
// of higher columns only (measures.cpp).
void add_transpose(speaker_set *rows, int n);

// Fills the tables of the first `count` loudspeakers (0 to
// SPEAKER_CAPACITY) and of their pairs.
void measure_pairs(speaker_tables &w, const t_speaker *speakers, int count);

// The loudspeakers k of `set` (each above j, i < j) for which (i, j, k) is a
// candidate. Four thirds k0 to k0 + 3, all above j and below n, are tested
// at a time, each lane as spread_of and its threshold take it (the sum in
// the same order, the thresholds as their floats); the answer for k outside
// `set` is dropped. Thirds are tested one by one when the pair has fewer
// than four or `set` holds at most two.
inline speaker_set candidates_among(const speaker_tables &w, int i, int j, speaker_set set) {
    speaker_set found = 0;
    const speaker_set second_on = set & (set - 1);
    if (j + 4 >= w.n || !(second_on & (second_on - 1))) {
        for (; set; set &= set - 1) {
            const int k = lowest(set);
            if (w.candidate(i, j, k)) found |= bit(k);
        }
        return found;
    }
    const int p = w.pair(i, j);
    const vec3 normal = w.normal(p);
    const float4 arc_ij = splat(w.arc_of(i, j));
    while (set) {
        int k0 = lowest(set);
        if (k0 > w.n - 4) k0 = w.n - 4;
        const float4 height = lane_fabs(lane_dot(w.block(k0), normal));
        const float4 sum = load4(w.arcs[i] + k0) + arc_ij + load4(w.arcs[j] + k0);
        const int4 taken = (sum > splat(SUM_FLOOR)) & (height / sum > splat(SPREAD_FLOOR));
        const speaker_set block = speaker_set{15} << k0;
        found |= (speaker_set{lane_bits(taken)} << k0) & set;
        set &= ~block;
    }
    return found;
}

} // namespace greedy

#endif
