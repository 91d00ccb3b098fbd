// The near search of the crossing removal (see near_search.h). Two searches
// give the same answer: crossed_in_ellipse, from the side test alone, and
// crossed_in_zone, which also rules rows out by sets (the short arcs and the
// meeting point) where short kept rows are about and those sets pay.
#include "near_search.h"

#include "crossing_test.h"

namespace greedy {
namespace {

// The margins of the zone of a row where the ends of the kept rows that can
// cross it lie (§10).
constexpr float REACH_MARGIN = 0.005f;
constexpr float ELLIPSE_MARGIN = 0.02f;

// Where short kept rows have this many ends in a row's zone or more, the
// search with their sets pays (see crossed_by_near_row): one close pair alone
// does not make a layout dense.
constexpr int MEET_FIRST_ENDS_ABOUT = 3;

// Where the ends of every kept row that crosses a–b lie (see
// crossed_in_zone), four loudspeakers at a time: `reach`, the loudspeakers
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
// `flats`). Always inlined: as a call it keeps crossed_in_ellipse out of the row
// loop (its stack frame then counts against the inliner's limit), some
// 0.5% more instructions there.
__attribute__((always_inline)) inline plane_sides measure_heights(const speaker_tables &t, vec3 n_ab, speaker_set set,
                                                                  bool flats, plane_sides sides, float *height) {
    for (; set; set &= set - 1) {
        const int s = lowest(set);
        const float h = dot(n_ab, t.dir(s));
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
    plane_sides sides = {0, 0, 0};
    for (speaker_set left = set; left;) {
        const int base = lowest(left) & ~3;
        const float4 h = lane_dot(t.block(base), n_ab);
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
// Only kept rows that can cross are tried: those longer than
// CROSSES_NOTHING_ARC (§9), with both ends in the zone of a–b (§10: within 2 alpha +
// REACH_MARGIN of a and b, the rows found only in the last scan within the
// ellipse 3 alpha + ELLIPSE_MARGIN), and not ruled out by the side test, the
// meeting point or the short arcs (§2, §6, §4, §5), which are taken as sets
// before the test.
// The order of the tries does not change the answer: first the rows between
// kept neighbours of a, then of b (the arc leaves a and b through them when
// it is crossed at all, so a long arc that is crossed is usually found
// there), then the others, each row tried once.
// It serves rows where short rows (SHORT_ARC, MEET_FIRST) are about, for
// which the short-arc and meeting-point sets are worth their work; elsewhere
// crossed_in_ellipse gives the same answer with less.
bool crossed_in_zone(const speaker_tables &t, const crossing_state &w, int a, int b, const crossing_zone &zones) {
    const speaker_set zone = zones.reach;
    const speaker_set fan_a = w.kept_long[a] & zone;
    const speaker_set fan_b = w.kept_long[b] & zone;
    // Rows whose two ends lie more than SIDE_MARGIN on one side of the plane
    // of a–b, and whose |v_k × v_l| is at least RELIABLE_NORMAL_CROSS, cross nothing
    // here (the side test): they are left out by sets. Sides are taken as
    // the tries reach new loudspeakers.
    const vec3 n_ab = t.normal(t.pair(a, b));
    plane_sides sides = {0, 0, 0};
    float height[SPEAKER_CAPACITY];
    // Short arcs (the shortcut): when a–b is short and reliable, a reliable
    // row crosses it only with both ends flat to its plane; a kept short row
    // crosses it only with both ends flat.
    const bool ab_short = is_short(t.arc_of(a, b), t.has_reliable_normal(a, b));
    const bool short_rows = ab_short || w.any_short_kept;
    const bool meets = w.meet_first_ends != 0;
    // Tries the kept rows k–l with both ends in `set` (sides taken), k < l,
    // but not those with both ends in `done_1` or both in `done_2` (tried
    // already). A row with an end at the meeting point (§6, from
    // its ends' heights above the plane of a–b) crosses nothing either; a
    // short one (below MEET_FIRST), where that is common, is left out before
    // the test.
    const auto crossed_within = [&](speaker_set set, speaker_set done_1, speaker_set done_2) {
        // When a–b is short, the filters below leave a lower end k that is
        // not flat only its unreliable rows: such k are not visited.
        speaker_set from = set;
        if (ab_short) from &= sides.flat | w.unreliable_ends;
        for (speaker_set ks = from; ks; ks &= ks - 1) {
            const int k = lowest(ks);
            // Each filter below applies when k is in its set, as masks
            // rather than branches (memberships follow no pattern).
            const auto when_k_in = [k](speaker_set of) { return of & (speaker_set{0} - ((of >> k) & 1u)); };
            speaker_set ls = w.kept_long[k] & set & above(k);
            ls &= ~when_k_in(done_1);
            ls &= ~when_k_in(done_2);
            ls &= ~(when_k_in(sides.over) & t.reliable_normal[k]);
            ls &= ~(when_k_in(sides.under) & t.reliable_normal[k]);
            if (short_rows) {
                // k flat: leave out kept short rows to an end off the plane
                // and, when a–b is short, reliable rows to such an end; k
                // not flat: every kept short row, and every reliable row.
                const speaker_set flat_with_k = when_k_in(sides.flat);
                ls &= ~(w.kept_short[k] & ~flat_with_k);
                if (ab_short) ls &= flat_with_k | ~t.reliable_normal[k];
            }
            for (; ls; ls &= ls - 1) {
                const int l = lowest(ls);
                // A short reliable arc (a–b or k–l) crosses nothing when the
                // planes meet at a sine of MEET_SINE or more (see
                // arcs_cross_at), tried here before the rest.
                if (decided(meet_sine_verdict(short_rows && (ab_short || (w.kept_short[k] & bit(l))),
                                              t.normal(t.pair(k, l)), n_ab))) {
                    continue;
                }
                bool meet_done = false;
                if (meets) {
                    const float beta = t.arc_of(k, l);
                    meet_done = beta < MEET_FIRST;
                    if (meet_done && decided(meet_end_verdict(height[k], height[l], beta, t.has_reliable_normal(k, l))))
                        continue;
                }
                if (arcs_cross_at(t, k, l, a, b, height[k], height[l], meet_done)) return true;
            }
        }
        return false;
    };
    sides = measure_heights(t, n_ab, fan_a, short_rows, sides, height);
    if (crossed_within(fan_a, 0, 0)) return true;
    sides = measure_heights(t, n_ab, fan_b & ~fan_a, short_rows, sides, height);
    if (crossed_within(fan_b, fan_a, 0)) return true;
    const speaker_set rest = zones.ellipse;
    sides = measure_heights(t, n_ab, rest & ~(fan_a | fan_b), short_rows, sides, height);
    return crossed_within(rest, fan_a, fan_b);
}

// crossed_in_zone in one pass, for a row that its fans did not find
// crossed (most such rows are kept): every kept_long row with both ends in
// the ellipse around a and b that crossed_in_zone works out, where both
// ends of any row crossing a–b lie, and not ruled out by the side test of
// its ends against the plane of a–b is tested, each once. The order of the
// tries differs, the answer does not.
//
// A row that the side test leaves has an end not over the plane and one not
// under it, unless its normal is not reliable (then both ends may lie on one
// side): so
// the rows are found from the fewer of those ends, each row once (from its
// lower end where both are among them), and those without a reliable
// normal apart.
bool crossed_in_ellipse(const speaker_tables &t, const crossing_state &w, int a, int b, speaker_set zone) {
    alignas(16) float height[SPEAKER_BLOCKS * 4];
    const plane_sides sides = block_heights(t, t.normal(t.pair(a, b)), zone, height);
    const speaker_set not_over = zone & ~sides.over;
    const speaker_set not_under = zone & ~sides.under;
    const bool from_not_over = bit_count(not_over) <= bit_count(not_under);
    // The ends the rows are found from, and the other side (whose reliable
    // rows from an end on it are ruled out).
    const speaker_set ends = from_not_over ? not_over : not_under;
    const speaker_set other = from_not_over ? sides.under : sides.over;
    // The side test of a and b against a row's plane, arcs_cross_at's first
    // step, taken here: most rows tried end there, and so without a call.
    const vec3 va = t.dir(a);
    const vec3 vb = t.dir(b);
    const bool ab_reliable = t.has_reliable_normal(a, b);
    for (speaker_set ks = ends; ks; ks &= ks - 1) {
        const int k = lowest(ks);
        speaker_set ls = w.kept_long[k] & zone & ~(ends & ~above(k));
        if (other & bit(k)) ls &= ~(other & t.reliable_normal[k]);
        for (; ls; ls &= ls - 1) {
            const int l = lowest(ls);
            const int first = k < l ? k : l;
            const int second = k < l ? l : k;
            const vec3 n_kl = t.normal(t.pair(first, second));
            if (decided(side_verdict(dot(n_kl, va), dot(n_kl, vb), ab_reliable))) continue;
            if (arcs_cross_at(t, first, second, a, b, height[first], height[second], false)) return true;
        }
    }
    // Unreliable rows with both ends on the side the search did not start
    // from.
    const speaker_set far_side = zone & ~ends;
    for (speaker_set ks = far_side & w.unreliable_ends; ks; ks &= ks - 1) {
        const int k = lowest(ks);
        for (speaker_set ls = w.kept_long[k] & far_side & above(k) & ~t.reliable_normal[k]; ls; ls &= ls - 1) {
            const int l = lowest(ls);
            if (arcs_cross_at(t, k, l, a, b, height[k], height[l], false)) return true;
        }
    }
    return false;
}

} // namespace

// Where no kept row is shorter than MEET_FIRST and a–b is not short,
// crossed_in_ellipse takes the row: it needs only the ellipse, which alone bounds
// the ends of a crossing row (§10). Else crossed_in_zone and its sets where
// such short kept rows have MEET_FIRST_ENDS_ABOUT ends or more in the row's
// zone (or the row is short itself), crossed_in_ellipse elsewhere.
bool crossed_by_near_row(const speaker_tables &t, const crossing_state &w, int a, int b, bool is_short_row) {
    if (!is_short_row && !w.meet_first_ends) return crossed_in_ellipse(t, w, a, b, ellipse_of(t, a, b));
    const crossing_zone zone = zone_of(t, a, b);
    const bool short_rows_about = is_short_row || bit_count(zone.ellipse & w.meet_first_ends) >= MEET_FIRST_ENDS_ABOUT;
    return short_rows_about ? crossed_in_zone(t, w, a, b, zone) : crossed_in_ellipse(t, w, a, b, zone.ellipse);
}

} // namespace greedy
