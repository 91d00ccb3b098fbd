// Sets of loudspeakers, one bit each.
#ifndef RIG_TOOLS_SELECTION_SPEAKER_SET_H
#define RIG_TOOLS_SELECTION_SPEAKER_SET_H

#include <stdint.h>

#include "../layout_types.h"

namespace greedy {

using speaker_set = uint64_t;
static_assert(SPEAKER_CAPACITY <= 64, "a speaker_set holds one bit per loudspeaker");

constexpr speaker_set bit(int s) { return speaker_set{1} << s; }

// The loudspeakers numbered above s.
constexpr speaker_set above(int s) { return ~((bit(s) << 1) - 1); }

// The number of loudspeakers in a set. Written out: for the baseline x86-64
// target the builtin is a call into the compiler's runtime library, which the
// plug-in must not need.
inline int bit_count(speaker_set set) {
    set = set - ((set >> 1) & 0x5555555555555555u);
    set = (set & 0x3333333333333333u) + ((set >> 2) & 0x3333333333333333u);
    set = (set + (set >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int>((set * 0x0101010101010101u) >> 56);
}

// Index of the lowest loudspeaker of a non-empty set.
inline int lowest(speaker_set set) { return __builtin_ctzll(set); }

} // namespace greedy

#endif
