// The phases of the greedy selection and what each hands to the next; the
// driver (select_triplets.cpp) runs them in order. Each phase reads the
// tables (tables.h) and its predecessors' results as const and writes only
// its own result.
#ifndef RIG_TOOLS_SELECTION_PHASES_H
#define RIG_TOOLS_SELECTION_PHASES_H

#include "../triangulation.h"
#include "tables.h"

namespace greedy {

// Phase 1's result, the connection matrix: link[a] bit b when a and b are
// sides of a candidate (symmetric).
struct connections {
    speaker_set link[SPEAKER_CAPACITY];
};

// One row of the pair table (loudspeaker indices fit 8 bits: the table stays
// small on the caller's stack).
struct pair_row {
    float distance;
    uint8_t first;
    uint8_t second;
};
static_assert(SPEAKER_CAPACITY <= 256, "pair_row holds loudspeaker indices in 8 bits");

// Buckets of the bucket sort, and the most rows it lets one bucket hold
// before it leaves the rows to the radix sort. Both sorts give the same
// stable order, so BUCKET_MOST only chooses the cheaper: a ring repeats its
// chord lengths, and a ring of 40 or more fills buckets of 50 to 100 rows,
// which phase 3's insertion sort (a bucket at a time, less the rows found
// crossed by then) still puts in order for well under the radix sort of
// the whole table.
constexpr int SORT_BUCKETS = 256;
constexpr int BUCKET_MOST = 128;

// Phase 2's result, the connected pairs by ascending distance (see
// sort_pairs): sorted in rows, or (bucketed) in scratch by buckets of
// ascending distances, bucket b ending at bucket_end[b], each in the order
// of the table before the sort. scratch is also the sort's working room.
struct pair_table {
    pair_row rows[PAIR_CAPACITY];
    pair_row scratch[PAIR_CAPACITY];
    int row_count;
    bool bucketed;
    int bucket_end[SORT_BUCKETS];
};

// The bits of a distance: for floats of positive sign (and not NaN) their
// order as unsigned integers is the order of the values.
inline uint32_t bits_of(float value) {
    uint32_t key;
    __builtin_memcpy(&key, &value, sizeof key);
    return key;
}

inline uint32_t distance_key(const pair_row &row) { return bits_of(row.distance); }

// Phase 3's result: kept[a] bit b when row a–b was still connected when
// reached, the connections that survive (symmetric).
struct kept_links {
    speaker_set kept[SPEAKER_CAPACITY];
};

// Phase 4's working room: the sides of the plane of each pair (see
// triplet_filter.cpp). It may share memory with the pair table, whose last
// use is phase 3's.
struct far_sides {
    speaker_set above[PAIR_CAPACITY];
    speaker_set below[PAIR_CAPACITY];
    float allow[PAIR_CAPACITY];
};

// Phase 1 (candidates.cpp): connects the sides of every candidate triplet.
void connect_candidates(const speaker_tables &t, connections &c);

// Phase 2 (pair_table.cpp): the connected pairs by ascending distance.
void sort_pairs(const speaker_tables &t, const connections &c, pair_table &table);

// Phase 3 (crossing_removal.cpp): the connections that no shorter one
// crosses.
void remove_crossings(const speaker_tables &t, const connections &c, const pair_table &table, kept_links &result);

// Phase 4 (triplet_filter.cpp): hands each candidate whose sides all
// survived and that holds no other loudspeaker to `sink`, in ascending
// lexicographic order. Returns 1, or 0 when the sink stopped it.
int filter_triplets(const speaker_tables &t, const kept_links &k, far_sides &far, triple_sink sink, void *context);

} // namespace greedy

#endif
