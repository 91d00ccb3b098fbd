// The layout of the "loudspeaker-matrices" message: the one contract between
// rig_layout, which sends it, and every reader (rig_check, rig_pan, hostrun,
// the fuzz targets, the tests). Every size and capacity of the message is
// written here and nowhere else.
//
//   loudspeaker-matrices DIMENSION COUNT RECORD...
//
// DIMENSION is 2 (pairs) or 3 (triplets), COUNT the loudspeakers of the
// layout; then one record per region with no count of records:
//   pair, 10 atoms:    n1 n2, the 2 x 2 inverse row by row, x1 y1 x2 y2
//   triplet, 21 atoms: n1 n2 n3, the 3 x 3 inverse row by row,
//                      the x of the three directions, their y, their z
// Loudspeaker numbers are 1-based; row k of an inverse belongs to the
// region's k-th loudspeaker.
#ifndef RIG_TOOLS_LOUDSPEAKER_MATRICES_H
#define RIG_TOOLS_LOUDSPEAKER_MATRICES_H

constexpr const char *MATRICES_SELECTOR = "loudspeaker-matrices";

// Atoms before the first record: dimension and loudspeaker count.
constexpr long MATRICES_HEADER_ATOMS = 2;
// Atoms of one record: the numbers, the inverse, the directions.
constexpr long PAIR_ATOMS = 2 + 2 * 2 + 2 * 2;
constexpr long TRIPLET_ATOMS = 3 + 3 * 3 + 3 * 3;
static_assert(PAIR_ATOMS == 10 && TRIPLET_ATOMS == 21, "the record sizes are part of the message");

// The loudspeaker table of one layout.
constexpr int SPEAKER_CAPACITY = 55;
// The host counts a message's atoms in a signed 16-bit integer.
constexpr long MESSAGE_ATOM_CAPACITY = 32767;
// The most records of each kind that one message holds.
constexpr long PAIR_RECORD_CAPACITY = (MESSAGE_ATOM_CAPACITY - MATRICES_HEADER_ATOMS) / PAIR_ATOMS;
constexpr int TRIPLET_CAPACITY = static_cast<int>((MESSAGE_ATOM_CAPACITY - MATRICES_HEADER_ATOMS) / TRIPLET_ATOMS);
static_assert(TRIPLET_CAPACITY == 1560, "2 + 21 * 1560 = 32762 atoms still fit");

// The atoms of a message with `records` regions of `dimension`.
constexpr long matrices_atom_count(int dimension, long records) {
    return MATRICES_HEADER_ATOMS + records * (dimension == 2 ? PAIR_ATOMS : TRIPLET_ATOMS);
}

#endif
