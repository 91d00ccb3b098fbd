// The sweeps of the fans (see fans.h): when the row across a gap of the fan
// of s is kept, every open row s–b that leaves s through that gap is tested
// against it at once, four b at a time, by the clear crossing alone (§3, and
// the crossing half of §14); each row it crosses is marked known_crossed,
// from both ends, and is reached so. Each open row is so tried about once for
// each gap it leaves through, when that gap closes, instead of once at its
// own turn; most crossed rows are settled so.
//
// The sweeps exist for speed alone (the answer is the same without them):
// measured in turns with qhull's hull, "bang" takes 26% to 31% longer
// without them on the 55-point spheres and the hand-placed rings of 48 and
// 52, slower than the hull there.
#include "fans.h"

namespace greedy {
namespace {

// The loudspeakers of `set` in ascending order into `list` (room for
// SPEAKER_CAPACITY + 3), the last repeated to fill the last block of four;
// returns their number.
inline int listed_in_blocks(speaker_set set, int *list) {
    int count = 0;
    for (; set; set &= set - 1) list[count++] = lowest(set);
    if (count) {
        for (int lane = 0; lane < 3; ++lane) list[count + lane] = list[count - 1];
    }
    return count;
}

// The directions of the four loudspeakers of `lane_b`, one for each lane.
inline lanes3 lane_directions(const speaker_tables &t, const int *lane_b) {
    const auto four = [lane_b](const float *component) {
        return float4{component[lane_b[0]], component[lane_b[1]], component[lane_b[2]], component[lane_b[3]]};
    };
    return {four(t.xs), four(t.ys), four(t.zs)};
}

// The clear crossing (clear_verdict, §3) of rows s–b, four b at a time
// (`b`: their directions), and the row k–l (its ends, its normal n, and
// hs = n · v_s as arcs_cross_at computes it): the lanes that cross, and of
// the lanes in `lanes` also those that cross at a slant (tilt_verdict, §14),
// whose answer is the same product. Lanes compute as the scalar steps do:
// the heights above the plane of s–b use unit(v_s × v_b), the normal of the
// pair or (for b < s) its exact negative, which negates each height exactly,
// and the planes' meeting vector n × unit(v_s × v_b) with it, so changes
// neither test nor its answer (they read the heights' magnitudes, their
// opposite signs and the meeting vector's length only).
__attribute__((always_inline)) inline int4 clear_crossings(vec3 vs, lanes3 b, lanes3 k, lanes3 l, lanes3 n, float4 hs,
                                                           unsigned lanes) {
    // unit(v_s × v_b), as measure_pairs computes it.
    const lanes3 c = lane_cross(splat3(vs), b);
    const lanes3 m = lane_divided(c, lane_length(c));
    const float4 hk = lane_dot(m, k);
    const float4 hl = lane_dot(m, l);
    const float4 hb = lane_dot(n, b);
    // Both heights more than `side` off the plane, on opposite sides.
    const auto apart = [](float4 first, float4 second, float4 side) {
        return ((first > side) & (second < -side)) | ((first < -side) & (second > side));
    };
    const float4 side = splat(CLEAR_SIDE);
    const int4 clear = apart(hk, hl, side) & apart(hs, hb, side);
    // w_kl · w_sb of clear_verdict.
    const float4 ak = lane_fabs(hk);
    const float4 al = lane_fabs(hl);
    const float4 as = lane_fabs(hs);
    const float4 ab = lane_fabs(hb);
    const lanes3 w_kl = {al * k.x + ak * l.x, al * k.y + ak * l.y, al * k.z + ak * l.z};
    const lanes3 w_sb = {ab * vs.x + as * b.x, ab * vs.y + as * b.y, ab * vs.z + as * b.z};
    const int4 ahead = lane_dot(w_kl, w_sb) > splat(0.0f);
    // tilt_verdict's crossing, tried where a lane of `lanes` is not clear
    // and its product is positive: the planes meet at a sine of TILT_LEAST
    // or more, every end's height is END_OFF_LINE times the sine or more (so
    // none is at END_ON_LINE times it or less), and the ends of each row lie
    // on opposite sides of the other's plane.
    if (!(lane_bits(ahead & ~clear) & lanes)) return clear & ahead;
    const lanes3 meet = lane_cross(n, m);
    const float4 sine_squared = lane_dot(meet, meet);
    const float4 off_line = splat(END_OFF_LINE) * lane_sqrt(sine_squared);
    const float4 zero = splat(0.0f);
    const int4 tilt = (sine_squared >= splat(TILT_LEAST * TILT_LEAST)) & (ak >= off_line) & (al >= off_line) &
                      (as >= off_line) & (ab >= off_line) & apart(hk, hl, zero) & apart(hs, hb, zero);
    return (clear | tilt) & ahead;
}

// Marks the rows s–b of the lanes in `crossed` known crossed at b; returns
// them as a set (to be marked at s).
inline speaker_set mark_crossed_lanes(crossing_state &w, int s, const int *lane_b, unsigned crossed) {
    speaker_set marked = 0;
    for (; crossed; crossed &= crossed - 1) {
        const int b = lane_b[__builtin_ctz(crossed)];
        marked |= bit(b);
        w.known_crossed[b] |= bit(s);
    }
    return marked;
}

// The sweep of gap e of the fan of s, whose row k–l (k < l) is kept with an
// accurate normal, over the open rows s–b of `pending` (open, not known
// crossed, with accurate normals). A row leaves through gap e when its angle
// around s lies from that of entry e - 1 up to (not including) that of
// entry e, as the fan's gap_towards finds it.
__attribute__((noinline)) void sweep_gap(const speaker_tables &t, crossing_state &w, int s, int e, int k, int l,
                                         speaker_set pending) {
    // The rows through the gap: entry e - 1 (the last, for e = 0) up to
    // entry e, or for gap 0 the angles outside entries 0 to the last (NaN
    // among them, as gap_towards counts it).
    const int size = w.fan_size[s];
    const float first_angle = w.fan_angle[s][(e == 0 ? size : e) - 1];
    const float last_angle = w.fan_angle[s][e];
    // A gap of half a turn or more (2 in the angles' numbers) does not face
    // its row: the triangle of s and the row lies on the other side.
    if (!(last_angle - first_angle + (e == 0 ? 4.0f : 0.0f) < 2.0f)) return;
    const float4 from = splat(first_angle);
    const float4 to = splat(last_angle);
    // For e > 0 the angle of entry e - 1 is at most that of entry e, so an
    // angle past the second is past the first: the rows through the gap are
    // those past exactly one of the two. Gap 0 holds the others (NaN, past
    // neither, among them).
    const int wrap_bits = e == 0 ? -1 : 0;
    const int4 wrap = {wrap_bits, wrap_bits, wrap_bits, wrap_bits};
    speaker_set through = 0;
    const int last_block = (63 - __builtin_clzll(pending)) & ~3;
    for (int base = lowest(pending) & ~3; base <= last_block; base += 4) {
        const float4 angle = load4(w.around[s] + base);
        const int4 inside = (angle >= from) ^ (angle >= to) ^ wrap;
        through |= speaker_set{lane_bits(inside)} << base;
    }
    through &= pending;
    if (!through) return;
    // The gap's row: v_k, v_l, n_kl, and the height n_kl · v_s as
    // arcs_cross_at computes it.
    const vec3 vs = t.dir(s);
    const vec3 n = t.normal(t.pair(k, l));
    const float hs = dot(n, vs);
    int others[SPEAKER_CAPACITY + 3];
    const int other_count = listed_in_blocks(through, others);
    speaker_set marked = 0;
    for (int first = 0; first < other_count; first += 4) {
        const int taken = other_count - first < 4 ? other_count - first : 4;
        const int *const lane_b = others + first;
        const unsigned lanes = (1u << taken) - 1u;
        const int4 crossing = clear_crossings(vs, lane_directions(t, lane_b), splat3(t.dir(k)), splat3(t.dir(l)),
                                              splat3(n), splat(hs), lanes);
        marked |= mark_crossed_lanes(w, s, lane_b, lane_bits(crossing) & lanes);
    }
    w.known_crossed[s] |= marked;
}

// sweep_gap for gap e of the fan of s where its row is kept with an accurate
// normal and s has open rows with accurate normals not yet known crossed
// (the call is left out for most gaps).
__attribute__((always_inline)) inline void sweep_gap_if_kept(const speaker_tables &t, crossing_state &w, int s, int e) {
    const int u = gap_first(w, s, e);
    const int v = gap_second(w, s, e);
    if (!(w.kept_long[u] & bit(v))) return;
    const int k = u < v ? u : v;
    const int l = u < v ? v : u;
    if (!t.has_accurate_normal(k, l)) return;
    const speaker_set pending = w.open[s] & ~w.known_crossed[s] & t.accurate_normal[s];
    if (pending) sweep_gap(t, w, s, e, k, l, pending);
}

} // namespace

// The same row for a fan of two, through either side.
void sweep_gaps_beside(const speaker_tables &t, crossing_state &w, int s, int at) {
    const int size = w.fan_size[s];
    if (at < 0 || size < 2) return;
    sweep_gap_if_kept(t, w, s, at);
    sweep_gap_if_kept(t, w, s, at + 1 == size ? 0 : at + 1);
}

// Only where a and b are next to each other in a fan.
void sweep_gaps_between(const speaker_tables &t, crossing_state &w, int a, int b, speaker_set others) {
    for (; others; others &= others - 1) {
        const int s = lowest(others);
        const int size = w.fan_size[s];
        if (size < 2) continue;
        int at = 0;
        while (at < size && w.fan[s][at] != a) ++at;
        if (at == size) continue;
        const int next = at + 1 == size ? 0 : at + 1;
        const int before = (at == 0 ? size : at) - 1;
        if (w.fan[s][next] == b) sweep_gap_if_kept(t, w, s, next);
        if (w.fan[s][before] == b) sweep_gap_if_kept(t, w, s, at);
    }
}

} // namespace greedy
