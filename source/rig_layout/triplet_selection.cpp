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
// - the crossing removal tests each row against the rows kept before it:
//   first the one row that the kept triangles around its ends point to
//   (taken ahead, four rows at a time, for all open rows of a loudspeaker
//   once the triangles around it close), then, when that one does not
//   cross it, every kept row that can, each once, and answers most tests
//   with cheap ones that provably give the full test's answer (see
//   remove_crossings, doom_from, crossed_by_fan, crossed_by_kept and
//   arcs_cross_at);
// - the pair table is sorted by a stable sort instead of insertion; pairs,
//   candidate spreads and the gains of phase 4 are taken four at a time,
//   each lane as the scalar code takes it;
// - phase 1 tests only triplets that can still add a connection, and phase
//   4 does not take the gains of loudspeakers that a bound on their rounding
//   puts outside the triplet (see take_sides).
// Each cut states its margin where it is made.
// All working tables are fixed-size locals; the only heap use is one node per
// kept triplet.
#include <stdint.h>

#include "sphere_geometry.h"

namespace {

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

// One bit per loudspeaker.
using speaker_set = uint64_t;
static_assert(SPEAKER_CAPACITY <= 64, "a speaker_set holds one bit per loudspeaker");

constexpr speaker_set bit(int s) { return speaker_set{1} << s; }

// The loudspeakers numbered above s.
constexpr speaker_set above(int s) { return ~((bit(s) << 1) - 1); }

// The number of loudspeakers in a set. Written out: for the baseline x86-64
// target the builtin is a call into the compiler's runtime library, which the
// plug-in must not need.
inline int bit_count(speaker_set set) {
    set = set - ((set >> 1) & 0x5555555555555555u);
    set = (set & 0x3333333333333333u) + ((set >> 2) & 0x3333333333333333u);
    set = (set + (set >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int>((set * 0x0101010101010101u) >> 56);
}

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

// The shortcuts of the crossing removal (see arcs_cross_at and those below
// it): heights above a plane through the listener beyond which a loudspeaker
// counts as on one side or off the plane, an arc length below which an arc
// counts as short, and the least lengths of v_k × v_l for which they are
// sound. MEET_FIRST only chooses the rows for which the meeting-point
// shortcut is tried before the test.
constexpr float SIDE_MARGIN = 0.002f;
constexpr float STEADY_CROSS = 0.01f;
constexpr float CLEAR_SIDE = 0.0125f;
constexpr float STURDY_CROSS = 0.05f;
constexpr float MEET_HEIGHT = 0.002f;
constexpr float MEET_FIRST = 0.04f;
constexpr float MID_ARC = 0.019f;
constexpr float FLAT_HEIGHT = 0.0035f;
constexpr float MEET_SINE = 0.002f;

// An arc of this length or less crosses nothing (see remove_crossings).
constexpr float SHORT_ARC = 0.0099f;

// The margins of the neighbourhoods of a row where the ends of the kept rows
// that can cross it lie (see crossed_by_kept).
constexpr float REACH_MARGIN = 0.005f;
constexpr float ELLIPSE_MARGIN = 0.02f;

inline uint32_t bits_of(float value) {
    uint32_t key;
    __builtin_memcpy(&key, &value, sizeof key);
    return key;
}

// Four floats, for the gain scan of phase 4: each lane computes as the
// scalar code would, in single precision.
typedef float float4 __attribute__((vector_size(16)));
typedef int32_t int4 __attribute__((vector_size(16)));
constexpr int SPEAKER_BLOCKS = (SPEAKER_CAPACITY + 3) / 4;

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

// A gain g counts as below GAIN_TOLERANCE, (double)g < -0.001, exactly when
// g < GAIN_FLOOR: the float next to -0.001 towards 0 is at least -0.001, the
// one below it is less.
constexpr float GAIN_FLOOR = -0x1.0624dcp-10f;
static_assert(static_cast<double>(GAIN_FLOOR) >= GAIN_TOLERANCE, "GAIN_FLOOR is not below the tolerance");
static_assert(static_cast<double>(-0x1.0624dep-10f) < GAIN_TOLERANCE, "the float below GAIN_FLOOR is");

// Where short rows are about (see remove_crossings), only rows of at least
// this length use the fans: the shorter ones are mostly kept.
constexpr float DENSE_FAN_ARC = 0.1f;

// Where short kept rows have this many ends in a row's zone or more, the
// search with their sets pays (see reach_row): one close pair alone does
// not make a layout dense.
constexpr int SHORT_ENDS_ABOUT = 3;

// The most kept neighbours a loudspeaker's fan holds (see selection::fan).
constexpr int FAN_MOST = 24;

static_assert(FAN_MOST % 4 == 0, "fans are read in blocks of four angles");

// Buckets of the bucket sort, and the most rows it lets one bucket hold
// before it leaves the rows to the radix sort.
constexpr int SORT_BUCKETS = 256;
constexpr int BUCKET_MOST = 48;

// The pair table, rows by ascending distance (see sort_pairs), and the
// room its sort works in.
struct pair_table {
    pair_row rows[PAIR_CAPACITY];
    pair_row scratch[PAIR_CAPACITY];
};

// Phase 4's sides of the plane of each pair (see selection::sides_taken).
struct far_sides {
    speaker_set above[PAIR_CAPACITY];
    speaker_set below[PAIR_CAPACITY];
    float allow[PAIR_CAPACITY];
};

// The working state of one selection, local to the call.
struct selection {
    int n;
    speaker_set everyone; // loudspeakers 0 to n - 1
    vec3 dir[SPEAKER_CAPACITY];
    float len[SPEAKER_CAPACITY];
    // The directions again, one array per component, padded with zeros to
    // whole blocks for the gain scan.
    alignas(16) float xs[SPEAKER_BLOCKS * 4];
    alignas(16) float ys[SPEAKER_BLOCKS * 4];
    alignas(16) float zs[SPEAKER_BLOCKS * 4];
    int inside_hint[2]; // the loudspeakers last found inside a candidate, latest first
    // Pair (i, j) with i < j is entry pair_base[i] + j of the pair tables.
    int pair_base[SPEAKER_CAPACITY];
    // unit(v_i × v_j), one array per component for the crossing loop.
    float normal_x[PAIR_CAPACITY];
    float normal_y[PAIR_CAPACITY];
    float normal_z[PAIR_CAPACITY];
    // link[a] bit b: a and b are connected (the connection matrix, symmetric).
    speaker_set link[SPEAKER_CAPACITY];
    // kept[a] bit b: row a–b was still connected when reached (phase 3);
    // kept_long: those of them longer than SHORT_ARC, the only ones that
    // can cross anything.
    speaker_set kept[SPEAKER_CAPACITY];
    speaker_set kept_long[SPEAKER_CAPACITY];
    // kept_mid: those no longer than MID_ARC with |v_a × v_b| >= STEADY_CROSS.
    speaker_set kept_mid[SPEAKER_CAPACITY];
    // The ends of kept_long rows whose |v_a × v_b| is below STEADY_CROSS.
    speaker_set unsteady_ends;
    // The ends of kept_long rows shorter than MEET_FIRST.
    speaker_set short_ends;
    bool any_mid;  // some kept_mid bit is set
    // arcs[s][u]: arc_angle(v_s, v_u) for s != u, either way round (the
    // pair's arc), 0 for s = u and beyond the last loudspeaker.
    alignas(16) float arcs[SPEAKER_CAPACITY][SPEAKER_BLOCKS * 4];
    // steady[a] bit b: |v_a × v_b| >= STEADY_CROSS; sturdy: >= STURDY_CROSS.
    speaker_set steady[SPEAKER_CAPACITY];
    speaker_set sturdy[SPEAKER_CAPACITY];
    // The pair table of phases 2 and 3 and phase 4's sides (below) share
    // their room: phase 4 starts after the table's last use.
    union {
        pair_table table;
        far_sides far;
    };
    int row_count;
    // How phase 2 left the rows: sorted in table.rows, or (bucketed) in
    // table.scratch by buckets of ascending distances, bucket b ending at
    // bucket_end[b], each in the order of the table before the sort (see
    // sort_pairs).
    bool bucketed;
    int bucket_end[SORT_BUCKETS];
    // The kept neighbours of each loudspeaker s in the order of their
    // direction around s (see angle_around), up to FAN_MOST of them, with
    // those angles; and the two axes of the plane at right angles to v_s
    // that the angles are taken in.
    // Unused angles are infinite (so no angle counts them as below it).
    uint8_t fan[SPEAKER_CAPACITY][FAN_MOST];
    alignas(16) float fan_angle[SPEAKER_CAPACITY][FAN_MOST];
    // The directions as four floats each, the last 0.
    alignas(16) float dir4[SPEAKER_CAPACITY][4];
    int fan_size[SPEAKER_CAPACITY];
    // open[s] bit u: row s–u is connected and not yet reached by phase 3;
    // doomed[s] bit u: a kept row provably crosses s–u (see doom_from).
    // batched[s]: the fan size at the last doom_from of s (-1 before);
    // tried[s]: the number of rows kept when s's fan was last looked at.
    speaker_set open[SPEAKER_CAPACITY];
    speaker_set doomed[SPEAKER_CAPACITY];
    int batched[SPEAKER_CAPACITY];
    int tried[SPEAKER_CAPACITY];
    int kept_count;
    vec3 axis_x[SPEAKER_CAPACITY];
    vec3 axis_y[SPEAKER_CAPACITY];

    // The lengths len[] again, padded with zeros to whole blocks.
    alignas(16) float lens[SPEAKER_BLOCKS * 4];
    // Phase 4's sides of the planes of pairs p < q, taken when first needed
    // (sides_taken[p] bit q; see take_sides): the loudspeakers far above and
    // far below the plane of v_p × v_q, and the bound that says for which
    // triplets "far" is far enough. component_bound: the largest magnitude
    // of a direction's component (infinite when one is not finite).
    speaker_set sides_taken[SPEAKER_CAPACITY];
    float component_bound;
    float reach[SPEAKER_CAPACITY]; // the longest arc kept from v_s

    int pair(int i, int j) const { return pair_base[i] + j; }

    vec3 normal(int p) const { return {normal_x[p], normal_y[p], normal_z[p]}; }

    // arc_angle of two different loudspeakers, in either order.
    float arc_of(int i, int j) const { return arcs[i][j]; }

    void connect(int a, int b) {
        link[a] |= bit(b);
        link[b] |= bit(a);
    }

    bool connected(int a, int b) const { return (link[a] & bit(b)) != 0; }

    bool is_steady(int a, int b) const { return (steady[a] & bit(b)) != 0; }
    bool is_sturdy(int a, int b) const { return (sturdy[a] & bit(b)) != 0; }

    // triplet_spread(i, j, k) > SPREAD_THRESHOLD, for i < j < k.
    bool candidate(int i, int j, int k) const {
        const float spread = spread_of(normal(pair(i, j)), dir[k], arc_of(i, k), arc_of(i, j), arc_of(j, k));
        return static_cast<double>(spread) > SPREAD_THRESHOLD;
    }
};

// Makes the bit matrix of the first n rows symmetric: row r gains bit c
// wherever row c has bit r (each row holds bits of higher columns only, as
// measure_pairs fills them). The 64 × 64 transpose in six rounds of swapped
// blocks, halving their size.
void add_transpose(speaker_set *rows, int n) {
    speaker_set m[64];
    for (int r = 0; r < 64; ++r) m[r] = r < n ? rows[r] : 0;
    speaker_set mask = 0x00000000ffffffffu;
    for (int j = 32; j != 0; j >>= 1, mask ^= mask << j) {
        for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
            const speaker_set swap = ((m[k] >> j) ^ m[k | j]) & mask;
            m[k] ^= swap << j;
            m[k | j] ^= swap;
        }
    }
    for (int r = 0; r < n; ++r) rows[r] |= m[r];
}

// Fills the tables of the first w.n loudspeakers and of their pairs, and
// clears the connections; w.n is 0 to SPEAKER_CAPACITY. The pairs of a
// loudspeaker i are measured four partners at a time, each lane with the
// scalar steps in their order (cross, unit, arc_cosine); only acosf, the C
// library's, is called once per pair, after the row's other work.
void measure_pairs(selection &w, const t_speaker *speakers) {
    w.everyone = bit(w.n) - 1;
    for (int s = 0; s < SPEAKER_BLOCKS * 4; ++s) {
        w.xs[s] = s < w.n ? speakers[s].x : 0.0f;
        w.ys[s] = s < w.n ? speakers[s].y : 0.0f;
        w.zs[s] = s < w.n ? speakers[s].z : 0.0f;
        w.lens[s] = 0.0f;
    }
    w.inside_hint[0] = 0;
    w.inside_hint[1] = 0;
    w.any_mid = false;
    w.unsteady_ends = 0;
    w.short_ends = 0;
    for (int s = 0; s < w.n; ++s) {
        w.dir[s] = direction_of(speakers[s]);
        w.len[s] = length(w.dir[s]);
        w.lens[s] = w.len[s];
        w.dir4[s][0] = w.dir[s].x;
        w.dir4[s][1] = w.dir[s].y;
        w.dir4[s][2] = w.dir[s].z;
        w.dir4[s][3] = 0.0f;
        w.link[s] = 0;
        w.kept[s] = 0;
        w.kept_long[s] = 0;
        w.kept_mid[s] = 0;
        for (int u = 0; u < SPEAKER_BLOCKS * 4; ++u) w.arcs[s][u] = 0.0f;
        w.pair_base[s] = s * w.n - s * (s + 1) / 2 - s - 1;
    }
    // Row i's cosines, then its arcs, by partner.
    alignas(16) float cosines[SPEAKER_BLOCKS * 4];
    for (int i = 0; i < w.n; ++i) {
        const float4 ux = splat(w.dir[i].x);
        const float4 uy = splat(w.dir[i].y);
        const float4 uz = splat(w.dir[i].z);
        const float4 lu = splat(w.len[i]);
        const int row = w.pair_base[i];
        speaker_set steady_row = 0;
        speaker_set sturdy_row = 0;
        // Whole aligned blocks (the arrays are padded to them); lanes at or
        // below i or at n and above are computed but not kept.
        for (int jb = (i + 1) & ~3; jb < w.n; jb += 4) {
            const float4 x = load4(w.xs + jb);
            const float4 y = load4(w.ys + jb);
            const float4 z = load4(w.zs + jb);
            const float4 cx = uy * z - uz * y;
            const float4 cy = uz * x - ux * z;
            const float4 cz = ux * y - uy * x;
            const float4 cross_length = lane_sqrt(cx * cx + cy * cy + cz * cz);
            const float4 nx = cx / cross_length;
            const float4 ny = cy / cross_length;
            const float4 nz = cz / cross_length;
            store4(cosines + jb, (ux * x + uy * y + uz * z) / (load4(w.lens + jb) * lu));
            unsigned valid = 15u;
            if (jb <= i) valid &= ~((2u << (i - jb)) - 1u);
            if (w.n - jb < 4) valid &= (1u << (w.n - jb)) - 1u;
            if (valid == 15u) {
                // The entry's index first: row alone may be -1.
                store4(w.normal_x + (row + jb), nx);
                store4(w.normal_y + (row + jb), ny);
                store4(w.normal_z + (row + jb), nz);
            } else {
                for (unsigned m = valid; m; m &= m - 1) {
                    const int l = __builtin_ctz(m);
                    w.normal_x[row + jb + l] = nx[l];
                    w.normal_y[row + jb + l] = ny[l];
                    w.normal_z[row + jb + l] = nz[l];
                }
            }
            const unsigned steady = lane_bits(cross_length >= splat(STEADY_CROSS)) & valid;
            const unsigned sturdy = lane_bits(cross_length >= splat(STURDY_CROSS)) & valid;
            steady_row |= speaker_set{steady} << jb;
            sturdy_row |= speaker_set{sturdy} << jb;
        }
        w.steady[i] = steady_row;
        w.sturdy[i] = sturdy_row;
        // The calls alone in their loop: they overlap, which they do not
        // with the table updates between them.
        for (int j = i + 1; j < w.n; ++j) cosines[j] = arc_from_cosine(cosines[j]);
        for (int j = i + 1; j < w.n; ++j) {
            const float arc = cosines[j];
            w.arcs[i][j] = arc;
            w.arcs[j][i] = arc;
        }
    }
    add_transpose(w.steady, w.n);
    add_transpose(w.sturdy, w.n);
}

// The loudspeakers k of `set` (each above j, i < j) for which (i, j, k) is a
// candidate. Four thirds k0 to k0 + 3, all above j and below n, are tested
// at a time, each lane as spread_of and its threshold take it (the sum in
// the same order, the thresholds as their floats); the answer for k outside
// `set` is dropped. Thirds are tested one by one when the pair has fewer
// than four or `set` holds at most two.
speaker_set candidates_among(const selection &w, int i, int j, speaker_set set) {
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
    const float4 nx = splat(w.normal_x[p]);
    const float4 ny = splat(w.normal_y[p]);
    const float4 nz = splat(w.normal_z[p]);
    const float4 arc_ij = splat(w.arc_of(i, j));
    while (set) {
        int k0 = lowest(set);
        if (k0 > w.n - 4) k0 = w.n - 4;
        const float4 height = lane_fabs(nx * load4(w.xs + k0) + ny * load4(w.ys + k0) + nz * load4(w.zs + k0));
        const float4 sum = load4(w.arcs[i] + k0) + arc_ij + load4(w.arcs[j] + k0);
        const int4 taken = (sum > splat(SUM_FLOOR)) & (height / sum > splat(SPREAD_FLOOR));
        const speaker_set block = speaker_set{15} << k0;
        found |= (speaker_set{lane_bits(taken)} << k0) & set;
        set &= ~block;
    }
    return found;
}

// Phase 1: connects the three sides of every candidate. The connections
// are the union of the candidates' sides, whatever the order in which the
// candidates are found; a triplet whose three cells are all set already adds
// nothing and is not tested (cells are only ever set here, so one found
// skippable stays skippable).
void connect_candidates(selection &w) {
    for (int i = 0; i < w.n; ++i) {
        for (int j = i + 1; j < w.n; ++j) {
            speaker_set thirds = above(j) & w.everyone;
            if (w.connected(i, j)) thirds &= ~(w.link[i] & w.link[j]);
            if (!thirds) continue;
            const speaker_set found = candidates_among(w, i, j, thirds);
            if (!found) continue;
            w.connect(i, j);
            w.link[i] |= found;
            w.link[j] |= found;
            for (speaker_set ks = found; ks; ks &= ks - 1) w.link[lowest(ks)] |= bit(i) | bit(j);
        }
    }
}

// The bits of a distance: for floats of positive sign (and not NaN) their
// order as unsigned integers is the order of the values.
inline uint32_t distance_key(const pair_row &row) { return bits_of(row.distance); }

// The widest digit of the radix sort and the most passes: four of 10 bits
// cover any 32-bit offset.
constexpr int DIGIT_MOST_BITS = 10;
constexpr int DIGIT_PASSES = 4;

// A stable radix sort of `count` rows on their keys' offsets from `least`,
// the least key, into `rows`: the offsets order as the keys do. `widest` is
// the greatest offset: its bits are split into as few passes of as narrow
// digits as DIGIT_MOST_BITS allows (bits above are 0 for every row), and
// every digit is counted in one pass over the rows.
void radix_sort_rows(pair_row *rows, pair_row *scratch, int count, uint32_t least, uint32_t widest) {
    const int bits = widest ? 32 - __builtin_clz(widest) : 1;
    const int passes = (bits + DIGIT_MOST_BITS - 1) / DIGIT_MOST_BITS;
    const int digit_bits = (bits + passes - 1) / passes;
    const int values = 1 << digit_bits;
    const uint32_t mask = static_cast<uint32_t>(values - 1);
    int start[DIGIT_PASSES][(1 << DIGIT_MOST_BITS) + 1];
    for (int p = 0; p < passes; ++p) {
        for (int d = 0; d <= values; ++d) start[p][d] = 0;
    }
    for (int r = 0; r < count; ++r) {
        uint32_t offset = distance_key(rows[r]) - least;
        for (int p = 0; p < passes; ++p, offset >>= digit_bits) ++start[p][(offset & mask) + 1];
    }
    pair_row *from = rows;
    pair_row *to = scratch;
    for (int p = 0; p < passes; ++p) {
        for (int d = 1; d <= values; ++d) start[p][d] += start[p][d - 1];
        const int shift = digit_bits * p;
        int *const next = start[p];
        for (int r = 0; r < count; ++r) to[next[((distance_key(from[r]) - least) >> shift) & mask]++] = from[r];
        pair_row *const swap = from;
        from = to;
        to = swap;
    }
    if (from != rows) {
        for (int r = 0; r < count; ++r) rows[r] = from[r];
    }
}

// Phase 2: the connected pairs by ascending distance, among equal distances
// the pair visited later (greater i, then greater j) first. Insertion before
// the first row whose distance is not less than the new one gives exactly a
// stable ascending sort of the pairs taken in reverse visiting order, which
// a stable sort on the distance's bits does here: the rows go stably into
// buckets of ascending ranges of bits, then a stable insertion sort puts
// each bucket in order when phase 3 reaches it (sorted_bucket; the rows
// phase 3 has marked crossed by then are left out, their order being of no
// consequence); when a bucket would hold too many rows (distances
// crowded into a narrow range), the stable radix sort does it instead. A
// pair is connected only by a candidate, whose side angles are not NaN
// (their sum exceeded 1e-5); every angle is +0 to pi (an absolute value),
// far below the table's fill value 100000, so the insertion's scan always
// ends within the filled rows and the bits order the distances as the
// comparisons do.
void sort_pairs(selection &w) {
    int count = 0;
    uint32_t least = UINT32_MAX;
    uint32_t most = 0;
    for (int i = w.n - 1; i >= 0; --i) {
        for (int j = w.n - 1; j > i; --j) {
            if (w.connected(i, j)) {
                const float d = w.arc_of(i, j);
                w.table.rows[count++] = {d, static_cast<uint8_t>(i), static_cast<uint8_t>(j)};
                const uint32_t key = bits_of(d);
                least = key < least ? key : least;
                most = key > most ? key : most;
            }
        }
    }
    w.row_count = count;
    w.bucketed = false;
    if (count < 2) return;
    // Bucket floor(d * scale / 2^32) of the offset d = key - least: it grows
    // with d, and as d <= span - 1 and scale <= SORT_BUCKETS * 2^32 / span,
    // d * scale < SORT_BUCKETS * 2^32 <= 2^41 (no overflow) and the bucket is
    // below SORT_BUCKETS. One division in all.
    const uint64_t span = static_cast<uint64_t>(most - least) + 1;
    const uint64_t scale = (static_cast<uint64_t>(SORT_BUCKETS) << 32) / span;
    const auto bucket_of = [&](const pair_row &row) {
        return static_cast<int>((static_cast<uint64_t>(distance_key(row) - least) * scale) >> 32);
    };
    int start[SORT_BUCKETS + 1] = {};
    for (int r = 0; r < count; ++r) ++start[bucket_of(w.table.rows[r]) + 1];
    for (int b = 1; b <= SORT_BUCKETS; ++b) {
        if (start[b] > BUCKET_MOST) {
            radix_sort_rows(w.table.rows, w.table.scratch, count, least, most - least);
            return;
        }
        start[b] += start[b - 1];
    }
    for (int r = 0; r < count; ++r) w.table.scratch[start[bucket_of(w.table.rows[r])]++] = w.table.rows[r];
    // Each bucket is put in order when phase 3 reaches it (see
    // sorted_bucket).
    for (int b = 0; b < SORT_BUCKETS; ++b) w.bucket_end[b] = start[b];
    w.bucketed = true;
}

// Crossing removal shortcut (see arcs_cross_at): an end of one arc lies so
// near the other arc's plane that it is within 0.01 of X or Y: the answer is
// 0. Given the heights of the ends of arc k–l above the plane of n_ab (or
// of a–b above that of n_kl), with |v_k × v_l| >= 0.01 (steady): if the
// higher end lies at least 0.05 off the plane and the lower at most 1/256
// of that, the planes meet at an angle phi with sin(phi) >= h_high - 4e-5,
// and the lower end lies an angle theta from X or Y along its own circle
// with sin(theta) sin(phi) = h_low (within 4e-5): theta <= 0.0047, computed
// within 1.6e-3, so that end angle is below 0.0065.
inline bool end_on_plane(float h_first, float h_second, bool steady) {
    const float first = fabsf(h_first);
    const float second = fabsf(h_second);
    const float high = first > second ? first : second;
    const float low = first > second ? second : first;
    return steady & (high >= 0.05f) & (low * 256.0f <= high);
}

// Crossing removal shortcut: an end of one arc lies within 0.01 of the
// point where the two great circles meet, the answer is 0. Given the heights
// h_first, h_second of the ends of an arc of length `arc` above the other
// arc's plane, on opposite sides, with |v_first × v_second| >= 0.01
// (steady), the higher at least MEET_HEIGHT (0.002) off the plane:
// - Each end lies within 4e-5 of its own arc's plane; the ends moved onto it
//   have heights within D = 5e-5 of the computed ones and lie an arc of at
//   most arc + 2e-4 apart, and the planes meet at a sine of at least
//   0.002 - 2D, so the computed X and Y lie within 1.7e-4 of the meeting
//   line.
// - Along the chord between the moved ends the height is linear; it is 0 at
//   the fraction f = |h_near| / (|h_near| + |h_far|) from the nearer end, at
//   a point of the meeting line, and on an arc of length beta the point at
//   fraction f <= 1/2 of the chord lies at most f beta from its end. With
//   the heights' errors, f <= (low + D) / (low + high - 2 D).
// - So when that bound times (arc + 2e-4) is at most 0.0095, one end lies
//   within 0.0095 + 4e-5 + 1.7e-4 < 0.0098 of X or Y, and its computed angle
//   within 0.0099: arcs_cross answers 0 at its first comparison.
inline bool end_at_meeting(float h_first, float h_second, float arc, bool steady) {
    constexpr float D = 5e-5f;
    const bool apart = ((h_first > 0.0f) & (h_second < 0.0f)) | ((h_first < 0.0f) & (h_second > 0.0f));
    const float first = fabsf(h_first);
    const float second = fabsf(h_second);
    const float high = first > second ? first : second;
    const float low = first > second ? second : first;
    return steady & apart & (high >= MEET_HEIGHT) & ((low + D) * (arc + 2e-4f) <= 0.0095f * (low + high - 2.0f * D));
}

// Crossing removal shortcut, short arcs: an arc of MID_ARC (0.019) or
// less with |v × v| >= 0.01 crosses no arc when an end of either arc lies
// FLAT_HEIGHT (0.0035) or more off the other arc's plane, that end's own arc
// also having |v × v| >= 0.01 (the arcs of the two can be the same).
// - That end lies within 4e-5 of its own plane, so the planes meet at a sine
//   of at least 0.00345, and the computed X and Y lie within 1e-4 of the
//   meeting line, so within 1e-4 of both great circles.
// - A point P accepted by the short arc's sums, moved onto its circle as P',
//   lies neither beyond an end (by e, the end angle needs e > 0.0097, and the
//   sum then exceeds the arc by 2 e - 5e-4 > 0.0189) nor on the far side of
//   the circle (the arc would be within 0.01 of pi, |v × v| < 0.01), so
//   between its ends, over 0.0097 from each after the 1e-4 moves and the
//   ends' 4e-5: the arc would be over 0.0194 long, less 2e-4 for its own
//   error, against 0.019.
// The test is symmetric in its arcs, so this holds whichever arc is short.
//
// The same holds, whatever the heights, when the computed planes meet at a
// sine of at least MEET_SINE (0.002), that is when m = n_ij × n_kl, as the
// full test computes it, has m · m >= MEET_SINE^2 (so |m| >= 0.00199):
// - X = m / |m| is perpendicular to the short arc's computed normal n to
//   within 3.1e-7 / 0.00199 + 1e-7 < 1.6e-4 (the cross product's rounding,
//   then the division's), and n lies within 4e-5 of the true normal, so X
//   and Y = -X lie within 2e-4 of the short arc's great circle, whatever
//   the other arc (its normal is a unit vector, accurate or not).
// - A point P accepted by the sums has all four end angles above 0.01 as
//   computed, so above 0.0099 (an angle near 0.01 errs by under 1e-4); moved
//   onto the circle as P', over 0.0097 from each end of the short arc.
// - Beyond an end by e > 0.0097, or on the far side of the circle, the true
//   sum of P's angles to the ends exceeds the true arc by over 2 e - 4e-4 >
//   0.0189 (or by 2 pi - 2 arc), and the computed sum exceeds the computed
//   arc by over 0.0189 - 2e-3 (three angles' errors, one perhaps near pi):
//   rejected. Between the ends, the true arc exceeds 0.0194 and the computed
//   one 0.0193, against 0.019.

// Both heights more than SIDE_MARGIN on one side of a plane (the side test
// of arcs_cross_at).
inline bool one_side(float first, float second) {
    return ((first > SIDE_MARGIN) & (second > SIDE_MARGIN)) | ((first < -SIDE_MARGIN) & (second < -SIDE_MARGIN));
}

// Crossing removal shortcut: arcs too far apart to cross, the answer is 0.
// If arcs_cross accepts a point P, the computed sums give min(aP, bP) <=
// (alpha + 0.01) / 2 and min(kP, lP) <= (beta + 0.01) / 2; every computed
// angle is within 1.5e-3 of the true one, and the true angle between those
// two ends is at most the sum of their true angles to P. So one of the four
// end-to-end angles is at most (alpha + beta) / 2 + 0.0145; when all four
// exceed (alpha + beta) / 2 + 0.02 instead, the arcs cannot cross (a margin
// of 0.0055).
inline bool far_apart(const selection &w, int a, int b, int k, int l) {
    const float reach = 0.5f * (w.arc_of(a, b) + w.arc_of(k, l)) + 0.02f;
    return w.arc_of(a, k) > reach && w.arc_of(a, l) > reach && w.arc_of(b, k) > reach && w.arc_of(b, l) > reach;
}

// The full crossing test from the tables: arcs_cross(i, j, k, l) for two
// pairs i < j and k < l without a shared end. Six shortcuts answer most
// tests without an angle (side test, short arcs, clear crossing, end at the
// meeting point, end on the other's plane, arcs far apart); each gives the
// answer of arcs_cross itself. Below, h_s is n_ij · v_s and h'_s is
// n_kl · v_s.
//
// The numbers they rest on: a cosine of two float directions errs by under
// 1e-6, so an angle theta errs by under 1e-6 / sin(theta) (1.25e-4 at
// 0.008, 1e-4 from 0.01 on; near 0 by up to 1.5e-3); a unit normal of
// v_k × v_l with |v_k × v_l| >= 0.01 lies within 4e-5 of the true normal
// (within 8e-6 when the length is at least 0.05); a float cross product of
// two unit vectors errs by under 3.1e-7 in all, so the computed
// X = unit(n_ij × n_kl) lies within 3.2e-7 / |n_ij × n_kl| of the true
// meeting line of the two planes, and of each plane.
//
// Side test: if v_k and v_l both lie more than SIDE_MARGIN (0.002) on one
// side of the plane of n_ij, and |v_k × v_l| >= STEADY_CROSS (0.01), then
// arcs_cross(i, j, k, l) is 0.
// - v_k lies within 4e-5 of the plane of n_kl and 0.002 off that of n_ij, so
//   n_ij × n_kl (the sine of the planes' angle) is at least 0.00195 long,
//   and the computed X and Y lie within 1.7e-4 of both planes and within
//   2e-4 of the great circle C through v_k and v_l.
// - The angle sums accept a point P' of C only within the shorter arc k–l:
//   beta is at least 0.01, the ends must be over 0.0097 from P' and
//   |beta - kP' - lP'| at most 0.0107; beyond an end the sum exceeds beta by
//   twice the distance to that end (so by over 0.019), and on the far side
//   of C it needs beta of at least pi - 0.006, whence |v_k × v_l| =
//   sin(beta) < 0.01.
// - Every point of the shorter arc lies at least min(h_k, h_l) - 4e-5 >
//   0.00195 off the plane of n_ij (the height along an arc shorter than pi
//   is never below the lesser height of its ends), over 5 times the 3.7e-4
//   that P' may be from it.
// The test is symmetric in its arcs, so i and j more than 0.002 on one side
// of the plane of n_kl, with |v_i × v_j| >= 0.01, rule the crossing out too.
//
// Short arcs (the shortcut of that name) and end at the meeting point
// (end_at_meeting): see there.
//
// Clear crossing or clear miss: if |v_i × v_j| and |v_k × v_l| are both at
// least STURDY_CROSS (0.05), h_k and h_l lie more than CLEAR_SIDE (0.0125)
// off the plane of n_ij on opposite sides, and h'_i and h'_j likewise off
// that of n_kl, then the answer is 1 exactly when w_ij · w_kl > 0, where
// w_ij = |h'_j| v_i + |h'_i| v_j and w_kl = |h_l| v_k + |h_k| v_l. Below,
// "plane" is that of a computed normal, the one the full test meets.
// - w_ij points to P_ij, where the shorter arc i–j meets the plane of n_kl
//   (within 1.2e-5 of it: each height is rounded by under 3e-7, and
//   |w_ij| >= (|h'_i| + |h'_j|) cos(alpha / 2) with alpha <= pi - 0.05),
//   and P_ij, on the true great circle of i–j, lies within 8e-6 of the
//   plane of n_ij. v_i lies within 8e-6 of that plane and 0.0125 off the
//   other, so the planes meet at a sine of at least 0.01249; P_ij lies
//   within 1.63e-3 of their meeting line, at X or at Y (computed within
//   2.6e-5 of it); the same holds for P_kl.
// - Every end lies at least 0.01249 from the other arc's plane, which holds
//   X and Y to within 2.6e-5: the true end angles exceed 0.01246, and
//   computed (under 8.1e-5 off at that size) 0.0123: all eight exceed 0.01.
// - Same point (w_ij · w_kl > 0, its sign clear since P_ij and P_kl are
//   within 3.3e-3 of each other or of each other's opposite): it lies
//   inside both arcs, and each sum exceeds its arc by at most twice 1.63e-3,
//   plus three angles' errors (8.1e-5, 8.1e-5, 2e-5 for an arc of sine
//   0.05 or more): within 3.5e-3, so 1. Opposite points: one arc holds X,
//   the other Y, and for each point the sums of the arc that does not hold
//   it exceed its length by 2 pi - 2 beta (or 2 pi - 2 alpha) >= 0.1, less
//   3.5e-3: 0.
//
// End on the other's plane (end_on_plane) and arcs far apart (far_apart):
// see there. All other pairs take the full test.
//
// The caller passes hi = n_kl · v_i and hj = n_kl · v_j, computed as that
// dot product is computed here, and has left out the pairs whose i and j the
// side test puts on one side of the plane of n_kl (so that test is not
// repeated). `meet_ij_done`: end_at_meeting(hi, hj, alpha, ...) has been
// found false already.
// The clear crossing or clear miss (see above): whether it applies to the
// pairs i < j and k < l, given hi, hj (n_kl · v_i, v_j) and hk, hl
// (n_ij · v_k, v_l), and then the answer of arcs_cross(i, j, k, l).
inline bool is_clear(const selection &w, int i, int j, int k, int l, float hi, float hj, float hk, float hl) {
    const auto apart = [](float first, float second) {
        return (first > CLEAR_SIDE && second < -CLEAR_SIDE) || (first < -CLEAR_SIDE && second > CLEAR_SIDE);
    };
    return w.is_sturdy(i, j) && w.is_sturdy(k, l) && apart(hk, hl) && apart(hi, hj);
}

inline bool clear_answer(const selection &w, int i, int j, int k, int l, float hi, float hj, float hk, float hl) {
    const vec3 w_ij = {fabsf(hj) * w.dir[i].x + fabsf(hi) * w.dir[j].x, fabsf(hj) * w.dir[i].y + fabsf(hi) * w.dir[j].y,
                       fabsf(hj) * w.dir[i].z + fabsf(hi) * w.dir[j].z};
    const vec3 w_kl = {fabsf(hl) * w.dir[k].x + fabsf(hk) * w.dir[l].x, fabsf(hl) * w.dir[k].y + fabsf(hk) * w.dir[l].y,
                       fabsf(hl) * w.dir[k].z + fabsf(hk) * w.dir[l].z};
    return dot(w_ij, w_kl) > 0.0f;
}

bool arcs_cross_at(const selection &w, int i, int j, int k, int l, float hi, float hj, bool meet_ij_done) {
    const int p = w.pair(i, j);
    const vec3 n_ij = w.normal(p);
    const float hk = dot(n_ij, w.dir[k]);
    const float hl = dot(n_ij, w.dir[l]);
    const bool kl_steady = w.is_steady(k, l);
    if (kl_steady && one_side(hk, hl)) return false;
    const int q = w.pair(k, l);
    const vec3 n_kl = w.normal(q);
    const bool ij_steady = w.is_steady(i, j);
    const float alpha = w.arc_of(i, j);
    const float beta = w.arc_of(k, l);
    // A row a fan points to is usually crossed clearly, so that shortcut
    // comes first (each shortcut gives the full test's answer: their order
    // is free).
    if (is_clear(w, i, j, k, l, hi, hj, hk, hl)) return clear_answer(w, i, j, k, l, hi, hj, hk, hl);
    const bool short_arc = (alpha <= MID_ARC && ij_steady) || (beta <= MID_ARC && kl_steady);
    const auto off = [](float h) { return fabsf(h) >= FLAT_HEIGHT; };
    if (short_arc && ((kl_steady && (off(hk) || off(hl))) || (ij_steady && (off(hi) || off(hj))))) return false;
    if (short_arc) {
        const vec3 meet = cross(n_ij, n_kl);
        if (dot(meet, meet) >= MEET_SINE * MEET_SINE) return false;
    }
    if (end_at_meeting(hk, hl, beta, kl_steady) || (!meet_ij_done && end_at_meeting(hi, hj, alpha, ij_steady)) ||
        end_on_plane(hk, hl, kl_steady) || end_on_plane(hi, hj, ij_steady) || far_apart(w, i, j, k, l)) {
        return false;
    }
    return arcs_cross_from(w.dir[i], w.len[i], w.dir[j], w.len[j], n_ij, alpha, w.dir[k], w.len[k], w.dir[l],
                           w.len[l], n_kl, beta) == 1;
}

// Where the ends of every kept row that crosses a–b lie (see
// crossed_by_kept), four loudspeakers at a time: `reach`, the loudspeakers
// other than a and b within 2 alpha + REACH_MARGIN of both, and `ellipse`,
// those of them in the ellipse around a and b, the closer bound. A NaN arc
// is in neither.
struct crossing_zone {
    speaker_set reach;
    speaker_set ellipse;
};

inline crossing_zone zone_of(const selection &w, int a, int b) {
    const float alpha = w.arc_of(a, b);
    const float4 reach = splat(2.0f * alpha + REACH_MARGIN);
    const float4 ellipse = splat(3.0f * alpha + ELLIPSE_MARGIN);
    crossing_zone zone = {0, 0};
    for (int base = 0; base < w.n; base += 4) {
        const float4 from_a = load4(w.arcs[a] + base);
        const float4 from_b = load4(w.arcs[b] + base);
        const int4 near = (from_a <= reach) & (from_b <= reach);
        zone.reach |= speaker_set{lane_bits(near)} << base;
        zone.ellipse |= speaker_set{lane_bits(near & (from_a + from_b <= ellipse))} << base;
    }
    const speaker_set others = w.everyone & ~(bit(a) | bit(b));
    zone.reach &= others;
    zone.ellipse &= others;
    return zone;
}

// 1 when a row kept so far crosses row a–b (a < b), that is when phase 3, run
// as written, has removed a–b by the time its row is reached: the rows kept
// so far are exactly those that removed anything before it. Each kept row
// k–l is tested as phase 3 tests it, arcs_cross(k, l, a, b).
//
// Only kept rows that can cross are tried:
// - A kept row no longer than SHORT_ARC (0.0099) crosses nothing: a point P
//   accepted by the sums of an arc of length alpha has min(aP, bP) <=
//   (alpha + 0.01) / 2 < 0.01 when alpha <= 0.0099, and an end that near X
//   or Y gives 0 first.
// - Both ends of a crossing row lie within alpha + beta + 0.0046 of a and of
//   b: the accepted P has every end angle above 0.01, so the sums give kP,
//   lP < beta + 3e-7 and aP, bP < alpha + 3e-7 (computed); each computed
//   angle is within 1.5e-3 of the true one, and the true angles obey the
//   triangle inequality. Kept rows stand earlier in the table, so beta <=
//   alpha and 2 alpha + REACH_MARGIN (0.005) bounds that reach; the ends are
//   sought among the loudspeakers within it of both a and b.
// - Rows whose ends lie on one side of the plane of a–b, at the meeting
//   point, or short while an end lies off the other plane (the side test,
//   end_at_meeting, short arcs) are left out before the test.
// - Closer still, arc(a, k) + arc(b, k) <= alpha + 2 beta + 0.0190 for
//   either end k, by the same steps (aP + bP <= alpha + 0.01 + 1e-6, and six
//   angles' errors); with beta <= alpha, at most 3 alpha + ELLIPSE_MARGIN
//   (0.02). The rows found only in the last scan are sought there.
// The order of the tries does not change the answer: first the rows between
// kept neighbours of a, then of b (the arc leaves a and b through them when
// it is crossed at all, so a long arc that is crossed is usually found
// there), then the others, each row tried once.
// It serves rows where short rows (MID_ARC, MEET_FIRST) are about, for which
// the short-arc and meeting-point sets are worth their work; elsewhere
// crossed_by_fan and crossed_near give the same answer with less.
bool crossed_by_kept(const selection &w, int a, int b, const crossing_zone &zones) {
    const speaker_set zone = zones.reach;
    const speaker_set fan_a = w.kept_long[a] & zone;
    const speaker_set fan_b = w.kept_long[b] & zone;
    // Rows whose two ends lie more than SIDE_MARGIN on one side of the plane
    // of a–b, and whose |v_k × v_l| is at least STEADY_CROSS, cross nothing
    // here (the side test): they are left out by sets. Sides are taken as
    // the tries reach new loudspeakers.
    const vec3 n_ab = w.normal(w.pair(a, b));
    speaker_set over = 0;
    speaker_set under = 0;
    speaker_set flat = 0; // within FLAT_HEIGHT of the plane, or NaN
    // Short arcs (the shortcut): when a–b is short and steady, a steady
    // row crosses it only with both ends flat to its plane; a kept short row
    // crosses it only with both ends flat.
    const bool ab_mid = w.arc_of(a, b) <= MID_ARC && w.is_steady(a, b);
    const bool mids = ab_mid || w.any_mid;
    const bool meets = w.short_ends != 0;
    float height[SPEAKER_CAPACITY];
    const auto take_sides = [&](speaker_set set) {
        for (; set; set &= set - 1) {
            const int s = lowest(set);
            const float h = dot(n_ab, w.dir[s]);
            // Without branches: the signs of heights follow no pattern.
            over |= speaker_set{h > SIDE_MARGIN} << s;
            under |= speaker_set{h < -SIDE_MARGIN} << s;
            height[s] = h;
            if (mids) flat |= speaker_set{!(fabsf(h) >= FLAT_HEIGHT)} << s;
        }
    };
    // Tries the kept rows k–l with both ends in `set` (sides taken), k < l,
    // but not those with both ends in `done_1` or both in `done_2` (tried
    // already). A row with an end at the meeting point (end_at_meeting, from
    // its ends' heights above the plane of a–b) crosses nothing either; a
    // short one (below MEET_FIRST), where that is common, is left out before
    // the test.
    const auto crossed_within = [&](speaker_set set, speaker_set done_1, speaker_set done_2) {
        // When a–b is short, the filters below leave a lower end k that is
        // not flat only its unsteady rows: such k are not visited.
        speaker_set from = set;
        if (ab_mid) from &= flat | w.unsteady_ends;
        for (speaker_set ks = from; ks; ks &= ks - 1) {
            const int k = lowest(ks);
            // Each filter below applies when k is in its set, as masks
            // rather than branches (memberships follow no pattern).
            const auto when_k_in = [k](speaker_set of) { return of & (speaker_set{0} - ((of >> k) & 1u)); };
            speaker_set ls = w.kept_long[k] & set & above(k);
            ls &= ~when_k_in(done_1);
            ls &= ~when_k_in(done_2);
            ls &= ~(when_k_in(over) & w.steady[k]);
            ls &= ~(when_k_in(under) & w.steady[k]);
            if (mids) {
                // k flat: leave out kept short rows to an end off the plane
                // and, when a–b is short, steady rows to such an end; k
                // not flat: every kept short row, and every steady row.
                const speaker_set flat_with_k = when_k_in(flat);
                ls &= ~(w.kept_mid[k] & ~flat_with_k);
                if (ab_mid) ls &= flat_with_k | ~w.steady[k];
            }
            for (; ls; ls &= ls - 1) {
                const int l = lowest(ls);
                // A short steady arc (a–b or k–l) crosses nothing when the
                // planes meet at a sine of MEET_SINE or more (see
                // arcs_cross_at), tried here before the rest.
                if (mids && (ab_mid || (w.kept_mid[k] & bit(l)))) {
                    const vec3 meet = cross(w.normal(w.pair(k, l)), n_ab);
                    if (dot(meet, meet) >= MEET_SINE * MEET_SINE) continue;
                }
                bool meet_done = false;
                if (meets) {
                    const float beta = w.arc_of(k, l);
                    meet_done = beta < MEET_FIRST;
                    if (meet_done && end_at_meeting(height[k], height[l], beta, w.is_steady(k, l))) continue;
                }
                if (arcs_cross_at(w, k, l, a, b, height[k], height[l], meet_done)) return true;
            }
        }
        return false;
    };
    take_sides(fan_a);
    if (crossed_within(fan_a, 0, 0)) return true;
    take_sides(fan_b & ~fan_a);
    if (crossed_within(fan_b, fan_a, 0)) return true;
    const speaker_set rest = zones.ellipse;
    take_sides(rest & ~(fan_a | fan_b));
    return crossed_within(rest, fan_a, fan_b);
}

// The axes of each loudspeaker's fan, empty fans, and every connected row
// open and none doomed. Both axes are at right angles to v_s (up to
// rounding), so the angle around s of any other direction is that of its
// two coordinates on them.
void start_fans(selection &w) {
    w.kept_count = 0;
    for (int s = 0; s < w.n; ++s) {
        const vec3 v = w.dir[s];
        const vec3 helper = fabsf(v.x) < 0.6f ? vec3{1.0f, 0.0f, 0.0f} : vec3{0.0f, 1.0f, 0.0f};
        w.axis_x[s] = unit(cross(v, helper));
        w.axis_y[s] = cross(v, w.axis_x[s]);
        w.fan_size[s] = 0;
        for (int e = 0; e < FAN_MOST; ++e) w.fan_angle[s][e] = INFINITY;
        w.open[s] = w.link[s];
        w.doomed[s] = 0;
        w.batched[s] = -1;
        w.tried[s] = -1;
    }
}

// A number from 0 to 4 that grows with the angle of the direction of u
// around s, measured from axis_x: the quarter (0 to 3) plus the share of
// the coordinate that leads into it; NaN for u along v_s (and for a NaN
// direction). Only the order of these numbers is used, and only to choose
// which rows are tried first. The quarter is arithmetic on the two signs.
float angle_around(const selection &w, int s, int u) {
    const float x = dot(w.dir[u], w.axis_x[s]);
    const float y = dot(w.dir[u], w.axis_y[s]);
    const int west = !(x >= 0.0f);
    const int south = !(y >= 0.0f);
    const float ax = fabsf(x);
    const float ay = fabsf(y);
    const float lead = (west ^ south) ? ax : ay;
    return static_cast<float>(2 * south + (west ^ south)) + lead / (ax + ay);
}

// The number of entries of the fan of s whose angle is `angle` or less, four
// at a time (the unused ones are infinite).
inline int entries_up_to(const selection &w, int s, float angle) {
    const float4 limit = splat(angle);
    int count = 0;
    for (int e = 0; e < w.fan_size[s]; e += 4) {
        const unsigned lanes = lane_bits(load4(w.fan_angle[s] + e) <= limit);
        count += static_cast<int>((0x4332322132212110ull >> (4 * lanes)) & 15u);
    }
    return count;
}

// Adds u to the fan of s in its order; a full fan stays as it is.
void join_fan(selection &w, int s, int u) {
    const int size = w.fan_size[s];
    if (size == FAN_MOST) return;
    const float angle = angle_around(w, s, u);
    int at = size;
    while (at > 0 && !(w.fan_angle[s][at - 1] <= angle)) {
        w.fan[s][at] = w.fan[s][at - 1];
        w.fan_angle[s][at] = w.fan_angle[s][at - 1];
        --at;
    }
    w.fan[s][at] = static_cast<uint8_t>(u);
    w.fan_angle[s][at] = angle;
    w.fan_size[s] = size + 1;
}

// The fan gap of s towards the angle `angle`: the entry after the last
// entry up to that angle (the first after the last), the gap being the row
// between that entry and the one before it. Precondition: the fan holds two
// entries or more.
inline int gap_towards(const selection &w, int s, float angle) {
    const int next = entries_up_to(w, s, angle);
    return next == w.fan_size[s] ? 0 : next;
}

// The two neighbours of gap e of the fan of s: entries e - 1 (the last, for
// e = 0) and e.
inline int gap_first(const selection &w, int s, int e) { return w.fan[s][(e == 0 ? w.fan_size[s] : e) - 1]; }
inline int gap_second(const selection &w, int s, int e) { return w.fan[s][e]; }

// Whether the kept row between the two neighbours of `from` on either side
// of the direction of `to` (next to each other in the fan of `from`)
// crosses a–b, `from` and `to` being a and b in either order: an arc from
// `from` leaves the triangles around it there, so when a row crosses a–b
// at all, this one usually does. It is tested as crossed_by_kept tests a
// row (the side test of its ends against the plane of a–b, then
// arcs_cross_at); the fan only chooses it. It ends neither at a nor at b,
// which are not yet kept together.
bool crossed_by_fan(const selection &w, int a, int b, int from, int to) {
    const int size = w.fan_size[from];
    if (size < 2) return false;
    const int e = gap_towards(w, from, angle_around(w, from, to));
    const int u = gap_first(w, from, e);
    const int v = gap_second(w, from, e);
    if (!(w.kept_long[u] & bit(v))) return false;
    const int k = u < v ? u : v;
    const int l = u < v ? v : u;
    const vec3 n_ab = w.normal(w.pair(a, b));
    const float hk = dot(n_ab, w.dir[k]);
    const float hl = dot(n_ab, w.dir[l]);
    if (w.is_steady(k, l) && one_side(hk, hl)) return false;
    return arcs_cross_at(w, k, l, a, b, hk, hl, false);
}

// Whether every row between neighbours of s in its fan is kept (so the
// triangles around s close).
bool fan_closed(const selection &w, int s) {
    const int size = w.fan_size[s];
    if (size < 3) return false;
    for (int e = 0; e < size; ++e) {
        if (!(w.kept_long[gap_first(w, s, e)] & bit(gap_second(w, s, e)))) return false;
    }
    return true;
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

// crossed_by_fan from s for all its open rows s–b at once, four b at a
// time, its clear crossing only (the shortcut of arcs_cross_at): each row s–b
// that the kept row of the fan gap towards b crosses clearly is marked
// doomed, from both ends. Lanes compute as the scalar steps do: the heights
// above the plane of s–b use unit(v_s × v_b), the normal of the pair or (for
// b < s) its exact negative, which negates each height exactly and so
// changes neither the clear test nor its answer (both read the heights'
// magnitudes and opposite signs only).
void doom_from(selection &w, int s) {
    const int size = w.fan_size[s];
    const vec3 vs = w.dir[s];
    const vec3 ax = w.axis_x[s];
    const vec3 ay = w.axis_y[s];
    const float4 side = splat(CLEAR_SIDE);
    speaker_set pending = w.open[s] & ~w.doomed[s] & w.sturdy[s];
    // Each gap's row k–l (k < l; all are kept, the fan being closed): v_k,
    // v_l, and n_kl with the height n_kl · v_s as arcs_cross_at computes
    // it; and the gaps whose rows are sturdy.
    alignas(16) float gap_k[FAN_MOST][4];
    alignas(16) float gap_l[FAN_MOST][4];
    alignas(16) float gap_plane[FAN_MOST][4];
    unsigned sturdy_gaps = 0;
    for (int e = 0; e < size; ++e) {
        const int u = gap_first(w, s, e);
        const int v = gap_second(w, s, e);
        const int k = u < v ? u : v;
        const int l = u < v ? v : u;
        const vec3 n = w.normal(w.pair(k, l));
        for (int c = 0; c < 4; ++c) {
            gap_k[e][c] = w.dir4[k][c];
            gap_l[e][c] = w.dir4[l][c];
        }
        gap_plane[e][0] = n.x;
        gap_plane[e][1] = n.y;
        gap_plane[e][2] = n.z;
        gap_plane[e][3] = dot(n, vs);
        sturdy_gaps |= static_cast<unsigned>(w.is_sturdy(k, l)) << e;
    }
    speaker_set doomed = 0;
    while (pending) {
        // Up to four rows s–b, the last repeated to fill the block.
        int lane_b[4];
        int taken = 0;
        for (; taken < 4 && pending; ++taken, pending &= pending - 1) lane_b[taken] = lowest(pending);
        for (int lane = taken; lane < 4; ++lane) lane_b[lane] = lane_b[taken - 1];
        float4 x = load4(w.dir4[lane_b[0]]);
        float4 y = load4(w.dir4[lane_b[1]]);
        float4 z = load4(w.dir4[lane_b[2]]);
        float4 unused = load4(w.dir4[lane_b[3]]);
        transpose(x, y, z, unused);
        // angle_around(s, b) of each lane, and the number of fan entries up
        // to it.
        const float4 px = x * ax.x + y * ax.y + z * ax.z;
        const float4 py = x * ay.x + y * ay.y + z * ay.z;
        const int4 west = ~(px >= splat(0.0f));
        const int4 south = ~(py >= splat(0.0f));
        const float4 apx = lane_fabs(px);
        const float4 apy = lane_fabs(py);
        const int4 cross_quarter = west ^ south;
        const float4 lead = select(cross_quarter, apx, apy);
        const int4 quarter = (south & 2) + (cross_quarter & 1);
        const float4 angle = __builtin_convertvector(quarter, float4) + lead / (apx + apy);
        int4 count = {0, 0, 0, 0};
        for (int e = 0; e < size; ++e) count -= splat(w.fan_angle[s][e]) <= angle;
        // The gap of each lane (as gap_towards finds it) and its row's data.
        const int4 slot = count & (count < size);
        int e[4];
        __builtin_memcpy(e, &slot, sizeof e);
        const unsigned usable = ((sturdy_gaps >> e[0]) & 1u) | (((sturdy_gaps >> e[1]) & 1u) << 1) |
                                (((sturdy_gaps >> e[2]) & 1u) << 2) | (((sturdy_gaps >> e[3]) & 1u) << 3);
        float4 kx = load4(gap_k[e[0]]), ky = load4(gap_k[e[1]]), kz = load4(gap_k[e[2]]), kw = load4(gap_k[e[3]]);
        transpose(kx, ky, kz, kw);
        float4 lx = load4(gap_l[e[0]]), ly = load4(gap_l[e[1]]), lz = load4(gap_l[e[2]]), lw = load4(gap_l[e[3]]);
        transpose(lx, ly, lz, lw);
        float4 nx = load4(gap_plane[e[0]]), ny = load4(gap_plane[e[1]]), nz = load4(gap_plane[e[2]]),
               hs = load4(gap_plane[e[3]]);
        transpose(nx, ny, nz, hs);
        // unit(v_s × v_b), as measure_pairs computes it.
        const float4 cx = vs.y * z - vs.z * y;
        const float4 cy = vs.z * x - vs.x * z;
        const float4 cz = vs.x * y - vs.y * x;
        const float4 cross_length = lane_sqrt(cx * cx + cy * cy + cz * cz);
        const float4 mx = cx / cross_length;
        const float4 my = cy / cross_length;
        const float4 mz = cz / cross_length;
        const float4 hk = mx * kx + my * ky + mz * kz;
        const float4 hl = mx * lx + my * ly + mz * lz;
        const float4 hb = nx * x + ny * y + nz * z;
        const auto apart = [side](float4 first, float4 second) {
            return ((first > side) & (second < -side)) | ((first < -side) & (second > side));
        };
        const int4 clear = apart(hk, hl) & apart(hs, hb);
        // w_kl · w_sb of clear_answer.
        const float4 ak = lane_fabs(hk);
        const float4 al = lane_fabs(hl);
        const float4 as = lane_fabs(hs);
        const float4 ab = lane_fabs(hb);
        const float4 wx = al * kx + ak * lx;
        const float4 wy = al * ky + ak * ly;
        const float4 wz = al * kz + ak * lz;
        const float4 vx = ab * vs.x + as * x;
        const float4 vy = ab * vs.y + as * y;
        const float4 vz = ab * vs.z + as * z;
        const int4 crossing = clear & (wx * vx + wy * vy + wz * vz > splat(0.0f));
        const unsigned crossed = lane_bits(crossing) & usable & ((1u << taken) - 1u);
        for (unsigned m = crossed; m; m &= m - 1) {
            const int b = lane_b[__builtin_ctz(m)];
            doomed |= bit(b);
            w.doomed[b] |= bit(s);
        }
    }
    w.doomed[s] |= doomed;
    w.batched[s] = size;
}

// Runs doom_from for s when its fan has changed since and closes.
inline void doom_when_closed(selection &w, int s) {
    if (w.fan_size[s] == w.batched[s] || w.tried[s] == w.kept_count) return;
    w.tried[s] = w.kept_count;
    if (fan_closed(w, s)) doom_from(w, s);
}

// crossed_by_kept in one sweep, for a row that its fans did not find
// crossed (most such rows are kept): every kept_long row with both ends in
// the ellipse around a and b that crossed_by_kept works out, where both
// ends of any row crossing a–b lie, and not ruled out by the side test of
// its ends against the plane of a–b is tested, each once. The order of the
// tries differs, the answer does not.
bool crossed_near(const selection &w, int a, int b, const crossing_zone &zones) {
    const speaker_set zone = zones.ellipse;
    const vec3 n_ab = w.normal(w.pair(a, b));
    speaker_set over = 0;
    speaker_set under = 0;
    float height[SPEAKER_CAPACITY];
    for (speaker_set ss = zone; ss; ss &= ss - 1) {
        const int s = lowest(ss);
        const float h = dot(n_ab, w.dir[s]);
        over |= speaker_set{h > SIDE_MARGIN} << s;
        under |= speaker_set{h < -SIDE_MARGIN} << s;
        height[s] = h;
    }
    for (speaker_set ks = zone; ks; ks &= ks - 1) {
        const int k = lowest(ks);
        speaker_set ls = w.kept_long[k] & zone & above(k);
        if (over & bit(k)) ls &= ~(over & w.steady[k]);
        if (under & bit(k)) ls &= ~(under & w.steady[k]);
        for (; ls; ls &= ls - 1) {
            const int l = lowest(ls);
            if (arcs_cross_at(w, k, l, a, b, height[k], height[l], false)) return true;
        }
    }
    return false;
}

// Marks row a–b reached.
inline void close_row(selection &w, int a, int b) {
    w.open[a] &= ~bit(b);
    w.open[b] &= ~bit(a);
}

// Whether a long row is marked crossed already (then it is reached).
inline bool crossed_ahead(selection &w, const pair_row &row) {
    if (!(row.distance > SHORT_ARC) || !(w.doomed[row.first] & bit(row.second))) return false;
    close_row(w, row.first, row.second);
    return true;
}

// Phase 3 for the row reached next (see remove_crossings).
inline void reach_row(selection &w, pair_row row) {
    const int a = row.first;
    const int b = row.second;
    const float alpha = row.distance; // arc_of(a, b)
    const bool is_long = alpha > SHORT_ARC;
    // Most long rows are found crossed ahead.
    if (crossed_ahead(w, row)) return;
    const bool is_mid = is_long && alpha <= MID_ARC && w.is_steady(a, b);
    // Once short rows are kept anywhere, only rows of DENSE_FAN_ARC or
    // more use the fans: the shorter ones are mostly kept. Once a row is
    // dense, every later one is (any_mid and short_ends are never cleared).
    const bool dense = w.any_mid || w.short_ends || is_mid;
    const bool fans = !dense || alpha >= DENSE_FAN_ARC;
    // A short row crosses nothing. A long one is found crossed when
    // doomed (from the sweeps of its ends' fans, taken while it is still
    // open), by the row its fans point to, or by any kept row.
    // The last search takes crossed_by_kept and its sets for short rows
    // where short kept rows have SHORT_ENDS_ABOUT ends or more in the row's
    // zone (or the row is short itself), crossed_near elsewhere: the answer
    // is the same.
    const auto doomed = [&w, a, b] { return (w.doomed[a] & bit(b)) != 0; };
    const auto crossed_by_any = [&w, a, b, is_mid] {
        const crossing_zone zone = zone_of(w, a, b);
        const bool short_rows_about = is_mid || bit_count(zone.ellipse & w.short_ends) >= SHORT_ENDS_ABOUT;
        return short_rows_about ? crossed_by_kept(w, a, b, zone) : crossed_near(w, a, b, zone);
    };
    const bool crossed =
        is_long && ((fans && ((doom_when_closed(w, a), doomed()) || (doom_when_closed(w, b), doomed()) ||
                              crossed_by_fan(w, a, b, a, b) || crossed_by_fan(w, a, b, b, a))) ||
                    crossed_by_any());
    close_row(w, a, b);
    if (crossed) return;
    if (is_long && fans) {
        join_fan(w, a, b);
        join_fan(w, b, a);
    }
    w.kept[a] |= bit(b);
    w.kept[b] |= bit(a);
    ++w.kept_count;
    if (is_long) {
        w.kept_long[a] |= bit(b);
        w.kept_long[b] |= bit(a);
        if (alpha < MEET_FIRST) w.short_ends |= bit(a) | bit(b);
        if (!w.is_steady(a, b)) w.unsteady_ends |= bit(a) | bit(b);
    }
    if (is_mid) {
        w.kept_mid[a] |= bit(b);
        w.kept_mid[b] |= bit(a);
        w.any_mid = true;
    }
}

// The rows of bucket b (see sort_pairs) in table order, less those found
// crossed ahead (which are reached so), into `rows`; returns their number.
// A stable insertion sort: rows of earlier buckets hold smaller keys, so
// sorting each bucket alone and leaving out rows keeps the order of the
// rest; a row passes only greater keys.
int sorted_bucket(selection &w, int b, pair_row *rows) {
    int count = 0;
    for (int r = b == 0 ? 0 : w.bucket_end[b - 1]; r < w.bucket_end[b]; ++r) {
        const pair_row row = w.table.scratch[r];
        if (crossed_ahead(w, row)) continue;
        const uint32_t key = distance_key(row);
        int at = count++;
        while (at > 0 && distance_key(rows[at - 1]) > key) {
            rows[at] = rows[at - 1];
            --at;
        }
        rows[at] = row;
    }
    return count;
}

// Phase 3: each connection still present when its row is reached removes
// every connection whose arc crosses its own. Run the other way round, with
// the same answer: a row is still present when reached exactly when no row
// kept before it crosses it (a removed row removes nothing, and a kept row
// is never removed later: a later row crossing it is removed by it first).
// So each row, in table order, is kept unless a kept row crosses it: the
// one its fans point to, which is found for nearly every long row that is
// crossed (mostly ahead, for all open rows of a loudspeaker at once when
// the triangles around it close: doom_from; else crossed_by_fan), else any
// (crossed_near, or crossed_by_kept where short rows are about; every row
// once). A row found crossed ahead stays crossed: the row that crosses it
// is kept and stands before it. The kept rows are the connections that
// survive.
// The table is taken in its order, each bucket put in order when reached,
// without the rows marked crossed by then (see sort_pairs).
void remove_crossings(selection &w) {
    if (!w.bucketed) {
        for (int t = 0; t < w.row_count; ++t) reach_row(w, w.table.rows[t]);
        return;
    }
    pair_row rows[BUCKET_MOST];
    for (int b = 0; b < SORT_BUCKETS; ++b) {
        const int count = sorted_bucket(w, b, rows);
        for (int t = 0; t < count; ++t) reach_row(w, rows[t]);
    }
}

// Rejection by sides (phase 4). The gain of loudspeaker s for the corner
// opposite side p–q of a triplet is g = dot(v_s, c r), taken component by
// component, with c = v_p × v_q (or its exact negative, for the side k–i)
// and r = 1 / d as holds_speaker computes them. With Q = dot(v_s, c) in
// floats, u = 2^-24, V the largest magnitude of a component and A =
// |c.x| + |c.y| + |c.z|: g is within (gamma_4 + gamma_3) |r| V A < 2^-21 |r|
// V A of r Q (each product and sum rounds once), and underflow adds less
// than 2^-40 while |r| <= 2^60. So g < GAIN_FLOOR when
//   sign(r) Q < -tau  and  tau >= (|GAIN_FLOOR| + 2^-40) / |r| + 2^-21 V A.
// take_sides stores, for a pair, the loudspeakers with Q > tau and Q < -tau
// for tau = 0.0011 |c| reach_p + 2^-19 V A (a triplet's |d| is about |c|
// times its third corner's distance from the plane, at most the longest arc
// kept from p, reach_p, as the corners are kept neighbours: the choice makes
// the bound hold for most triplets; where it does not, the side proves
// nothing), and allow = tau - 2^-20 V
// A rounded down. Then |d| SIDE_ALLOW <= allow (in double, whose rounding
// the margins cover) proves the second condition for a triplet with 2^-59
// <= |d| <= 2^100: r = 1 / d rounded has |r| <= 2^60 and 1 / |r| <= |d| /
// (1 - u); the sign of r is that of d.
constexpr double SIDE_ALLOW = 0.0010001;
static_assert(-static_cast<double>(GAIN_FLOOR) + 0x1p-40 < SIDE_ALLOW * (1.0 - 0x1p-22), "SIDE_ALLOW leaves no margin");

// Fills far.above, far.below and far.allow of pair p < q (see above).
void take_sides(selection &w, int p, int q) {
    const vec3 c = cross(w.dir[p], w.dir[q]);
    const double spread = static_cast<double>(w.component_bound) *
                          (static_cast<double>(fabsf(c.x)) + static_cast<double>(fabsf(c.y)) + static_cast<double>(fabsf(c.z)));
    const double c_length = sqrt(static_cast<double>(c.x) * c.x + static_cast<double>(c.y) * c.y +
                                 static_cast<double>(c.z) * c.z);
    const double tau = 0.0011 * c_length * static_cast<double>(w.reach[p]) + 0x1p-19 * spread;
    float tau_up = static_cast<float>(tau);
    if (static_cast<double>(tau_up) < tau) tau_up = nextafterf(tau_up, INFINITY);
    const double allow = static_cast<double>(tau_up) - 0x1p-20 * spread;
    float allow_down = static_cast<float>(allow);
    if (static_cast<double>(allow_down) > allow) allow_down = nextafterf(allow_down, -INFINITY);
    speaker_set over = 0;
    speaker_set under = 0;
    for (int base = 0; base < w.n; base += 4) {
        const float4 height = load4(w.xs + base) * c.x + load4(w.ys + base) * c.y + load4(w.zs + base) * c.z;
        // Both comparisons' lane bits at once: over in bits 0-3, under in
        // bits 4-7.
        const int4 both = ((height > splat(tau_up)) & int4{1, 2, 4, 8}) |
                          ((height < splat(-tau_up)) & int4{16, 32, 64, 128});
        const unsigned lanes = lane_bits_of(both);
        over |= speaker_set{lanes & 15u} << base;
        under |= speaker_set{lanes >> 4} << base;
    }
    const int pr = w.pair(p, q);
    w.far.above[pr] = over;
    w.far.below[pr] = under;
    w.far.allow[pr] = allow_down;
    w.sides_taken[p] |= bit(q);
}

// Sets component_bound from the directions, and reach from the kept
// connections.
void take_bounds(selection &w) {
    w.component_bound = 0.0f;
    for (int s = 0; s < w.n; ++s) {
        float longest = 0.0f;
        for (speaker_set ts = w.kept[s]; ts; ts &= ts - 1) {
            const float arc = w.arc_of(s, lowest(ts));
            longest = arc > longest ? arc : longest;
        }
        w.reach[s] = longest;
        const float components[3] = {w.dir[s].x, w.dir[s].y, w.dir[s].z};
        for (const float component : components) {
            const float magnitude = fabsf(component);
            if (!(magnitude <= 1e30f)) {
                w.component_bound = INFINITY;
            } else if (magnitude > w.component_bound) {
                w.component_bound = magnitude;
            }
        }
    }
}
// Takes the sides of pair p < q unless taken already.
inline void need_sides(selection &w, int p, int q) {
    if (!(w.sides_taken[p] & bit(q))) take_sides(w, p, q);
}

// The loudspeakers that the sides prove outside triplet (i, j, k) for
// d = dot(v_i, v_j × v_k) as holds_speaker computes it: those far on the
// wrong side of a side's plane, for each side whose bound holds (see
// take_sides). The sides of (i, j), (i, k) and (j, k) are taken.
inline speaker_set outside_by_sides(const selection &w, int i, int j, int k, float d) {
    const double size = static_cast<double>(fabsf(d));
    if (!(size >= 0x1p-59 && size <= 0x1p100)) return 0;
    const double need = size * SIDE_ALLOW;
    // Without branches: which side is wrong follows no pattern.
    const speaker_set up = speaker_set{0} - speaker_set{d > 0.0f};
    const auto wrong = [&](int p, int q, speaker_set below_wrong) {
        const int pr = w.pair(p, q);
        const speaker_set holds = speaker_set{0} - speaker_set{need <= static_cast<double>(w.far.allow[pr])};
        return holds & ((w.far.below[pr] & below_wrong) | (w.far.above[pr] & ~below_wrong));
    };
    // The gains of k, j and i: planes v_i × v_j, v_k × v_i (the negative of
    // v_i × v_k) and v_j × v_k.
    return wrong(i, j, up) | wrong(i, k, ~up) | wrong(j, k, up);
}

// speaker_inside(i, j, k, speakers, n) for loudspeakers of the table: 1 when
// one of `others` (loudspeakers other than i, j, k: all but those that
// provably have a gain below GAIN_TOLERANCE) has none; d = dot(v_i, v_j ×
// v_k). The gains are those speaker_inside computes, bit for bit; which
// loudspeaker is found first does not matter, so the two found last are
// tried first (the triplets come in order, neighbours share corners) and
// the rest four at a time.
bool holds_speaker(selection &w, int i, int j, int k, float d, speaker_set others) {
    const vec3 vi = w.dir[i];
    const vec3 vj = w.dir[j];
    const vec3 vk = w.dir[k];
    const float r = static_cast<float>(1.0 / static_cast<double>(d));
    const vec3 ci = scaled(cross(vj, vk), r);
    const vec3 cj = scaled(cross(vk, vi), r);
    const vec3 ck = scaled(cross(vi, vj), r);
    for (int h = 0; h < 2; ++h) {
        const int hint = w.inside_hint[h];
        if (!(others & bit(hint))) continue;
        const vec3 vs = w.dir[hint];
        if (!(dot(vs, ci) < GAIN_FLOOR) && !(dot(vs, cj) < GAIN_FLOOR) && !(dot(vs, ck) < GAIN_FLOOR)) {
            if (h == 1) {
                w.inside_hint[1] = w.inside_hint[0];
                w.inside_hint[0] = hint;
            }
            return true;
        }
    }
    const float4 floor = splat(GAIN_FLOOR);
    const auto gain = [](float4 x, float4 y, float4 z, vec3 c) { return x * c.x + y * c.y + z * c.z; };
    for (int base = 0; base < w.n; base += 4) {
        const unsigned lanes = static_cast<unsigned>(others >> base) & 15u;
        if (!lanes) continue;
        const float4 x = load4(w.xs + base);
        const float4 y = load4(w.ys + base);
        const float4 z = load4(w.zs + base);
        const int4 outside = (gain(x, y, z, ci) < floor) | (gain(x, y, z, cj) < floor) | (gain(x, y, z, ck) < floor);
        const unsigned inside = lane_bits(~outside) & lanes;
        if (inside) {
            w.inside_hint[1] = w.inside_hint[0];
            w.inside_hint[0] = base + __builtin_ctz(inside);
            return true;
        }
    }
    return false;
}

// Phase 4 rejects by sides for a pair with at least SIDED_FROM candidates
// and SIDED_COMMON kept neighbours in common: there the sides taken serve
// many triplets.
constexpr int SIDED_FROM = 4;
constexpr int SIDED_COMMON = 8;

// Phase 4: builds, in ascending lexicographic order, one node for each
// candidate whose three sides survived and that holds no other loudspeaker,
// behind the nodes already in the list (none, by select_triplets'
// precondition). Returns 1, or 0 after reporting an allocation failure.
int build_triplets(selection &w, t_rig_layout *x) {
    t_triplet **tail = &x->triplets;
    while (*tail) tail = &(*tail)->next;
    float determinant[SPEAKER_CAPACITY];
    speaker_set maybe_inside[SPEAKER_CAPACITY];
    bool bound_taken = false;
    for (int s = 0; s < w.n; ++s) w.sides_taken[s] = 0;
    for (int i = 0; i < w.n; ++i) {
        speaker_set seconds = w.kept[i] & above(i);
        while (seconds) {
            const int j = lowest(seconds);
            seconds &= seconds - 1;
            const speaker_set thirds = w.kept[i] & w.kept[j] & above(j);
            if (!thirds) continue;
            // One or two thirds (a sphere's usual) are tested here.
            const speaker_set second_on = thirds & (thirds - 1);
            speaker_set found = 0;
            if (second_on & (second_on - 1)) {
                found = candidates_among(w, i, j, thirds);
            } else {
                if (w.candidate(i, j, lowest(thirds))) found |= thirds & ~second_on;
                if (second_on && w.candidate(i, j, lowest(second_on))) found |= second_on;
            }
            const vec3 vi = w.dir[i];
            const vec3 vj = w.dir[j];
            // The sides pay for themselves where a pair has many candidates
            // (dense layouts), not on a sphere's one or two.
            speaker_set beyond = found;
            for (int c = 1; c < SIDED_FROM && beyond; ++c) beyond &= beyond - 1;
            const bool sided = beyond != 0 && bit_count(w.kept[i] & w.kept[j]) >= SIDED_COMMON;
            if (sided) {
                if (!bound_taken) {
                    take_bounds(w);
                    bound_taken = true;
                }
                need_sides(w, i, j);
                for (speaker_set ks = found; ks; ks &= ks - 1) {
                    need_sides(w, i, lowest(ks));
                    need_sides(w, j, lowest(ks));
                }
                // The loudspeakers to try for each third, all found before
                // any is tried: the thirds' steps then overlap.
                for (speaker_set ks = found; ks; ks &= ks - 1) {
                    const int k = lowest(ks);
                    const float d = dot(vi, cross(vj, w.dir[k]));
                    determinant[k] = d;
                    maybe_inside[k] = w.everyone & ~(bit(i) | bit(j) | bit(k)) & ~outside_by_sides(w, i, j, k, d);
                }
            }
            for (speaker_set ks = found; ks; ks &= ks - 1) {
                const int k = lowest(ks);
                const float d = sided ? determinant[k] : dot(vi, cross(vj, w.dir[k]));
                const speaker_set others = sided ? maybe_inside[k] : w.everyone & ~(bit(i) | bit(j) | bit(k));
                if (others && holds_speaker(w, i, j, k, d, others)) continue;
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
    start_fans(w);
    remove_crossings(w);
    if (build_triplets(w, x) != 1) {
        release_triplets(x);
        x->triplets_ready = 0;
        return;
    }
    x->triplets_ready = 1;
}
