// The working state of phase 3, the crossing removal (crossing_removal.cpp),
// shared by its mechanisms: the kept rows as sets, the fans of kept
// neighbours around each loudspeaker (fans.cpp, fan_sweeps.cpp), and the rows
// known to be crossed before they are reached.
#ifndef RIG_TOOLS_SELECTION_CROSSING_STATE_H
#define RIG_TOOLS_SELECTION_CROSSING_STATE_H

#include "phases.h"

namespace greedy {

// The most kept neighbours a loudspeaker's fan holds.
constexpr int FAN_MOST = 24;

static_assert(FAN_MOST % 4 == 0, "fans are read in blocks of four angles");

// Kept rows shorter than this try the meeting-point shortcut (§6) before
// the others; the choice changes no answer.
constexpr float MEET_FIRST = 0.04f;

struct crossing_state {
    // The result: kept[a] bit b when row a–b was still connected when
    // reached; kept_long: those of them that can cross anything, longer than
    // CROSSES_NOTHING_ARC (§9); kept_short: those of them that are short
    // (is_short: SHORT_ARC or less, with a reliable normal).
    speaker_set *kept;
    speaker_set kept_long[SPEAKER_CAPACITY];
    speaker_set kept_short[SPEAKER_CAPACITY];
    bool any_short_kept; // some kept_short bit is set
    // The ends of kept_long rows without a reliable normal.
    speaker_set unreliable_ends;
    // The ends of kept_long rows shorter than MEET_FIRST.
    speaker_set meet_first_ends;
    // The kept neighbours of each loudspeaker s in the order of their
    // direction around s (see fans.h), up to FAN_MOST of them, with those
    // angles. Unused angles are infinite (so no angle counts them as below
    // it).
    uint8_t fan[SPEAKER_CAPACITY][FAN_MOST];
    alignas(16) float fan_angle[SPEAKER_CAPACITY][FAN_MOST];
    int fan_size[SPEAKER_CAPACITY];
    // around[s][u]: the angle of the direction of u around s, for every u
    // where s has connected rows; NaN for u = s and beyond the last
    // loudspeaker.
    alignas(16) float around[SPEAKER_CAPACITY][SPEAKER_BLOCKS * 4];
    // open[s] bit u: row s–u is connected and not yet reached;
    // known_crossed[s] bit u: a kept row crosses s–u (found by a fan sweep).
    speaker_set open[SPEAKER_CAPACITY];
    speaker_set known_crossed[SPEAKER_CAPACITY];
};

} // namespace greedy

#endif
