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
void connect_candidates(const speaker_tables &w, connections &c) {
    for (int s = 0; s < w.n; ++s) c.link[s] = 0;
    for (int i = 0; i < w.n; ++i) {
        for (int j = i + 1; j < w.n; ++j) {
            speaker_set thirds = above(j) & w.everyone;
            if (c.link[i] & bit(j)) thirds &= ~(c.link[i] & c.link[j]);
            if (!thirds) continue;
            const speaker_set found = candidates_among(w, i, j, thirds);
            if (!found) continue;
            c.link[i] |= bit(j) | found;
            c.link[j] |= found;
        }
    }
    add_transpose(c.link, w.n);
}

} // namespace greedy
