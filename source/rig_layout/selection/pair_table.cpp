// Phase 2 of the selection: the ordered pair table.
#include "phases.h"

namespace greedy {
namespace {

// The widest digit of the radix sort and the most passes: four of 10 bits
// cover any 32-bit offset.
constexpr int DIGIT_MOST_BITS = 10;
constexpr int DIGIT_PASSES = 4;

// A stable radix sort of `count` rows on their keys' offsets from `least`,
// the least key, into `rows`: the offsets order as the keys do. `widest` is
// the greatest offset: its bits are split into as few passes of as narrow
// digits as DIGIT_MOST_BITS allows (bits above are 0 for every row), and
// every digit is counted in one pass over the rows.
void radix_sort_rows(pair_row *rows, pair_row *scratch, int count, uint32_t least, uint32_t widest) {
    const int bits = widest ? 32 - __builtin_clz(widest) : 1;
    const int passes = (bits + DIGIT_MOST_BITS - 1) / DIGIT_MOST_BITS;
    const int digit_bits = (bits + passes - 1) / passes;
    const int values = 1 << digit_bits;
    const uint32_t mask = static_cast<uint32_t>(values - 1);
    int start[DIGIT_PASSES][(1 << DIGIT_MOST_BITS) + 1];
    for (int p = 0; p < passes; ++p) {
        for (int d = 0; d <= values; ++d) start[p][d] = 0;
    }
    for (int r = 0; r < count; ++r) {
        uint32_t offset = distance_key(rows[r]) - least;
        for (int p = 0; p < passes; ++p, offset >>= digit_bits) ++start[p][(offset & mask) + 1];
    }
    pair_row *from = rows;
    pair_row *to = scratch;
    for (int p = 0; p < passes; ++p) {
        for (int d = 1; d <= values; ++d) start[p][d] += start[p][d - 1];
        const int shift = digit_bits * p;
        int *const next = start[p];
        for (int r = 0; r < count; ++r) to[next[((distance_key(from[r]) - least) >> shift) & mask]++] = from[r];
        pair_row *const swap = from;
        from = to;
        to = swap;
    }
    if (from != rows) {
        for (int r = 0; r < count; ++r) rows[r] = from[r];
    }
}

// Buckets by distance, each 1/BUCKETS_PER_RADIAN radians wide. A connected
// pair's distance d lies from +0 to the float nearest pi (below), and d *
// BUCKETS_PER_RADIAN, rounded to the nearest float, does not decrease with d
// (nor does its truncation): the buckets are in the distances' order, and
// the greatest, pi's, is 254 (pi times 81 is 254.47), below SORT_BUCKETS.
constexpr float BUCKETS_PER_RADIAN = 81.0f;
static_assert(static_cast<int>(0x1.921fb6p1f * BUCKETS_PER_RADIAN) < SORT_BUCKETS, "pi's bucket is in the table");

} // namespace

// Phase 2: the connected pairs by ascending distance, among equal distances
// the pair visited later (greater i, then greater j) first. Insertion before
// the first row whose distance is not less than the new one gives exactly a
// stable ascending sort of the pairs taken in reverse visiting order, which
// a stable sort on the distance's bits does here: the rows go stably into
// buckets of ascending ranges of bits, then a stable insertion sort puts
// each bucket in order when phase 3 reaches it (sorted_bucket; the rows
// phase 3 has marked crossed by then are left out, their order being of no
// consequence); when a bucket would hold too many rows (distances
// crowded into a narrow range), the stable radix sort does it instead. A
// pair is connected only by a candidate, whose side angles are not NaN
// (their sum exceeded 1e-5); every angle is +0 to pi (an absolute value),
// so the bits order the distances as the comparisons do. The radix sort
// needs the keys' range; the buckets do not.
void sort_pairs(const speaker_tables &w, const connections &c, pair_table &table) {
    // Each row's bucket: its distance times BUCKETS_PER_RADIAN, truncated
    // (see there), counted as the rows are taken.
    uint8_t bucket[PAIR_CAPACITY];
    static_assert(SORT_BUCKETS <= 256, "a bucket's number fits 8 bits");
    int start[SORT_BUCKETS + 1] = {};
    int count = 0;
    for (int i = w.n - 1; i >= 0; --i) {
        // The connected j above i, highest first: taken from the lowest
        // and written from the end of i's rows.
        const speaker_set connected = c.link[i] & above(i) & w.everyone;
        count += bit_count(connected);
        int r = count;
        for (speaker_set js = connected; js; js &= js - 1) {
            const int j = lowest(js);
            const float d = w.arc_of(i, j);
            table.rows[--r] = {d, static_cast<uint8_t>(i), static_cast<uint8_t>(j)};
            const int b = static_cast<int>(d * BUCKETS_PER_RADIAN);
            bucket[r] = static_cast<uint8_t>(b);
            ++start[b + 1];
        }
    }
    table.row_count = count;
    table.bucketed = false;
    if (count < 2) return;
    for (int b = 1; b <= SORT_BUCKETS; ++b) {
        if (start[b] > BUCKET_MOST) {
            uint32_t least = UINT32_MAX;
            uint32_t most = 0;
            for (int r = 0; r < count; ++r) {
                const uint32_t key = distance_key(table.rows[r]);
                least = key < least ? key : least;
                most = key > most ? key : most;
            }
            radix_sort_rows(table.rows, table.scratch, count, least, most - least);
            return;
        }
        start[b] += start[b - 1];
    }
    for (int r = 0; r < count; ++r) table.scratch[start[bucket[r]]++] = table.rows[r];
    // Each bucket is put in order when phase 3 reaches it (see
    // sorted_bucket).
    for (int b = 0; b < SORT_BUCKETS; ++b) table.bucket_end[b] = start[b];
    table.bucketed = true;
}

} // namespace greedy
