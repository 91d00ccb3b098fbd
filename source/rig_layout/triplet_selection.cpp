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
// - the crossing removal tests only pairs still connected, and rejects most
//   of them with a cheap test that never rejects a crossing (see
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

// One row of the pair table.
struct pair_row {
    float distance;
    int first;
    int second;
};

// Distance from a plane through the listener beyond which a loudspeaker
// counts as clearly on one side, and the least length of v_k × v_l for which
// that side test is sound (see remove_crossings).
constexpr float SIDE_MARGIN = 0.01f;
constexpr float STEADY_CROSS = 0.01f;

// The working state of one selection, local to the call.
struct selection {
    int n;
    vec3 dir[SPEAKER_CAPACITY];
    float len[SPEAKER_CAPACITY];
    // Pair (i, j) with i < j is entry pair_base[i] + j of the pair tables.
    int pair_base[SPEAKER_CAPACITY];
    vec3 normal[PAIR_CAPACITY]; // unit(v_i × v_j)
    float arc[PAIR_CAPACITY];   // arc_angle(v_i, v_j)
    // link[a] bit b: a and b are connected (the connection matrix, symmetric).
    speaker_set link[SPEAKER_CAPACITY];
    // steady[a] bit b: |v_a × v_b| >= STEADY_CROSS.
    speaker_set steady[SPEAKER_CAPACITY];
    pair_row rows[PAIR_CAPACITY];
    pair_row scratch[PAIR_CAPACITY];
    int row_count;

    int pair(int i, int j) const { return pair_base[i] + j; }

    void connect(int a, int b) {
        link[a] |= bit(b);
        link[b] |= bit(a);
    }

    bool connected(int a, int b) const { return (link[a] & bit(b)) != 0; }

    // triplet_spread(i, j, k) > SPREAD_THRESHOLD, for i < j < k.
    bool candidate(int i, int j, int k) const {
        const float spread = spread_of(normal[pair(i, j)], dir[k], arc[pair(i, k)], arc[pair(i, j)],
                                       arc[pair(j, k)]);
        return static_cast<double>(spread) > SPREAD_THRESHOLD;
    }
};

void measure_pairs(selection &w, const t_speaker *speakers) {
    for (int s = 0; s < w.n; ++s) {
        w.dir[s] = direction_of(speakers[s]);
        w.len[s] = length(w.dir[s]);
        w.link[s] = 0;
        w.steady[s] = 0;
        w.pair_base[s] = s * w.n - s * (s + 1) / 2 - s - 1;
    }
    for (int i = 0; i < w.n; ++i) {
        for (int j = i + 1; j < w.n; ++j) {
            const int p = w.pair(i, j);
            const vec3 c = cross(w.dir[i], w.dir[j]);
            w.normal[p] = unit(c);
            w.arc[p] = arc_from_cosine(arc_cosine(w.dir[i], w.dir[j], w.len[i], w.len[j]));
            if (length(c) >= STEADY_CROSS) {
                w.steady[i] |= bit(j);
                w.steady[j] |= bit(i);
            }
        }
    }
}

