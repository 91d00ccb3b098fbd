// Phase 3 of the selection: the removal of crossing connections.
//
// Each connection still present when its row is reached removes every
// connection whose arc crosses its own. Run the other way round, with the
// same answer (docs/crossing-proofs.md, §0): a row is still present when
// reached exactly when no row kept before it crosses it. So each row, in
// table order, is kept unless a kept row crosses it: the one its fans point
// to, which is found for nearly every long row that is crossed (mostly
// ahead: for all open rows of a loudspeaker at once when the triangles
// around it close, doom_from, or where some fans stay open long, for the
// open rows through each gap of a fan as the gap closes, doom_through; else
// crossed_by_fan), else any (crossed_near, or crossed_by_kept where short
// rows are about; every row once). A row
// found crossed ahead stays crossed: the row that crosses it is kept and
// stands before it. Every test of two rows is arcs_cross_at: the shortcuts of
// crossing_shortcuts.h, then the full test.
#include "phases.h"

namespace greedy {
namespace {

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

// The margins of the neighbourhoods of a row where the ends of the kept rows
// that can cross it lie (§10; see crossed_by_kept).
constexpr float REACH_MARGIN = 0.005f;
constexpr float ELLIPSE_MARGIN = 0.02f;

// Rows of MEET_FIRST or less try the meeting-point shortcut (§6) before the
// others; the choice changes no answer.
constexpr float MEET_FIRST = 0.04f;

// A layout with no loudspeaker within 45 degrees of one of the six
// directions along the axes (the floor below a dome or a ring layout, the
// top above its rings) has fans that stay open long at the edge of that
// cap: there the fans are swept gap by gap (see remove_crossings), where
// the layout has GAP_BY_GAP_LEAST loudspeakers or more (the sweeps cost a
// table of n² angles and a call for each gap that closes; what they save
// grows with the rows through each gap), and SHORT_ROWS_FEW of its rows or
// fewer are shorter than MEET_FIRST: else the loudspeakers stand in
// clusters (short rows decide most rows, and fans are few). The choice
// changes no answer.
constexpr float EMPTY_CAP_COSINE = 0.7071f;
constexpr int GAP_BY_GAP_LEAST = 40;
constexpr int SHORT_ROWS_FEW = 4;

// The working state of phase 3.
struct crossing {
    // The result: kept[a] bit b when row a–b was still connected when
    // reached; kept_long: those of them longer than SHORT_ARC, the only ones
    // that can cross anything (§9); kept_mid: those no longer than MID_ARC
    // with |v_a × v_b| >= STEADY_CROSS.
    speaker_set *kept;
    speaker_set kept_long[SPEAKER_CAPACITY];
    speaker_set kept_mid[SPEAKER_CAPACITY];
    // The ends of kept_long rows whose |v_a × v_b| is below STEADY_CROSS.
    speaker_set unsteady_ends;
    // The ends of kept_long rows shorter than MEET_FIRST.
    speaker_set short_ends;
    bool any_mid; // some kept_mid bit is set
    // The kept neighbours of each loudspeaker s in the order of their
    // direction around s (see angle_around), up to FAN_MOST of them, with
    // those angles; and the two axes of the plane at right angles to v_s
    // that the angles are taken in.
    // Unused angles are infinite (so no angle counts them as below it).
    uint8_t fan[SPEAKER_CAPACITY][FAN_MOST];
    alignas(16) float fan_angle[SPEAKER_CAPACITY][FAN_MOST];
    int fan_size[SPEAKER_CAPACITY];
    // open[s] bit u: row s–u is connected and not yet reached;
    // doomed[s] bit u: a kept row provably crosses s–u (see doom_through).
    speaker_set open[SPEAKER_CAPACITY];
    speaker_set doomed[SPEAKER_CAPACITY];
    // Where fans close at once (see remove_crossings): batched[s], the fan
    // size at the last doom_from of s (-1 before); unsettled bit s: s's fan
    // may have closed since it was last looked at (it has gained an entry,
    // or a row between two of its entries has been kept: the only ways it
    // closes).
    int batched[SPEAKER_CAPACITY];
    speaker_set unsettled;
    vec3 axis_x[SPEAKER_CAPACITY];
    vec3 axis_y[SPEAKER_CAPACITY];
    // Where fans stay open (see remove_crossings): around[s][u], the angle
    // of the direction of u around s (see angle_lanes), for every u; NaN for
    // u = s and beyond the last loudspeaker.
    alignas(16) float around[SPEAKER_CAPACITY][SPEAKER_BLOCKS * 4];
};

// The full crossing test from the tables: arcs_cross(i, j, k, l) for two
// pairs i < j and k < l without a shared end. The shortcuts answer most
// tests without an angle, each with the answer of arcs_cross itself (their
// order is free). The caller passes hi = n_kl · v_i and hj = n_kl · v_j,
// computed as that dot product is computed here, and has left out the pairs
// whose i and j the side test puts on one side of the plane of n_kl (so that
// test is not repeated). `meet_ij_done`: the meeting-point shortcut of i–j
// has been tried already.
bool arcs_cross_at(const speaker_tables &t, int i, int j, int k, int l, float hi, float hj, bool meet_ij_done) {
    const vec3 n_ij = t.normal(t.pair(i, j));
    const float hk = dot(n_ij, t.dir[k]);
    const float hl = dot(n_ij, t.dir[l]);
    const bool kl_steady = t.is_steady(k, l);
    if (decided(side_verdict(hk, hl, kl_steady))) return false;
    const vec3 n_kl = t.normal(t.pair(k, l));
    const bool ij_steady = t.is_steady(i, j);
    const float alpha = t.arc_of(i, j);
    const float beta = t.arc_of(k, l);
    // A row a fan points to is usually crossed clearly, so that shortcut
    // comes first.
    const verdict clear =
        clear_verdict(t.is_sturdy(i, j), t.is_sturdy(k, l), t.dir[i], t.dir[j], t.dir[k], t.dir[l], hi, hj, hk, hl);
    if (decided(clear)) return clear == verdict::crossing;
    const bool short_pair = is_short(alpha, ij_steady) || is_short(beta, kl_steady);
    if (decided(flat_verdict(short_pair, ij_steady, kl_steady, hi, hj, hk, hl))) return false;
    if (decided(meet_sine_verdict(short_pair, n_ij, n_kl))) return false;
    if (decided(meet_end_verdict(hk, hl, beta, kl_steady)) ||
        (!meet_ij_done && decided(meet_end_verdict(hi, hj, alpha, ij_steady))) ||
        decided(end_plane_verdict(hk, hl, kl_steady)) || decided(end_plane_verdict(hi, hj, ij_steady)) ||
        decided(far_verdict(alpha, beta, t.arc_of(i, k), t.arc_of(i, l), t.arc_of(j, k), t.arc_of(j, l)))) {
        return false;
    }
    // Rows that cross at a slant near an end, which the clear crossing
    // leaves, are mostly decided here without an angle (it needs both arcs
    // sturdy, tested first where few are).
    if (t.is_sturdy(i, j) && t.is_sturdy(k, l)) {
        const verdict tilt =
            tilt_verdict(true, true, n_ij, n_kl, t.dir[i], t.dir[j], t.dir[k], t.dir[l], hi, hj, hk, hl);
        if (decided(tilt)) return tilt == verdict::crossing;
    }
    return arcs_cross_from(t.dir[i], t.len[i], t.dir[j], t.len[j], n_ij, alpha, t.dir[k], t.len[k], t.dir[l], t.len[l],
                           n_kl, beta) == 1;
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

inline crossing_zone zone_of(const speaker_tables &t, int a, int b) {
    const float alpha = t.arc_of(a, b);
    const float4 reach = splat(2.0f * alpha + REACH_MARGIN);
    const float4 ellipse = splat(3.0f * alpha + ELLIPSE_MARGIN);
    crossing_zone zone = {0, 0};
    for (int base = 0; base < t.n; base += 4) {
        const float4 from_a = load4(t.arcs[a] + base);
        const float4 from_b = load4(t.arcs[b] + base);
        const int4 near = (from_a <= reach) & (from_b <= reach);
        zone.reach |= speaker_set{lane_bits(near)} << base;
        zone.ellipse |= speaker_set{lane_bits(near & (from_a + from_b <= ellipse))} << base;
    }
    const speaker_set others = t.everyone & ~(bit(a) | bit(b));
    zone.reach &= others;
    zone.ellipse &= others;
    return zone;
}

// The ellipse of zone_of alone: the loudspeakers other than a and b whose
// arcs to a and b add up to 3 alpha + ELLIPSE_MARGIN or less (§10).
inline speaker_set ellipse_of(const speaker_tables &t, int a, int b) {
    const float4 ellipse = splat(3.0f * t.arc_of(a, b) + ELLIPSE_MARGIN);
    speaker_set zone = 0;
    for (int base = 0; base < t.n; base += 4) {
        const float4 sum = load4(t.arcs[a] + base) + load4(t.arcs[b] + base);
        zone |= speaker_set{lane_bits(sum <= ellipse)} << base;
    }
    return zone & t.everyone & ~(bit(a) | bit(b));
}

// What the side test (over, under) and the short arcs (flat: within
// FLAT_HEIGHT of the plane, or NaN) read of the heights of loudspeakers
// above the plane of a row a–b, n_ab · v_s.
struct plane_sides {
    speaker_set over;
    speaker_set under;
    speaker_set flat;
};

// The heights above the plane of n_ab of the loudspeakers of `set` into
// `height`, and `sides` with their sides added (their flat bits when
// `flats`). Always inlined: as a call it keeps crossed_near out of the row
// loop (its stack frame then counts against the inliner's limit), some
// 0.5% more instructions there.
__attribute__((always_inline)) inline plane_sides measure_heights(const speaker_tables &t, vec3 n_ab, speaker_set set,
                                                                  bool flats, plane_sides sides, float *height) {
    for (; set; set &= set - 1) {
        const int s = lowest(set);
        const float h = dot(n_ab, t.dir[s]);
        // Without branches: the signs of heights follow no pattern.
        sides.over |= speaker_set{over_plane(h)} << s;
        sides.under |= speaker_set{under_plane(h)} << s;
        height[s] = h;
        if (flats) sides.flat |= speaker_set{!off_plane(h)} << s;
    }
    return sides;
}

// measure_heights without the flat bits, four loudspeakers at a time: each
// block of four that holds one of `set` is measured whole (the lanes compute
// as dot does), and the sides of loudspeakers outside `set` are dropped.
// The zones of rows mostly hold neighbours in the loudspeakers' order, a
// few to a block.
inline plane_sides block_heights(const speaker_tables &t, vec3 n_ab, speaker_set set, float *height) {
    const float4 nx = splat(n_ab.x);
    const float4 ny = splat(n_ab.y);
    const float4 nz = splat(n_ab.z);
    plane_sides sides = {0, 0, 0};
    for (speaker_set left = set; left;) {
        const int base = lowest(left) & ~3;
        const float4 h = nx * load4(t.xs + base) + ny * load4(t.ys + base) + nz * load4(t.zs + base);
        store4(height + base, h);
        sides.over |= speaker_set{lane_bits(h > splat(SIDE_MARGIN))} << base;
        sides.under |= speaker_set{lane_bits(h < splat(-SIDE_MARGIN))} << base;
        left &= ~(speaker_set{15} << base);
    }
    sides.over &= set;
    sides.under &= set;
    return sides;
}

// 1 when a row kept so far crosses row a–b (a < b), that is when phase 3, run
// as written, has removed a–b by the time its row is reached: the rows kept
// so far are exactly those that removed anything before it. Each kept row
// k–l is tested as phase 3 tests it, arcs_cross(k, l, a, b).
//
// Only kept rows that can cross are tried: those longer than SHORT_ARC
// (§9), with both ends in the zone of a–b (§10: within 2 alpha +
// REACH_MARGIN of a and b, the rows found only in the last scan within the
// ellipse 3 alpha + ELLIPSE_MARGIN), and not ruled out by the side test, the
// meeting point or the short arcs (§2, §6, §4, §5), which are taken as sets
// before the test.
// The order of the tries does not change the answer: first the rows between
// kept neighbours of a, then of b (the arc leaves a and b through them when
// it is crossed at all, so a long arc that is crossed is usually found
// there), then the others, each row tried once.
// It serves rows where short rows (MID_ARC, MEET_FIRST) are about, for which
// the short-arc and meeting-point sets are worth their work; elsewhere
// crossed_by_fan and crossed_near give the same answer with less.
bool crossed_by_kept(const speaker_tables &t, const crossing &w, int a, int b, const crossing_zone &zones) {
    const speaker_set zone = zones.reach;
    const speaker_set fan_a = w.kept_long[a] & zone;
    const speaker_set fan_b = w.kept_long[b] & zone;
    // Rows whose two ends lie more than SIDE_MARGIN on one side of the plane
    // of a–b, and whose |v_k × v_l| is at least STEADY_CROSS, cross nothing
    // here (the side test): they are left out by sets. Sides are taken as
    // the tries reach new loudspeakers.
    const vec3 n_ab = t.normal(t.pair(a, b));
    plane_sides sides = {0, 0, 0};
    float height[SPEAKER_CAPACITY];
    // Short arcs (the shortcut): when a–b is short and steady, a steady
    // row crosses it only with both ends flat to its plane; a kept short row
    // crosses it only with both ends flat.
    const bool ab_mid = is_short(t.arc_of(a, b), t.is_steady(a, b));
    const bool mids = ab_mid || w.any_mid;
    const bool meets = w.short_ends != 0;
    // Tries the kept rows k–l with both ends in `set` (sides taken), k < l,
    // but not those with both ends in `done_1` or both in `done_2` (tried
    // already). A row with an end at the meeting point (§6, from
    // its ends' heights above the plane of a–b) crosses nothing either; a
    // short one (below MEET_FIRST), where that is common, is left out before
    // the test.
    const auto crossed_within = [&](speaker_set set, speaker_set done_1, speaker_set done_2) {
        // When a–b is short, the filters below leave a lower end k that is
        // not flat only its unsteady rows: such k are not visited.
        speaker_set from = set;
        if (ab_mid) from &= sides.flat | w.unsteady_ends;
        for (speaker_set ks = from; ks; ks &= ks - 1) {
            const int k = lowest(ks);
            // Each filter below applies when k is in its set, as masks
            // rather than branches (memberships follow no pattern).
            const auto when_k_in = [k](speaker_set of) { return of & (speaker_set{0} - ((of >> k) & 1u)); };
            speaker_set ls = w.kept_long[k] & set & above(k);
            ls &= ~when_k_in(done_1);
            ls &= ~when_k_in(done_2);
            ls &= ~(when_k_in(sides.over) & t.steady[k]);
            ls &= ~(when_k_in(sides.under) & t.steady[k]);
            if (mids) {
                // k flat: leave out kept short rows to an end off the plane
                // and, when a–b is short, steady rows to such an end; k
                // not flat: every kept short row, and every steady row.
                const speaker_set flat_with_k = when_k_in(sides.flat);
                ls &= ~(w.kept_mid[k] & ~flat_with_k);
                if (ab_mid) ls &= flat_with_k | ~t.steady[k];
            }
            for (; ls; ls &= ls - 1) {
                const int l = lowest(ls);
                // A short steady arc (a–b or k–l) crosses nothing when the
                // planes meet at a sine of MEET_SINE or more (see
                // arcs_cross_at), tried here before the rest.
                if (decided(meet_sine_verdict(mids && (ab_mid || (w.kept_mid[k] & bit(l))), t.normal(t.pair(k, l)),
                                              n_ab))) {
                    continue;
                }
                bool meet_done = false;
                if (meets) {
                    const float beta = t.arc_of(k, l);
                    meet_done = beta < MEET_FIRST;
                    if (meet_done && decided(meet_end_verdict(height[k], height[l], beta, t.is_steady(k, l)))) continue;
                }
                if (arcs_cross_at(t, k, l, a, b, height[k], height[l], meet_done)) return true;
            }
        }
        return false;
    };
    sides = measure_heights(t, n_ab, fan_a, mids, sides, height);
    if (crossed_within(fan_a, 0, 0)) return true;
    sides = measure_heights(t, n_ab, fan_b & ~fan_a, mids, sides, height);
    if (crossed_within(fan_b, fan_a, 0)) return true;
    const speaker_set rest = zones.ellipse;
    sides = measure_heights(t, n_ab, rest & ~(fan_a | fan_b), mids, sides, height);
    return crossed_within(rest, fan_a, fan_b);
}

// The angles of the directions (x, y) around a loudspeaker, four at a time:
// a number from 0 to 4 that grows with the angle, measured from axis_x: the
// quarter (0 to 3) plus the share of the coordinate that leads into it; NaN
// for a direction along v_s (both coordinates 0, and a NaN direction). Only
// the order of these numbers is used, and only to choose which rows are
// tried first and which rows a fan gap is tried against. The quarter is
// arithmetic on the two signs.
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

// Nothing kept yet; the axes of each loudspeaker's fan and the angles of
// every direction around it, empty fans, and every connected row open and
// none doomed. Both axes are at right angles to v_s (up to rounding), so
// the angle around s of any other direction is that of its two coordinates
// on them.
template <bool gap_by_gap>
void start_fans(const speaker_tables &t, const connections &c, crossing &w) {
    w.unsettled = t.everyone;
    w.any_mid = false;
    w.unsteady_ends = 0;
    w.short_ends = 0;
    for (int s = 0; s < t.n; ++s) {
        w.kept[s] = 0;
        w.kept_long[s] = 0;
        w.kept_mid[s] = 0;
        const vec3 v = t.dir[s];
        const vec3 helper = fabsf(v.x) < 0.6f ? vec3{1.0f, 0.0f, 0.0f} : vec3{0.0f, 1.0f, 0.0f};
        const vec3 ax = unit(cross(v, helper));
        const vec3 ay = cross(v, ax);
        w.axis_x[s] = ax;
        w.axis_y[s] = ay;
        // Only the angles of connected rows are read (the rows through the
        // gaps, and the kept ones): none where s has none.
        if (gap_by_gap && c.link[s]) {
            for (int base = 0; base < t.n; base += 4) {
                const float4 x = load4(t.xs + base);
                const float4 y = load4(t.ys + base);
                const float4 z = load4(t.zs + base);
                store4(w.around[s] + base, angle_lanes(x * ax.x + y * ax.y + z * ax.z, x * ay.x + y * ay.y + z * ay.z));
            }
        }
        w.fan_size[s] = 0;
        for (int e = 0; e < FAN_MOST; ++e) w.fan_angle[s][e] = INFINITY;
        w.open[s] = c.link[s];
        w.doomed[s] = 0;
        w.batched[s] = -1;
    }
}

// The angle of the direction of u around s (see angle_lanes): from the
// table where it is kept, else as each lane of angle_lanes computes it.
template <bool gap_by_gap>
__attribute__((always_inline)) inline float angle_around(const speaker_tables &t, const crossing &w, int s, int u) {
    if (gap_by_gap) return w.around[s][u];
    const float x = dot(t.dir[u], w.axis_x[s]);
    const float y = dot(t.dir[u], w.axis_y[s]);
    const int west = !(x >= 0.0f);
    const int south = !(y >= 0.0f);
    const float ax = fabsf(x);
    const float ay = fabsf(y);
    const float lead = (west ^ south) ? ax : ay;
    return static_cast<float>(2 * south + (west ^ south)) + lead / (ax + ay);
}

// The number of entries of the fan of s whose angle is `angle` or less, four
// at a time (the unused ones are infinite).
inline int entries_up_to(const crossing &w, int s, float angle) {
    const float4 limit = splat(angle);
    int count = 0;
    for (int e = 0; e < w.fan_size[s]; e += 4) {
        const unsigned lanes = lane_bits(load4(w.fan_angle[s] + e) <= limit);
        count += static_cast<int>((0x4332322132212110ull >> (4 * lanes)) & 15u);
    }
    return count;
}

// Adds u to the fan of s in its order; returns its entry, or -1 when the
// fan is full (it then stays as it is).
template <bool gap_by_gap>
int join_fan(const speaker_tables &t, crossing &w, int s, int u) {
    const int size = w.fan_size[s];
    if (size == FAN_MOST) return -1;
    const float angle = angle_around<gap_by_gap>(t, w, s, u);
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

// The fan gap of s towards the angle `angle`: the entry after the last
// entry up to that angle (the first after the last), the gap being the row
// between that entry and the one before it. Precondition: the fan holds two
// entries or more.
inline int gap_towards(const crossing &w, int s, float angle) {
    const int next = entries_up_to(w, s, angle);
    return next == w.fan_size[s] ? 0 : next;
}

// The two neighbours of gap e of the fan of s: entries e - 1 (the last, for
// e = 0) and e.
inline int gap_first(const crossing &w, int s, int e) { return w.fan[s][(e == 0 ? w.fan_size[s] : e) - 1]; }
inline int gap_second(const crossing &w, int s, int e) { return w.fan[s][e]; }

// Whether the kept row between the two neighbours of `from` on either side
// of the direction of `to` (next to each other in the fan of `from`)
// crosses a–b, `from` and `to` being a and b in either order: an arc from
// `from` leaves the triangles around it there, so when a row crosses a–b
// at all, this one usually does. It is tested as crossed_by_kept tests a
// row (the side test of its ends against the plane of a–b, then
// arcs_cross_at); the fan only chooses it. It ends neither at a nor at b,
// which are not yet kept together.
template <bool gap_by_gap>
bool crossed_by_fan(const speaker_tables &t, const crossing &w, int a, int b, int from, int to) {
    const int size = w.fan_size[from];
    if (size < 2) return false;
    const int e = gap_towards(w, from, angle_around<gap_by_gap>(t, w, from, to));
    const int u = gap_first(w, from, e);
    const int v = gap_second(w, from, e);
    if (!(w.kept_long[u] & bit(v))) return false;
    const int k = u < v ? u : v;
    const int l = u < v ? v : u;
    const vec3 n_ab = t.normal(t.pair(a, b));
    const float hk = dot(n_ab, t.dir[k]);
    const float hl = dot(n_ab, t.dir[l]);
    if (decided(side_verdict(hk, hl, t.is_steady(k, l)))) return false;
    return arcs_cross_at(t, k, l, a, b, hk, hl, false);
}

// Whether every row between neighbours of s in its fan is kept (so the
// triangles around s close).
bool fan_closed(const crossing &w, int s) {
    const int size = w.fan_size[s];
    if (size < 3) return false;
    for (int e = 0; e < size; ++e) {
        if (!(w.kept_long[gap_first(w, s, e)] & bit(gap_second(w, s, e)))) return false;
    }
    return true;
}

// Three coordinates, four lanes each.
struct lanes3 {
    float4 x;
    float4 y;
    float4 z;
};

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
    float4 x = load4(t.dir4[lane_b[0]]);
    float4 y = load4(t.dir4[lane_b[1]]);
    float4 z = load4(t.dir4[lane_b[2]]);
    float4 unused = load4(t.dir4[lane_b[3]]);
    transpose(x, y, z, unused);
    return {x, y, z};
}

// The clear crossing (clear_verdict, §3) of rows s–b, four b at a time
// (`b`: their directions), and rows k–l, one for each lane (their ends,
// their normal n_kl, and hs = n_kl · v_s as arcs_cross_at computes it, or
// 0 where the lane may not be clear): the lanes that cross; `with_tilt`
// (both rows sturdy in every lane): also those that cross at a slant
// (tilt_verdict, §14), whose answer is the same product. Lanes compute as
// the scalar steps do: the heights above the plane of s–b use
// unit(v_s × v_b), the normal of the pair or (for b < s) its exact
// negative, which negates each height exactly, and the planes' meeting
// vector n_kl × n_sb with it, so changes neither test nor its answer (they
// read the heights' magnitudes, their opposite signs and the meeting
// vector's length only).
template <bool with_tilt>
__attribute__((always_inline)) inline int4 clear_crossings(vec3 vs, lanes3 b, lanes3 k, lanes3 l, lanes3 n, float4 hs,
                                                           unsigned lanes) {
    // unit(v_s × v_b), as measure_pairs computes it.
    const float4 cx = vs.y * b.z - vs.z * b.y;
    const float4 cy = vs.z * b.x - vs.x * b.z;
    const float4 cz = vs.x * b.y - vs.y * b.x;
    const float4 cross_length = lane_sqrt(cx * cx + cy * cy + cz * cz);
    const float4 mx = cx / cross_length;
    const float4 my = cy / cross_length;
    const float4 mz = cz / cross_length;
    const float4 hk = mx * k.x + my * k.y + mz * k.z;
    const float4 hl = mx * l.x + my * l.y + mz * l.z;
    const float4 hb = n.x * b.x + n.y * b.y + n.z * b.z;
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
    const float4 wx = al * k.x + ak * l.x;
    const float4 wy = al * k.y + ak * l.y;
    const float4 wz = al * k.z + ak * l.z;
    const float4 vx = ab * vs.x + as * b.x;
    const float4 vy = ab * vs.y + as * b.y;
    const float4 vz = ab * vs.z + as * b.z;
    const int4 ahead = wx * vx + wy * vy + wz * vz > splat(0.0f);
    // tilt_verdict's crossing, tried where a lane of `lanes` is not clear
    // and its product is positive: the planes meet at a sine of TILT_LEAST
    // or more, every end's height is END_OFF_LINE times the sine or more (so
    // none is at END_ON_LINE times it or less), and the ends of each row lie
    // on opposite sides of the other's plane.
    if (!with_tilt || !(lane_bits(ahead & ~clear) & lanes)) return clear & ahead;
    const float4 qx = n.y * mz - n.z * my;
    const float4 qy = n.z * mx - n.x * mz;
    const float4 qz = n.x * my - n.y * mx;
    const float4 sine_squared = qx * qx + qy * qy + qz * qz;
    const float4 off_line = splat(END_OFF_LINE) * lane_sqrt(sine_squared);
    const float4 zero = splat(0.0f);
    const int4 tilt = (sine_squared >= splat(TILT_LEAST * TILT_LEAST)) & (ak >= off_line) & (al >= off_line) &
                      (as >= off_line) & (ab >= off_line) & apart(hk, hl, zero) & apart(hs, hb, zero);
    return (clear | tilt) & ahead;
}

// Marks the rows s–b of the lanes in `crossed` doomed at b; returns them as
// a set (to be marked at s).
inline speaker_set doom_lanes(crossing &w, int s, const int *lane_b, unsigned crossed) {
    speaker_set doomed = 0;
    for (; crossed; crossed &= crossed - 1) {
        const int b = lane_b[__builtin_ctz(crossed)];
        doomed |= bit(b);
        w.doomed[b] |= bit(s);
    }
    return doomed;
}

// crossed_by_fan from s for all its open rows s–b at once, four b at a
// time, its clear crossing only (clear_crossings): each row s–b that the
// kept row of the fan gap towards b crosses clearly is marked doomed, from
// both ends.
void doom_from(const speaker_tables &t, crossing &w, int s) {
    const int size = w.fan_size[s];
    const vec3 vs = t.dir[s];
    const vec3 ax = w.axis_x[s];
    const vec3 ay = w.axis_y[s];
    speaker_set pending = w.open[s] & ~w.doomed[s] & t.sturdy[s];
    // Each gap's row k–l (k < l; all are kept, the fan being closed): v_k,
    // v_l, and n_kl with the height n_kl · v_s as arcs_cross_at computes
    // it, or 0 when the row is not sturdy (then no lane of it is clear).
    alignas(16) float gap_k[FAN_MOST][4];
    alignas(16) float gap_l[FAN_MOST][4];
    alignas(16) float gap_plane[FAN_MOST][4];
    for (int e = 0; e < size; ++e) {
        const int u = gap_first(w, s, e);
        const int v = gap_second(w, s, e);
        const int k = u < v ? u : v;
        const int l = u < v ? v : u;
        const vec3 n = t.normal(t.pair(k, l));
        for (int c = 0; c < 4; ++c) {
            gap_k[e][c] = t.dir4[k][c];
            gap_l[e][c] = t.dir4[l][c];
        }
        gap_plane[e][0] = n.x;
        gap_plane[e][1] = n.y;
        gap_plane[e][2] = n.z;
        gap_plane[e][3] = t.is_sturdy(k, l) ? dot(n, vs) : 0.0f;
    }
    speaker_set doomed = 0;
    int others[SPEAKER_CAPACITY + 3];
    const int other_count = listed_in_blocks(pending, others);
    for (int from = 0; from < other_count; from += 4) {
        // Up to four rows s–b.
        const int taken = other_count - from < 4 ? other_count - from : 4;
        const int *const lane_b = others + from;
        const auto [x, y, z] = lane_directions(t, lane_b);
        // angle_around(s, b) of each lane, and the number of fan entries up
        // to it.
        const float4 angle = angle_lanes(x * ax.x + y * ax.y + z * ax.z, x * ay.x + y * ay.y + z * ay.z);
        int4 count = {0, 0, 0, 0};
        for (int e = 0; e < size; ++e) count -= splat(w.fan_angle[s][e]) <= angle;
        // The gap of each lane (as gap_towards finds it) and its row's data.
        const int4 slot = count & (count < size);
        int e[4];
        __builtin_memcpy(e, &slot, sizeof e);
        float4 kx = load4(gap_k[e[0]]), ky = load4(gap_k[e[1]]), kz = load4(gap_k[e[2]]), kw = load4(gap_k[e[3]]);
        transpose(kx, ky, kz, kw);
        float4 lx = load4(gap_l[e[0]]), ly = load4(gap_l[e[1]]), lz = load4(gap_l[e[2]]), lw = load4(gap_l[e[3]]);
        transpose(lx, ly, lz, lw);
        float4 nx = load4(gap_plane[e[0]]), ny = load4(gap_plane[e[1]]), nz = load4(gap_plane[e[2]]),
               hs = load4(gap_plane[e[3]]);
        transpose(nx, ny, nz, hs);
        const int4 crossing = clear_crossings<false>(vs, {x, y, z}, {kx, ky, kz}, {lx, ly, lz}, {nx, ny, nz}, hs, 15u);
        doomed |= doom_lanes(w, s, lane_b, lane_bits(crossing) & ((1u << taken) - 1u));
    }
    w.doomed[s] |= doomed;
    w.batched[s] = size;
}

// Runs doom_from for s when its fan has changed since and closes.
inline void doom_when_closed(const speaker_tables &t, crossing &w, int s) {
    if (w.fan_size[s] == w.batched[s] || !(w.unsettled & bit(s))) return;
    w.unsettled &= ~bit(s);
    if (fan_closed(w, s)) doom_from(t, w, s);
}

// crossed_by_fan from s, ahead, for the open rows s–b (`pending`: open, not
// doomed, sturdy) that leave s through gap e of its fan once the gap's row
// k–l (k < l, sturdy) is kept, four b at a time, its clear crossing only
// (clear_crossings): each row s–b that k–l crosses clearly is marked
// doomed, from both ends. Each open row is so tried about once for each gap
// it leaves through, when that gap closes, instead of once at its own turn.
// A row leaves through gap e when its angle around s lies from that of
// entry e - 1 up to (not including) that of entry e, as gap_towards finds
// it.
__attribute__((noinline)) void doom_rows_through(const speaker_tables &t, crossing &w, int s, int e, int k, int l,
                                                 speaker_set pending) {
    // The rows through the gap: entry e - 1 (the last, for e = 0) up to
    // entry e, or for gap 0 the angles outside entries 0 to the last (NaN
    // among them, as gap_towards counts it).
    const int size = w.fan_size[s];
    const float first_angle = w.fan_angle[s][(e == 0 ? size : e) - 1];
    const float last_angle = w.fan_angle[s][e];
    // A gap of half a turn or more (2 in angle_lanes' numbers) does not face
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
    const vec3 vs = t.dir[s];
    const vec3 vk = t.dir[k];
    const vec3 vl = t.dir[l];
    const vec3 n = t.normal(t.pair(k, l));
    const float hs = dot(n, vs);
    int others[SPEAKER_CAPACITY + 3];
    const int other_count = listed_in_blocks(through, others);
    speaker_set doomed = 0;
    for (int first = 0; first < other_count; first += 4) {
        const int taken = other_count - first < 4 ? other_count - first : 4;
        const int *const lane_b = others + first;
        const unsigned lanes = (1u << taken) - 1u;
        const int4 crossing = clear_crossings<true>(
            vs, lane_directions(t, lane_b), {splat(vk.x), splat(vk.y), splat(vk.z)},
            {splat(vl.x), splat(vl.y), splat(vl.z)}, {splat(n.x), splat(n.y), splat(n.z)}, splat(hs), lanes);
        doomed |= doom_lanes(w, s, lane_b, lane_bits(crossing) & lanes);
    }
    w.doomed[s] |= doomed;
}

// doom_rows_through for gap e of the fan of s where its row is kept and
// sturdy and s has open rows that are sturdy and not doomed (the call is
// left out for most gaps).
__attribute__((always_inline)) inline void doom_through(const speaker_tables &t, crossing &w, int s, int e) {
    const int u = gap_first(w, s, e);
    const int v = gap_second(w, s, e);
    if (!(w.kept_long[u] & bit(v))) return;
    const int k = u < v ? u : v;
    const int l = u < v ? v : u;
    if (!t.is_sturdy(k, l)) return;
    const speaker_set pending = w.open[s] & ~w.doomed[s] & t.sturdy[s];
    if (pending) doom_rows_through(t, w, s, e, k, l, pending);
}

// After u joined the fan of s at entry `at`: the two gaps beside it (the
// same row for a fan of two, through either side), each tried where its row
// is kept.
inline void doom_beside(const speaker_tables &t, crossing &w, int s, int at) {
    const int size = w.fan_size[s];
    if (at < 0 || size < 2) return;
    doom_through(t, w, s, at);
    doom_through(t, w, s, at + 1 == size ? 0 : at + 1);
}

// After the row a–b is kept: the gaps between a and b in the fans of
// `others` (loudspeakers with both in their fans, or not) where a and b are
// next to each other.
void doom_between(const speaker_tables &t, crossing &w, int a, int b, speaker_set others) {
    for (; others; others &= others - 1) {
        const int s = lowest(others);
        const int size = w.fan_size[s];
        if (size < 2) continue;
        int at = 0;
        while (at < size && w.fan[s][at] != a) ++at;
        if (at == size) continue;
        const int next = at + 1 == size ? 0 : at + 1;
        const int before = (at == 0 ? size : at) - 1;
        if (w.fan[s][next] == b) doom_through(t, w, s, next);
        if (w.fan[s][before] == b) doom_through(t, w, s, at);
    }
}

// crossed_by_kept in one sweep, for a row that its fans did not find
// crossed (most such rows are kept): every kept_long row with both ends in
// the ellipse around a and b that crossed_by_kept works out, where both
// ends of any row crossing a–b lie, and not ruled out by the side test of
// its ends against the plane of a–b is tested, each once. The order of the
// tries differs, the answer does not.
//
// A row that the side test leaves has an end not over the plane and one not
// under it, unless it is unsteady (then both ends may lie on one side): so
// the rows are found from the fewer of those ends, each row once (from its
// lower end where both are among them), and the unsteady ones apart.
bool crossed_near(const speaker_tables &t, const crossing &w, int a, int b, speaker_set zone) {
    alignas(16) float height[SPEAKER_BLOCKS * 4];
    const plane_sides sides = block_heights(t, t.normal(t.pair(a, b)), zone, height);
    const speaker_set not_over = zone & ~sides.over;
    const speaker_set not_under = zone & ~sides.under;
    const bool from_not_over = bit_count(not_over) <= bit_count(not_under);
    // The ends the rows are found from, and the other side (whose steady
    // rows from an end on it are ruled out).
    const speaker_set ends = from_not_over ? not_over : not_under;
    const speaker_set other = from_not_over ? sides.under : sides.over;
    // The side test of a and b against a row's plane, arcs_cross_at's first
    // step, taken here: most rows tried end there, and so without a call.
    const vec3 va = t.dir[a];
    const vec3 vb = t.dir[b];
    const bool ab_steady = t.is_steady(a, b);
    for (speaker_set ks = ends; ks; ks &= ks - 1) {
        const int k = lowest(ks);
        speaker_set ls = w.kept_long[k] & zone & ~(ends & ~above(k));
        if (other & bit(k)) ls &= ~(other & t.steady[k]);
        for (; ls; ls &= ls - 1) {
            const int l = lowest(ls);
            const int first = k < l ? k : l;
            const int second = k < l ? l : k;
            const vec3 n_kl = t.normal(t.pair(first, second));
            if (decided(side_verdict(dot(n_kl, va), dot(n_kl, vb), ab_steady))) continue;
            if (arcs_cross_at(t, first, second, a, b, height[first], height[second], false)) return true;
        }
    }
    // Unsteady rows with both ends on the side the search did not start
    // from.
    const speaker_set far_side = zone & ~ends;
    for (speaker_set ks = far_side & w.unsteady_ends; ks; ks &= ks - 1) {
        const int k = lowest(ks);
        for (speaker_set ls = w.kept_long[k] & far_side & above(k) & ~t.steady[k]; ls; ls &= ls - 1) {
            const int l = lowest(ls);
            if (arcs_cross_at(t, k, l, a, b, height[k], height[l], false)) return true;
        }
    }
    return false;
}

// Marks row a–b reached.
inline void close_row(crossing &w, int a, int b) {
    w.open[a] &= ~bit(b);
    w.open[b] &= ~bit(a);
}

// Whether a long row is marked crossed already (then it is reached).
inline bool crossed_ahead(crossing &w, const pair_row &row) {
    if (!can_cross(row.distance) || !(w.doomed[row.first] & bit(row.second))) return false;
    close_row(w, row.first, row.second);
    return true;
}

// Whether a row kept so far crosses the long row a–b (§0), which is not
// doomed: crossed by the row its fans point to (when `fans`), or by any
// kept row near it. The last search takes crossed_by_kept and its
// sets where short kept rows have SHORT_ENDS_ABOUT ends or more in the row's
// zone (or the row is short itself, `is_mid`), crossed_near elsewhere: the
// answer is the same.
template <bool gap_by_gap>
inline bool crossed_by_earlier(const speaker_tables &t, crossing &w, int a, int b, bool fans, bool is_mid) {
    if (fans) {
        if (!gap_by_gap) {
            doom_when_closed(t, w, a);
            if (w.doomed[a] & bit(b)) return true;
            doom_when_closed(t, w, b);
            if (w.doomed[a] & bit(b)) return true;
        }
        if (crossed_by_fan<gap_by_gap>(t, w, a, b, a, b) || crossed_by_fan<gap_by_gap>(t, w, a, b, b, a)) return true;
    }
    // Where no short row is kept and a–b is not short, crossed_near takes
    // the row: it needs only the ellipse, which alone bounds the ends of a
    // crossing row (§10).
    if (!is_mid && !w.short_ends) return crossed_near(t, w, a, b, ellipse_of(t, a, b));
    const crossing_zone zone = zone_of(t, a, b);
    const bool short_rows_about = is_mid || bit_count(zone.ellipse & w.short_ends) >= SHORT_ENDS_ABOUT;
    return short_rows_about ? crossed_by_kept(t, w, a, b, zone) : crossed_near(t, w, a, b, zone.ellipse);
}

// Phase 3 for the row reached next (see remove_crossings).
template <bool gap_by_gap>
__attribute__((noinline)) void reach_row(const speaker_tables &t, crossing &w, pair_row row) {
    const int a = row.first;
    const int b = row.second;
    const float alpha = row.distance;      // arc_of(a, b)
    const bool is_long = can_cross(alpha); // §9: a short row crosses nothing
    // Most long rows are found crossed ahead.
    if (crossed_ahead(w, row)) return;
    const bool is_mid = is_long && is_short(alpha, t.is_steady(a, b));
    // Once short rows are kept anywhere, only rows of DENSE_FAN_ARC or
    // more use the fans: the shorter ones are mostly kept. Once a row is
    // dense, every later one is (any_mid and short_ends are never cleared).
    const bool dense = w.any_mid || w.short_ends || is_mid;
    const bool fans = !dense || alpha >= DENSE_FAN_ARC;
    const bool crossed = is_long && crossed_by_earlier<gap_by_gap>(t, w, a, b, fans, is_mid);
    close_row(w, a, b);
    if (crossed) return;
    if (!gap_by_gap && is_long && fans) {
        join_fan<false>(t, w, a, b);
        join_fan<false>(t, w, b, a);
        w.unsettled |= bit(a) | bit(b);
    }
    w.kept[a] |= bit(b);
    w.kept[b] |= bit(a);
    if (is_long) {
        // The loudspeakers that may hold both a and b in their fans (fans
        // hold kept long rows only).
        const speaker_set between = w.kept_long[a] & w.kept_long[b];
        if (!gap_by_gap) w.unsettled |= between;
        w.kept_long[a] |= bit(b);
        w.kept_long[b] |= bit(a);
        if (alpha < MEET_FIRST) w.short_ends |= bit(a) | bit(b);
        if (!t.is_steady(a, b)) w.unsteady_ends |= bit(a) | bit(b);
        // The fan gaps that this row closes, and those beside it in the fans
        // of a and b.
        if (gap_by_gap) {
            doom_between(t, w, a, b, between);
            if (fans) {
                doom_beside(t, w, a, join_fan<true>(t, w, a, b));
                doom_beside(t, w, b, join_fan<true>(t, w, b, a));
            }
        }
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
__attribute__((always_inline)) inline int sorted_bucket(crossing &w, const pair_table &table, int b, pair_row *rows) {
    int count = 0;
    for (int r = b == 0 ? 0 : table.bucket_end[b - 1]; r < table.bucket_end[b]; ++r) {
        const pair_row row = table.scratch[r];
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

// Phase 3 with the fans swept gap by gap or when closed (see
// remove_crossings).
template <bool gap_by_gap>
void reach_rows(const speaker_tables &t, const connections &c, const pair_table &table, crossing &w) {
    start_fans<gap_by_gap>(t, c, w);
    if (!table.bucketed) {
        for (int r = 0; r < table.row_count; ++r) reach_row<gap_by_gap>(t, w, table.rows[r]);
        return;
    }
    pair_row rows[BUCKET_MOST];
    for (int b = 0; b < SORT_BUCKETS; ++b) {
        const int count = sorted_bucket(w, table, b, rows);
        for (int r = 0; r < count; ++r) reach_row<gap_by_gap>(t, w, rows[r]);
    }
}

// Whether some direction along an axis (of the six) has no loudspeaker
// within EMPTY_CAP_COSINE of it: every v_s · d below it.
bool has_empty_cap(const speaker_tables &t) {
    float4 most[6];
    for (int c = 0; c < 6; ++c) most[c] = splat(-1.0f);
    const auto keep_most = [](float4 &so_far, float4 v) { so_far = select(v > so_far, v, so_far); };
    for (int base = 0; base < t.n; base += 4) {
        const float4 x = load4(t.xs + base);
        const float4 y = load4(t.ys + base);
        const float4 z = load4(t.zs + base);
        keep_most(most[0], x);
        keep_most(most[1], -x);
        keep_most(most[2], y);
        keep_most(most[3], -y);
        keep_most(most[4], z);
        keep_most(most[5], -z);
    }
    int empty = 0;
    for (int c = 0; c < 6; ++c) empty |= lane_bits(most[c] >= splat(EMPTY_CAP_COSINE)) == 0 ? 1 : 0;
    return empty != 0;
}

// Whether the table holds rows, SHORT_ROWS_FEW of them shorter than
// MEET_FIRST or fewer. A bucketed table holds its rows by buckets of ascending
// distances, so a bucket with a row of MEET_FIRST or more is the last that
// can hold shorter ones.
bool few_short_rows(const pair_table &table) {
    int short_rows = 0;
    if (!table.bucketed) {
        const int most = table.row_count < SHORT_ROWS_FEW + 1 ? table.row_count : SHORT_ROWS_FEW + 1;
        while (short_rows < most && table.rows[short_rows].distance < MEET_FIRST) ++short_rows;
        return table.row_count > 0 && short_rows <= SHORT_ROWS_FEW;
    }
    int from = 0;
    for (int b = 0; b < SORT_BUCKETS && short_rows <= SHORT_ROWS_FEW; ++b) {
        bool last = false;
        for (int r = from; r < table.bucket_end[b] && short_rows <= SHORT_ROWS_FEW; ++r) {
            if (table.scratch[r].distance < MEET_FIRST) {
                ++short_rows;
            } else {
                last = true;
            }
        }
        if (last) break;
        from = table.bucket_end[b];
    }
    return short_rows <= SHORT_ROWS_FEW;
}

} // namespace

// Where fans close soon after their first entries (a layout about the
// whole sphere), the rows through them are swept when the whole fan has
// closed (doom_from), once; where fans at the edge of an empty cap stay
// open long (EMPTY_CAP_COSINE), their rows through the closed gaps would be
// reached one at a time, and each gap is swept as it closes (doom_through;
// the angles of all directions around each loudspeaker are then taken
// once). The two differ only in which rows are tried ahead, and when.
void remove_crossings(const speaker_tables &t, const connections &c, const pair_table &table, kept_links &result,
                      sweep_mode mode) {
    crossing w;
    w.kept = result.kept;
    const bool gap_by_gap = mode == sweep_mode::automatic
                                ? t.n >= GAP_BY_GAP_LEAST && few_short_rows(table) && has_empty_cap(t)
                                : mode == sweep_mode::gap_by_gap;
    if (gap_by_gap) {
        reach_rows<true>(t, c, table, w);
    } else {
        reach_rows<false>(t, c, table, w);
    }
}

} // namespace greedy
