// Phase 4's rejection by nearness: the bound that lets the triplet filter
// take the gains only of loudspeakers near all three corners of a candidate
// (triplet_filter.cpp, take_near). Its proof is docs/crossing-proofs.md,
// §15; its margin test is tests/triplets/near_bound_test.cpp.
#ifndef RIG_TOOLS_SELECTION_NEAR_BOUND_H
#define RIG_TOOLS_SELECTION_NEAR_BOUND_H

namespace greedy {

// A loudspeaker inside a candidate lies within R + NEAR_MARGIN (table arcs)
// of each corner v, R being at least the arcs of the candidate's two sides
// at v (such as the longest arc kept from v), when the candidate's computed
// determinant is at least NEAR_DETERMINANT in magnitude, every table length
// lies within LENGTH_SLACK of 1 and R is at most NEAR_REACH_MOST (§15).
constexpr float NEAR_MARGIN = 0.01f;
constexpr float NEAR_DETERMINANT = 0x1p-8f;
constexpr float NEAR_REACH_MOST = 1.56f;
constexpr float LENGTH_SLACK = 0x1p-11f;

} // namespace greedy

#endif
