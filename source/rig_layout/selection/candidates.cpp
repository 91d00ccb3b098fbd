// Phase 1 of the selection: the candidate triplets, those whose spread
// exceeds SPREAD_THRESHOLD, connect their sides.
#include "phases.h"

namespace greedy {

// Phase 1: connects the three sides of every candidate. The connections
// are the union of the candidates' sides, whatever the order in which the
// candidates are found; a triplet whose three cells are all set already adds
// nothing and is not tested (cells are only ever set here, so one found
// skippable stays skippable).
void connect_candidates(const speaker_tables &w, connections &c) {
    for (int s = 0; s < w.n; ++s) c.link[s] = 0;
    for (int i = 0; i < w.n; ++i) {
        for (int j = i + 1; j < w.n; ++j) {
            speaker_set thirds = above(j) & w.everyone;
            if (c.connected(i, j)) thirds &= ~(c.link[i] & c.link[j]);
            if (!thirds) continue;
            const speaker_set found = candidates_among(w, i, j, thirds);
            if (!found) continue;
            c.connect(i, j);
            c.link[i] |= found;
            c.link[j] |= found;
            for (speaker_set ks = found; ks; ks &= ks - 1) c.link[lowest(ks)] |= bit(i) | bit(j);
        }
    }
}

} // namespace greedy
