// The greedy selection: the driver of its four phases.
//
// The result is, triplet for triplet and in the same order, that of the four
// phases taken literally (every candidate appended, the pair table built by
// insertion, every pair tested in the crossing removal, the candidates
// filtered); the work is cut where a step provably cannot change that result
// (the proofs: docs/crossing-proofs.md):
// - values computed once per loudspeaker or per pair (lengths, unit normals,
//   arc lengths) are the same bits as when each call computes them
//   (measures.cpp);
// - phase 1 tests only triplets that can still add a connection
//   (candidates.cpp);
// - the pair table is sorted by a stable sort instead of insertion
//   (pair_table.cpp);
// - the crossing removal tests each row against the rows kept before it,
//   and answers most tests with shortcuts that provably give the full test's
//   answer (crossing_removal.cpp, crossing_shortcuts.h);
// - candidates are not built and then filtered: phase 4 hands on only those
//   that survive, and does not take the gains of loudspeakers that a bound on
//   their rounding puts outside the triplet (triplet_filter.cpp).
// All working tables are fixed-size locals; nothing is allocated.
#include "phases.h"

namespace {

// The selection's tables, local to one call (about 94 KB). The pair table
// of phases 2 and 3 and phase 4's sides share their room: phase 4 starts
// after the table's last use.
struct selection {
    greedy::speaker_tables tables;
    greedy::connections links;
    greedy::kept_links kept;
    union {
        greedy::pair_table table;
        greedy::far_sides far;
    };
};

} // namespace

int select_triplets(const t_speaker *speakers, int count, triple_sink sink, void *context) {
    using namespace greedy;
    selection w;
    measure_pairs(w.tables, speakers, count);
    connect_candidates(w.tables, w.links);
    sort_pairs(w.tables, w.links, w.table);
    remove_crossings(w.tables, w.links, w.table, w.kept);
    return filter_triplets(w.tables, w.kept, w.far, sink, context);
}
