// The fans of the crossing removal (see fans.h): their angles, their
// entries, and the one kept row a fan points a row to.
#include "fans.h"

#include "crossing_test.h"

namespace greedy {
namespace {

// The angles of the directions (x, y) around a loudspeaker, four at a time:
// a number from 0 to 4 that grows with the angle, measured from the first
// axis: the quarter (0 to 3) plus the share of the coordinate that leads
// into it; NaN for a direction along v_s (both coordinates 0, and a NaN
// direction). The quarter is arithmetic on the two signs.
inline float4 angle_lanes(float4 x, float4 y) {
    const int4 west = ~(x >= splat(0.0f));
    const int4 south = ~(y >= splat(0.0f));
    const float4 ax = lane_fabs(x);
    const float4 ay = lane_fabs(y);
    const int4 cross_quarter = west ^ south;
    const float4 lead = select(cross_quarter, ax, ay);
    const int4 quarter = (south & 2) + (cross_quarter & 1);
    return __builtin_convertvector(quarter, float4) + lead / (ax + ay);
}

// The number of entries of the fan of s whose angle is `angle` or less, four
// at a time (the unused ones are infinite).
inline int entries_up_to(const crossing_state &w, int s, float angle) {
    const float4 limit = splat(angle);
    int count = 0;
    for (int e = 0; e < w.fan_size[s]; e += 4) {
        const unsigned lanes = lane_bits(load4(w.fan_angle[s] + e) <= limit);
        count += static_cast<int>((0x4332322132212110ull >> (4 * lanes)) & 15u);
    }
    return count;
}

// The fan gap of s towards the angle `angle`: the entry after the last
// entry up to that angle (the first after the last), the gap being the row
// between that entry and the one before it. Precondition: the fan holds two
// entries or more.
inline int gap_towards(const crossing_state &w, int s, float angle) {
    const int next = entries_up_to(w, s, angle);
    return next == w.fan_size[s] ? 0 : next;
}

} // namespace

// Both axes of the plane of s's angles are at right angles to v_s (up to
// rounding), so the angle around s of any other direction is that of its
// two coordinates on them. Only the angles of connected rows are read (the
// rows through the gaps, and the kept ones): none where s has none.
void start_fans(const speaker_tables &t, const connections &c, crossing_state &w) {
    for (int s = 0; s < t.n; ++s) {
        w.fan_size[s] = 0;
        for (int e = 0; e < FAN_MOST; ++e) w.fan_angle[s][e] = INFINITY;
        if (!c.link[s]) continue;
        const vec3 v = t.dir(s);
        const vec3 helper = fabsf(v.x) < 0.6f ? vec3{1.0f, 0.0f, 0.0f} : vec3{0.0f, 1.0f, 0.0f};
        const vec3 ax = unit(cross(v, helper));
        const vec3 ay = cross(v, ax);
        for (int base = 0; base < t.n; base += 4) {
            const lanes3 u = t.block(base);
            store4(w.around[s] + base, angle_lanes(lane_dot(u, ax), lane_dot(u, ay)));
        }
    }
}

int join_fan(crossing_state &w, int s, int u) {
    const int size = w.fan_size[s];
    if (size == FAN_MOST) return -1;
    const float angle = w.around[s][u];
    int at = size;
    while (at > 0 && !(w.fan_angle[s][at - 1] <= angle)) {
        w.fan[s][at] = w.fan[s][at - 1];
        w.fan_angle[s][at] = w.fan_angle[s][at - 1];
        --at;
    }
    w.fan[s][at] = static_cast<uint8_t>(u);
    w.fan_angle[s][at] = angle;
    w.fan_size[s] = size + 1;
    return at;
}

// The kept row is tested as the near search tests a row (the side test of
// its ends against the plane of a–b, then arcs_cross_at); the fan only
// chooses it. It ends neither at a nor at b, which are not yet kept
// together.
bool crossed_by_fan(const speaker_tables &t, const crossing_state &w, int a, int b, int from, int to) {
    const int size = w.fan_size[from];
    if (size < 2) return false;
    const int e = gap_towards(w, from, w.around[from][to]);
    const int u = gap_first(w, from, e);
    const int v = gap_second(w, from, e);
    if (!(w.kept_long[u] & bit(v))) return false;
    const int k = u < v ? u : v;
    const int l = u < v ? v : u;
    const vec3 n_ab = t.normal(t.pair(a, b));
    const float hk = dot(n_ab, t.dir(k));
    const float hl = dot(n_ab, t.dir(l));
    if (decided(side_verdict(hk, hl, t.has_reliable_normal(k, l)))) return false;
    return arcs_cross_at(t, k, l, a, b, hk, hl, false);
}

} // namespace greedy
