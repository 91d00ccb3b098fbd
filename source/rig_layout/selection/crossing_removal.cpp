// Phase 3 of the selection: the removal of crossing connections.
//
// As written, each connection still present when its row is reached removes
// every connection whose arc crosses its own. Run the other way round, with
// the same answer (docs/crossing-proofs.md, §0): a row is still present when
// reached exactly when no row kept before it crosses it. So each row, in
// table order, is kept unless a kept row crosses it:
//
//   1. known crossed already: a fan sweep found it crossed ahead
//      (fan_sweeps.cpp), as most crossed rows are;
//   2. else crossed by the kept row its fans point to (fans.cpp);
//   3. else crossed by any kept row near it (near_search.cpp).
//
// A kept row joins the fans of its ends, and the gaps it closes in any fan
// are swept. A row found crossed ahead stays crossed: the row that crosses it
// is kept and stands before it. Every test of two rows is arcs_cross_at
// (crossing_test.h): the shortcuts of crossing_shortcuts.h, then the full
// test.
#include "fans.h"
#include "near_search.h"

namespace greedy {
namespace {

// Once short rows are kept (see reach_row), only rows of at least this
// length use the fans: the shorter ones are mostly kept.
constexpr float DENSE_FAN_ARC = 0.1f;

// Nothing kept, nothing known crossed, every connected row open.
void start(const speaker_tables &t, const connections &c, crossing_state &w) {
    w.any_short_kept = false;
    w.unreliable_ends = 0;
    w.meet_first_ends = 0;
    for (int s = 0; s < t.n; ++s) {
        w.kept[s] = 0;
        w.kept_long[s] = 0;
        w.kept_short[s] = 0;
        w.open[s] = c.link[s];
        w.known_crossed[s] = 0;
    }
    start_fans(t, c, w);
}

// Marks row a–b reached.
inline void close_row(crossing_state &w, int a, int b) {
    w.open[a] &= ~bit(b);
    w.open[b] &= ~bit(a);
}

// Whether a row that can cross is known crossed (then it is reached).
inline bool crossed_ahead(crossing_state &w, const pair_row &row) {
    if (!can_cross(row.distance) || !(w.known_crossed[row.first] & bit(row.second))) return false;
    close_row(w, row.first, row.second);
    return true;
}

// Keeps row a–b: its bits, and for a row that can cross, its place in the
// fans (`fans`) and the sweeps of the gaps it closes.
void keep_row(const speaker_tables &t, crossing_state &w, int a, int b, float alpha, bool fans, bool is_short_row) {
    w.kept[a] |= bit(b);
    w.kept[b] |= bit(a);
    if (can_cross(alpha)) {
        // The loudspeakers that may hold both a and b in their fans (fans
        // hold kept rows that can cross only).
        const speaker_set between = w.kept_long[a] & w.kept_long[b];
        w.kept_long[a] |= bit(b);
        w.kept_long[b] |= bit(a);
        if (alpha < MEET_FIRST) w.meet_first_ends |= bit(a) | bit(b);
        if (!t.has_reliable_normal(a, b)) w.unreliable_ends |= bit(a) | bit(b);
        sweep_gaps_between(t, w, a, b, between);
        if (fans) {
            sweep_gaps_beside(t, w, a, join_fan(w, a, b));
            sweep_gaps_beside(t, w, b, join_fan(w, b, a));
        }
    }
    if (is_short_row) {
        w.kept_short[a] |= bit(b);
        w.kept_short[b] |= bit(a);
        w.any_short_kept = true;
    }
}

// Phase 3 for the row reached next.
__attribute__((noinline)) void reach_row(const speaker_tables &t, crossing_state &w, pair_row row) {
    const int a = row.first;
    const int b = row.second;
    const float alpha = row.distance; // arc_of(a, b)
    if (crossed_ahead(w, row)) return;
    // §9: a row that short crosses nothing, and nothing crosses it.
    const bool is_long = can_cross(alpha);
    const bool is_short_row = is_long && is_short(alpha, t.has_reliable_normal(a, b));
    // Once short rows are kept anywhere, only rows of DENSE_FAN_ARC or more
    // use the fans: the shorter ones are mostly kept. Once a row is dense,
    // every later one is (the sets of short rows only grow).
    const bool dense = w.any_short_kept || w.meet_first_ends || is_short_row;
    const bool fans = !dense || alpha >= DENSE_FAN_ARC;
    const bool crossed = is_long && ((fans && (crossed_by_fan(t, w, a, b, a, b) || crossed_by_fan(t, w, a, b, b, a))) ||
                                     crossed_by_near_row(t, w, a, b, is_short_row));
    close_row(w, a, b);
    if (!crossed) keep_row(t, w, a, b, alpha, fans, is_short_row);
}

// The rows of bucket b (see sort_pairs) in table order, less those found
// crossed ahead (which are reached so), into `rows`; returns their number.
// A stable insertion sort: rows of earlier buckets hold smaller keys, so
// sorting each bucket alone and leaving out rows keeps the order of the
// rest; a row passes only greater keys.
__attribute__((always_inline)) inline int sorted_bucket(crossing_state &w, const pair_table &table, int b,
                                                        pair_row *rows) {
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

} // namespace

void remove_crossings(const speaker_tables &t, const connections &c, const pair_table &table, kept_links &result) {
    crossing_state w;
    w.kept = result.kept;
    start(t, c, w);
    if (!table.bucketed) {
        for (int r = 0; r < table.row_count; ++r) reach_row(t, w, table.rows[r]);
        return;
    }
    pair_row rows[BUCKET_MOST];
    for (int b = 0; b < SORT_BUCKETS; ++b) {
        const int count = sorted_bucket(w, table, b, rows);
        for (int r = 0; r < count; ++r) reach_row(t, w, rows[r]);
    }
}

} // namespace greedy