// Phase 1: connects the three sides of every candidate. A triplet's only
// effect here is on its three cells, so one whose cells are all set already
// is skipped without computing its spread.
void connect_candidates(selection &w) {
    for (int i = 0; i < w.n; ++i) {
        for (int j = i + 1; j < w.n; ++j) {
            for (int k = j + 1; k < w.n; ++k) {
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

// Phase 2: the connected pairs by ascending distance, among equal distances
// the pair visited later (greater i, then greater j) first. Insertion before
// the first row whose distance is not less than the new one gives exactly a
// stable ascending sort of the pairs taken in reverse visiting order, which
// a merge sort does here. The order is total: a pair is connected only by a
// candidate, whose side angles are not NaN (their sum exceeded 1e-5), and
// every angle is at most pi, far below the table's fill value 100000, so the
// insertion's scan always ends within the filled rows.
void sort_pairs(selection &w) {
    int count = 0;
    for (int i = w.n - 1; i >= 0; --i) {
        for (int j = w.n - 1; j > i; --j) {
            if (w.connected(i, j)) w.rows[count++] = {w.arc[w.pair(i, j)], i, j};
        }
    }
    w.row_count = count;
    pair_row *from = w.rows;
    pair_row *to = w.scratch;
    for (int width = 1; width < count; width *= 2) {
        for (int start = 0; start < count; start += 2 * width) {
            const int middle = start + width < count ? start + width : count;
            const int end = start + 2 * width < count ? start + 2 * width : count;
            int left = start;
            int right = middle;
            for (int out = start; out < end; ++out) {
                // Ties go to the left run: the sort stays stable.
                if (right >= end || (left < middle && from[left].distance <= from[right].distance)) {
                    to[out] = from[left++];
                } else {
                    to[out] = from[right++];
                }
            }
        }
        pair_row *const swap = from;
        from = to;
        to = swap;
    }
    if (from != w.rows) {
        for (int r = 0; r < count; ++r) w.rows[r] = from[r];
    }
}

// Phase 3: each connection still present when its row is reached removes
// every connection whose arc crosses its own. Only connected pairs are
// tested: removing a connection that is gone already changes nothing.
//
// Side test. If v_k and v_l both lie more than SIDE_MARGIN (0.01) on one side
// of the plane of n_ab, and |v_k × v_l| >= STEADY_CROSS (0.01), then
// arcs_cross(a, b, k, l) is 0:
// - v_k lies within 5e-5 of the plane of n_kl (its cross product errs by
//   under 1e-6 and is at least 0.01 long) and 0.01 off the plane of n_ab, so
//   n_ab × n_kl is at least 0.0099 long, and the computed X and Y lie within
//   1e-4 of both planes and within 2e-4 of the great circle C through v_k and
//   v_l.
// - The angle sums accept a point P' of C only within the shorter arc k–l:
//   with acosf's results off by at most 5e-4 (at an angle near 0; far less
//   elsewhere), the ends must be over 0.0094 away and |beta - kP - lP| at
//   most 0.0117; beyond an end the sum exceeds beta by twice the distance to
//   that end (so by over 0.018), and on the far side of C it needs beta of
//   at least pi - 0.006, whence |v_k × v_l| = sin(beta) < 0.01.
// - Every point of the shorter arc lies at least min(h_k, h_l) > 0.01 off the
//   plane of n_ab, 50 times the 2e-4 that P' may be from it.
// With the arcs swapped the same holds (the test is symmetric in its arcs),
// so a and b clearly on one side of the plane of n_kl, with |v_a × v_b| >=
// 0.01, rule the crossing out too. Loudspeakers nearer the planes, or pairs
// nearly equal or opposite, go to the full test.
void remove_crossings(selection &w) {
    for (int t = 0; t < w.row_count; ++t) {
        const int a = w.rows[t].first;
        const int b = w.rows[t].second;
        if (!w.connected(a, b)) continue;
        const int p = w.pair(a, b);
        const vec3 n_ab = w.normal[p];
        speaker_set over = 0;
        speaker_set under = 0;
        for (int s = 0; s < w.n; ++s) {
            const float h = dot(n_ab, w.dir[s]);
            if (h > SIDE_MARGIN) {
                over |= bit(s);
            } else if (h < -SIDE_MARGIN) {
                under |= bit(s);
            }
        }
        const bool ab_steady = (w.steady[a] & bit(b)) != 0;
        const speaker_set ends = bit(a) | bit(b);
        for (int k = 0; k < w.n - 1; ++k) {
            if (ends & bit(k)) continue;
            speaker_set others = w.link[k] & above(k) & ~ends;
            if (over & bit(k)) {
                others &= ~(over & w.steady[k]);
            } else if (under & bit(k)) {
                others &= ~(under & w.steady[k]);
            }
            while (others) {
                const int l = lowest(others);
                others &= others - 1;
                const int q = w.pair(k, l);
                const vec3 n_kl = w.normal[q];
                if (ab_steady) {
                    const float ha = dot(n_kl, w.dir[a]);
                    const float hb = dot(n_kl, w.dir[b]);
                    if ((ha > SIDE_MARGIN && hb > SIDE_MARGIN) || (ha < -SIDE_MARGIN && hb < -SIDE_MARGIN)) {
                        continue;
                    }
                }
                if (arcs_cross_from(w.dir[a], w.len[a], w.dir[b], w.len[b], n_ab, w.arc[p], w.dir[k], w.len[k],
                                    w.dir[l], w.len[l], n_kl, w.arc[q]) == 1) {
                    w.link[k] &= ~bit(l);
                    w.link[l] &= ~bit(k);
                }
            }
        }
    }
}

// Phase 4: builds, in ascending lexicographic order, one node for each
// candidate whose three sides survived and that holds no other loudspeaker.
// Returns 1, or 0 after reporting an allocation failure.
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
                void *const block = sysmem_newptr(static_cast<long>(sizeof(t_triplet)));
                if (!block) {
                    object_error(&x->header, "rig-layout: Out of memory!");
                    return 0;
                }
                t_triplet *const node = static_cast<t_triplet *>(block);
                node->indices[0] = i;
                node->indices[1] = j;
                node->indices[2] = k;
                node->next = nullptr;
                *tail = node;
                tail = &node->next;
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
