// The near search of the crossing removal: whether some kept row crosses a
// row, searched among the kept rows whose two ends lie in the zone where the
// ends of any crossing row must lie (docs/crossing-proofs.md, §10).
#ifndef RIG_TOOLS_SELECTION_NEAR_SEARCH_H
#define RIG_TOOLS_SELECTION_NEAR_SEARCH_H

#include "crossing_state.h"

namespace greedy {

// Whether a row kept so far crosses the row a–b (a < b, longer than
// CROSSES_NOTHING_ARC); `is_short_row`: a–b is short (is_short). Each kept
// row k–l is tested as phase 3 tests it, arcs_cross(k, l, a, b), each once.
bool crossed_by_near_row(const speaker_tables &t, const crossing_state &w, int a, int b, bool is_short_row);

} // namespace greedy

#endif
