// The fans of the crossing removal: around each loudspeaker s, its kept
// neighbours in the order of their direction around s. An arc from s leaves
// the triangles around s through one gap of that fan, between two
// neighbours next to each other; when a kept row crosses the arc at all, the
// row across that gap usually does. So the fan picks, for a row, the one
// kept row most worth testing first (fans.cpp), and a gap whose row is kept
// is tried at once against the open rows of s that leave through it (the
// sweeps, fan_sweeps.cpp). The fans only choose which rows are tried when:
// every answer is the crossing test's.
//
// Angles around s are numbers from 0 to 4 that grow with the angle, measured
// in the plane at right angles to v_s (see angle_lanes); only their order is
// used.
#ifndef RIG_TOOLS_SELECTION_FANS_H
#define RIG_TOOLS_SELECTION_FANS_H

#include "crossing_state.h"

namespace greedy {

// Empty fans, and the angles around each loudspeaker of every other
// direction (around).
void start_fans(const speaker_tables &t, const connections &c, crossing_state &w);

// Adds u to the fan of s in its order; returns its entry, or -1 when the
// fan is full (it then stays as it is).
int join_fan(crossing_state &w, int s, int u);

// Whether the kept row across the gap of the fan of `from` towards `to`
// crosses a–b, `from` and `to` being a and b in either order.
bool crossed_by_fan(const speaker_tables &t, const crossing_state &w, int a, int b, int from, int to);

// The sweeps (fan_sweeps.cpp). After u joined the fan of s at entry `at`
// (join_fan's answer): the two gaps beside it, each swept where its row is
// kept. After row a–b is kept: the gaps between a and b in the fans of
// `others` (loudspeakers that may hold both), which that row closes.
void sweep_gaps_beside(const speaker_tables &t, crossing_state &w, int s, int at);
void sweep_gaps_between(const speaker_tables &t, crossing_state &w, int a, int b, speaker_set others);

// The two neighbours of gap e of the fan of s: entries e - 1 (the last, for
// e = 0) and e.
inline int gap_first(const crossing_state &w, int s, int e) { return w.fan[s][(e == 0 ? w.fan_size[s] : e) - 1]; }
inline int gap_second(const crossing_state &w, int s, int e) { return w.fan[s][e]; }

} // namespace greedy

#endif
