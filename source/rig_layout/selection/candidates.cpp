// Phase 1 of the selection: the candidate triplets, those whose spread
// exceeds SPREAD_THRESHOLD, connect their sides.
#include "phases.h"

namespace greedy {

// Phase 1: connects the three sides of every candidate. The connections
// are the union of the candidates' sides, whatever the order in which the
// candidates are found; a triplet whose three cells are all set already adds
// nothing and is not tested (cells are only ever set here, so one found
// skippable stays skippable). The loop reads only the bits of each row
// above its own loudspeaker (pair i < j's cell in row i, the thirds above j
// in rows i and j), so it sets only those, and the rows take their mirror
// bits at the end.
//
// Pair i < j has no third to test when its cell is set and rows i and j
// both hold every loudspeaker above j. Row i holds every one above j
// exactly when j is at least its highest missing loudspeaker (`gap`); row
// j's upper bits change only at pair (i, j) itself, so whether it holds all
// above j (`full`) is kept from there. Such pairs are passed over without a
// look; row i only gains bits, so a pair passed over would have been
// skipped when reached.
void connect_candidates(const speaker_tables &w, connections &c) {
    const int n = w.n;
    const speaker_set everyone = w.everyone;
    for (int s = 0; s < n; ++s) c.link[s] = 0;
    // The last loudspeaker has none above it.
    speaker_set full = n > 0 ? bit(n - 1) : 0;
    // The pairs (i, j) passed over: j in row i and in `full`, at or above
    // row i's highest gap.
    const auto passed_over = [&](int i) {
        const speaker_set missing = above(i) & everyone & ~c.link[i];
        const speaker_set from_gap = missing ? ~(bit(63 - __builtin_clzll(missing)) - 1) : ~speaker_set{0};
        return c.link[i] & full & from_gap;
    };
    for (int i = 0; i < n; ++i) {
        speaker_set todo = above(i) & everyone & ~passed_over(i);
        while (todo) {
            const int j = lowest(todo);
            todo &= todo - 1;
            speaker_set thirds = above(j) & everyone;
            if (c.link[i] & bit(j)) thirds &= ~(c.link[i] & c.link[j]);
            if (!thirds) continue;
            const speaker_set found = candidates_among(w, i, j, thirds);
            if (!found) continue;
            c.link[i] |= bit(j) | found;
            c.link[j] |= found;
            if (!(above(j) & everyone & ~c.link[j])) full |= bit(j);
            // Only here do the pairs passed over change.
            todo &= ~passed_over(i);
        }
    }
    // Without a candidate every row is empty already.
    speaker_set any = 0;
    for (int s = 0; s < n; ++s) any |= c.link[s];
    if (any) add_transpose(c.link, n);
}

} // namespace greedy
