// A plain, literal transcription of the triplet selection and the triplet
// matrices, for tests and the benchmark only: slow and easy to check against
// the written steps line by line. The production code must agree with it bit
// for bit.
#ifndef RIG_TOOLS_TESTS_REFERENCE_SELECTION_H
#define RIG_TOOLS_TESTS_REFERENCE_SELECTION_H

#include <array>
#include <vector>

#include "rig_layout.h"

namespace reference {

using triplet = std::array<int, 3>;

// The four phases on the first n loudspeakers, with their own geometry
// tests, a list appended to by walking from its head, the pair table built
// by insertion and every pair tested for crossings. n is at most
// SPEAKER_CAPACITY.
//
// `quick` takes the two liberties that the steps themselves grant, for tests
// that compare thousands of layouts: appends keep a tail pointer (the same
// list without the quadratic walk), and the crossing removal tests only
// pairs still connected (clearing a cleared cell changes nothing).
std::vector<triplet> select_triplets(const t_speaker *speakers, int n, bool quick = false);

// The crossing test of two arcs, every angle taken as written.
int arcs_cross(int i, int j, int k, int l, const t_speaker *speakers);

// One atom of the message, as the panner receives it.
struct atom {
    short type;
    long long integer;
    double real;
};

// The "loudspeaker-matrices" atoms for the triplets, in their order; a
// triplet whose inverse is not all finite is left out. Empty when no
// triplet is left or more than TRIPLET_CAPACITY are (nothing is sent then).
std::vector<atom> triplet_message(const t_speaker *speakers, int n, const std::vector<triplet> &triplets);

} // namespace reference

#endif
