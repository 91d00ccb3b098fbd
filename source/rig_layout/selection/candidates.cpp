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
    for (int s = 0; s < w.n; ++s) c.link[s] = 0;
    // The last loudspeaker has none above it.
    speaker_set full = w.n > 0 ? bit(w.n - 1) : 0;
    for (int i = 0; i < w.n; ++i) {
        speaker_set todo = above(i) & w.everyone;
        while (todo) {
            const speaker_set missing = above(i) & w.everyone & ~c.link[i];
            const speaker_set from_gap = missing ? ~(bit(63 - __builtin_clzll(missing)) - 1) : ~speaker_set{0};
            todo &= ~(c.link[i] & full & from_gap);
            if (!todo) break;
            const int j = lowest(todo);
            todo &= todo - 1;
            speaker_set thirds = above(j) & w.everyone;
            if (c.link[i] & bit(j)) thirds &= ~(c.link[i] & c.link[j]);
            if (!thirds) continue;
            const speaker_set found = candidates_among(w, i, j, thirds);
            if (!found) continue;
            c.link[i] |= bit(j) | found;
            c.link[j] |= found;
            if (!(above(j) & w.everyone & ~c.link[j])) full |= bit(j);
        }
    }
    add_transpose(c.link, w.n);
}

} // namespace greedy
