// Phase 4 of the selection: the triplet filter. It keeps exactly the
// candidates whose three sides survived the crossing removal and that hold
// no other loudspeaker, in the order in which phase 1 found them; so only
// those are handed on (no candidate is built and then dropped).
#include "near_bound.h"
#include "phases.h"

namespace greedy {
namespace {

// A gain g counts as below GAIN_TOLERANCE, (double)g < -0.001, exactly when
// g < GAIN_FLOOR (§13).
constexpr float GAIN_FLOOR = -0x1.0624dcp-10f;
static_assert(static_cast<double>(GAIN_FLOOR) >= GAIN_TOLERANCE, "GAIN_FLOOR is not below the tolerance");
static_assert(static_cast<double>(-0x1.0624dep-10f) < GAIN_TOLERANCE, "the float below GAIN_FLOOR is");

// The working state of phase 4.
struct filter {
    const speaker_set *kept; // phase 3's result
    far_sides *far;
    // Phase 4's sides of the planes of pairs p < q, taken when first needed
    // (sides_taken[p] bit q; see take_sides): the loudspeakers far above and
    // far below the plane of v_p × v_q, and the bound that says for which
    // triplets "far" is far enough. component_bound: the largest magnitude
    // of a direction's component (infinite when one is not finite).
    speaker_set sides_taken[SPEAKER_CAPACITY];
    float component_bound;
    bool reach_taken;
    float reach[SPEAKER_CAPACITY]; // the longest arc kept from v_s
    // near[v]: the loudspeakers that may lie inside a candidate with corner
    // v (see take_near), taken when first needed.
    bool near_taken;
    bool lengths_near_one; // every table length within LENGTH_SLACK of 1
    speaker_set near[SPEAKER_CAPACITY];
    int inside_hint[2]; // the loudspeakers last found inside a candidate, latest first
};

// Rejection by sides (docs/crossing-proofs.md, §12): for each pair p < q,
// take_sides stores the loudspeakers with Q = dot(v_s, v_p × v_q) beyond
// ±tau, tau = SIDE_REACH |c| reach_p + 2^-19 V A, and allow = tau - 2^-20 V A
// rounded down; a triplet of determinant d with |d| SIDE_ALLOW <= allow then
// has a gain below GAIN_FLOOR for each such loudspeaker on the wrong side.
// SIDE_REACH only chooses for which triplets the bound holds.
constexpr double SIDE_REACH = 0.0011;
constexpr double SIDE_ALLOW = 0.0010001;
static_assert(-static_cast<double>(GAIN_FLOOR) + 0x1p-40 < SIDE_ALLOW * (1.0 - 0x1p-22), "SIDE_ALLOW leaves no margin");

// Fills far.above, far.below and far.allow of pair p < q (see above).
void take_sides(const speaker_tables &t, filter &w, int p, int q) {
    const vec3 c = cross(t.dir(p), t.dir(q));
    const double spread =
        static_cast<double>(w.component_bound) *
        (static_cast<double>(fabsf(c.x)) + static_cast<double>(fabsf(c.y)) + static_cast<double>(fabsf(c.z)));
    const double c_length =
        sqrt(static_cast<double>(c.x) * c.x + static_cast<double>(c.y) * c.y + static_cast<double>(c.z) * c.z);
    const double tau = SIDE_REACH * c_length * static_cast<double>(w.reach[p]) + 0x1p-19 * spread;
    float tau_up = static_cast<float>(tau);
    if (static_cast<double>(tau_up) < tau) tau_up = nextafterf(tau_up, INFINITY);
    const double allow = static_cast<double>(tau_up) - 0x1p-20 * spread;
    float allow_down = static_cast<float>(allow);
    if (static_cast<double>(allow_down) > allow) allow_down = nextafterf(allow_down, -INFINITY);
    speaker_set over = 0;
    speaker_set under = 0;
    for (int base = 0; base < t.n; base += 4) {
        const float4 height = lane_dot(t.block(base), c);
        // Both comparisons' lane bits at once: over in bits 0-3, under in
        // bits 4-7.
        const int4 both =
            ((height > splat(tau_up)) & int4{1, 2, 4, 8}) | ((height < splat(-tau_up)) & int4{16, 32, 64, 128});
        const unsigned lanes = lane_bits_of(both);
        over |= speaker_set{lanes & 15u} << base;
        under |= speaker_set{lanes >> 4} << base;
    }
    const int pr = t.pair(p, q);
    w.far->above[pr] = over;
    w.far->below[pr] = under;
    w.far->allow[pr] = allow_down;
    w.sides_taken[p] |= bit(q);
}

// Sets reach from the kept connections.
void take_reach(const speaker_tables &t, filter &w) {
    for (int s = 0; s < t.n; ++s) {
        float longest = 0.0f;
        for (speaker_set ts = w.kept[s]; ts; ts &= ts - 1) {
            const float arc = t.arc_of(s, lowest(ts));
            longest = arc > longest ? arc : longest;
        }
        w.reach[s] = longest;
    }
    w.reach_taken = true;
}

// Sets component_bound from the directions, and reach.
void take_bounds(const speaker_tables &t, filter &w) {
    if (!w.reach_taken) take_reach(t, w);
    w.component_bound = 0.0f;
    for (int s = 0; s < t.n; ++s) {
        const float components[3] = {t.dir(s).x, t.dir(s).y, t.dir(s).z};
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
// Sets near[v] for every loudspeaker v: those within reach_v + NEAR_MARGIN
// of v in the table's arcs, or everyone where the bound does not hold.
void take_near(const speaker_tables &t, filter &w) {
    if (!w.reach_taken) take_reach(t, w);
    w.lengths_near_one = true;
    for (int s = 0; s < t.n; ++s) {
        if (!(fabsf(t.len(s) - 1.0f) <= LENGTH_SLACK)) w.lengths_near_one = false;
    }
    for (int v = 0; v < t.n; ++v) {
        if (!w.lengths_near_one || !(w.reach[v] <= NEAR_REACH_MOST)) {
            w.near[v] = t.everyone;
            continue;
        }
        const float4 limit = splat(w.reach[v] + NEAR_MARGIN);
        speaker_set near = 0;
        for (int base = 0; base < t.n; base += 4) {
            near |= speaker_set{lane_bits(load4(t.arcs[v] + base) <= limit)} << base;
        }
        w.near[v] = near & t.everyone;
    }
    w.near_taken = true;
}

// Takes the sides of pair p < q unless taken already.
inline void need_sides(const speaker_tables &t, filter &w, int p, int q) {
    if (!(w.sides_taken[p] & bit(q))) take_sides(t, w, p, q);
}

// The loudspeakers that the sides prove outside triplet (i, j, k) for
// d = dot(v_i, v_j × v_k) as holds_speaker computes it: those far on the
// wrong side of a side's plane, for each side whose bound holds (see
// take_sides). The sides of (i, j), (i, k) and (j, k) are taken.
inline speaker_set outside_by_sides(const speaker_tables &t, const filter &w, int i, int j, int k, float d) {
    const double size = static_cast<double>(fabsf(d));
    if (!(size >= 0x1p-59 && size <= 0x1p100)) return 0;
    const double need = size * SIDE_ALLOW;
    // Without branches: which side is wrong follows no pattern.
    const speaker_set up = speaker_set{0} - speaker_set{d > 0.0f};
    const auto wrong = [&](int p, int q, speaker_set below_wrong) {
        const int pr = t.pair(p, q);
        const speaker_set holds = speaker_set{0} - speaker_set{need <= static_cast<double>(w.far->allow[pr])};
        return holds & ((w.far->below[pr] & below_wrong) | (w.far->above[pr] & ~below_wrong));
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
bool holds_speaker(const speaker_tables &t, filter &w, int i, int j, int k, float d, speaker_set others) {
    const vec3 vi = t.dir(i);
    const vec3 vj = t.dir(j);
    const vec3 vk = t.dir(k);
    const float r = static_cast<float>(1.0 / static_cast<double>(d));
    const vec3 ci = scaled(cross(vj, vk), r);
    const vec3 cj = scaled(cross(vk, vi), r);
    const vec3 ck = scaled(cross(vi, vj), r);
    for (int h = 0; h < 2; ++h) {
        const int hint = w.inside_hint[h];
        if (!(others & bit(hint))) continue;
        const vec3 vs = t.dir(hint);
        if (!(dot(vs, ci) < GAIN_FLOOR) && !(dot(vs, cj) < GAIN_FLOOR) && !(dot(vs, ck) < GAIN_FLOOR)) {
            if (h == 1) {
                w.inside_hint[1] = w.inside_hint[0];
                w.inside_hint[0] = hint;
            }
            return true;
        }
    }
    const float4 floor = splat(GAIN_FLOOR);

    // The blocks of four that hold any of `others`, in ascending order.
    for (speaker_set rest = others; rest;) {
        const int base = lowest(rest) & ~3;
        const unsigned lanes = static_cast<unsigned>(rest >> base) & 15u;
        rest &= ~(speaker_set{15} << base);
        const lanes3 u = t.block(base);
        // The first gain alone often puts all the block's loudspeakers
        // outside (a side's far half), and the others need not be taken.
        const unsigned past_first = lane_bits(~(lane_dot(u, ci) < floor)) & lanes;
        if (!past_first) continue;
        const int4 outside = (lane_dot(u, cj) < floor) | (lane_dot(u, ck) < floor);
        const unsigned inside = lane_bits(~outside) & past_first;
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

// Hands, in ascending lexicographic order, each candidate whose three sides
// survived and that holds no other loudspeaker to the sink. Returns 1, or 0
// when the sink stopped it.
int build_triplets(const speaker_tables &t, filter &w, triple_sink sink, void *context) {
    float determinant[SPEAKER_CAPACITY];
    speaker_set maybe_inside[SPEAKER_CAPACITY];
    bool bound_taken = false;
    for (int s = 0; s < t.n; ++s) w.sides_taken[s] = 0;
    for (int i = 0; i < t.n; ++i) {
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
                found = candidates_among(t, i, j, thirds);
            } else {
                if (t.candidate(i, j, lowest(thirds))) found |= thirds & ~second_on;
                if (second_on && t.candidate(i, j, lowest(second_on))) found |= second_on;
            }
            const vec3 vi = t.dir(i);
            const vec3 vj = t.dir(j);
            // The sides pay for themselves where a pair has many candidates
            // (dense layouts), not on a sphere's one or two.
            speaker_set beyond = found;
            for (int c = 1; c < SIDED_FROM && beyond; ++c) beyond &= beyond - 1;
            const bool sided = beyond != 0 && bit_count(w.kept[i] & w.kept[j]) >= SIDED_COMMON;
            if (sided) {
                if (!bound_taken) {
                    take_bounds(t, w);
                    bound_taken = true;
                }
                need_sides(t, w, i, j);
                for (speaker_set ks = found; ks; ks &= ks - 1) {
                    need_sides(t, w, i, lowest(ks));
                    need_sides(t, w, j, lowest(ks));
                }
                // The loudspeakers to try for each third, all found before
                // any is tried: the thirds' steps then overlap.
                for (speaker_set ks = found; ks; ks &= ks - 1) {
                    const int k = lowest(ks);
                    const float d = dot(vi, cross(vj, t.dir(k)));
                    determinant[k] = d;
                    maybe_inside[k] = t.everyone & ~(bit(i) | bit(j) | bit(k)) & ~outside_by_sides(t, w, i, j, k, d);
                }
            }
            for (speaker_set ks = found; ks; ks &= ks - 1) {
                const int k = lowest(ks);
                const float d = sided ? determinant[k] : dot(vi, cross(vj, t.dir(k)));
                speaker_set others = sided ? maybe_inside[k] : t.everyone & ~(bit(i) | bit(j) | bit(k));
                if (others && fabsf(d) >= NEAR_DETERMINANT) {
                    if (!w.near_taken) take_near(t, w);
                    others &= w.near[i] & w.near[j] & w.near[k];
                }
                if (others && holds_speaker(t, w, i, j, k, d, others)) continue;
                if (sink(context, i, j, k) != 1) return 0;
            }
        }
    }
    return 1;
}

} // namespace

int filter_triplets(const speaker_tables &t, const kept_links &k, far_sides &far, triple_sink sink, void *context) {
    filter w;
    w.kept = k.kept;
    w.far = &far;
    w.inside_hint[0] = 0;
    w.inside_hint[1] = 0;
    w.reach_taken = false;
    w.near_taken = false;
    return build_triplets(t, w, sink, context);
}

} // namespace greedy
