// The crossing test of two rows of the pair table: arcs_cross of their arcs,
// answered from the selection's tables. The shortcuts of crossing_shortcuts.h
// decide most pairs without an angle, each with the full test's own answer
// (so their order is free); the rest take the full test, arcs_cross_from.
#ifndef RIG_TOOLS_SELECTION_CROSSING_TEST_H
#define RIG_TOOLS_SELECTION_CROSSING_TEST_H

#include "tables.h"

namespace greedy {

// arcs_cross(i, j, k, l) for two pairs i < j and k < l without a shared end.
// The caller passes hi = n_kl · v_i and hj = n_kl · v_j, computed as that dot
// product is computed here, and has left out the pairs whose i and j the
// side test puts on one side of the plane of n_kl (so that test is not
// repeated). `meet_ij_done`: the meeting-point shortcut of i–j has been
// tried already.
inline bool arcs_cross_at(const speaker_tables &t, int i, int j, int k, int l, float hi, float hj, bool meet_ij_done) {
    const vec3 n_ij = t.normal(t.pair(i, j));
    const float hk = dot(n_ij, t.dir(k));
    const float hl = dot(n_ij, t.dir(l));
    const bool kl_reliable = t.has_reliable_normal(k, l);
    if (decided(side_verdict(hk, hl, kl_reliable))) return false;
    const vec3 n_kl = t.normal(t.pair(k, l));
    const bool ij_reliable = t.has_reliable_normal(i, j);
    const float alpha = t.arc_of(i, j);
    const float beta = t.arc_of(k, l);
    const bool ij_accurate = t.has_accurate_normal(i, j);
    const bool kl_accurate = t.has_accurate_normal(k, l);
    // A row a fan points to is usually crossed clearly, so that shortcut
    // comes first.
    const verdict clear =
        clear_verdict(ij_accurate, kl_accurate, t.dir(i), t.dir(j), t.dir(k), t.dir(l), hi, hj, hk, hl);
    if (decided(clear)) return clear == verdict::CROSSING;
    const bool short_pair = is_short(alpha, ij_reliable) || is_short(beta, kl_reliable);
    if (decided(flat_verdict(short_pair, ij_reliable, kl_reliable, hi, hj, hk, hl))) return false;
    if (decided(meet_sine_verdict(short_pair, n_ij, n_kl))) return false;
    if (decided(meet_end_verdict(hk, hl, beta, kl_reliable)) ||
        (!meet_ij_done && decided(meet_end_verdict(hi, hj, alpha, ij_reliable))) ||
        decided(end_plane_verdict(hk, hl, kl_reliable)) || decided(end_plane_verdict(hi, hj, ij_reliable)) ||
        decided(far_verdict(alpha, beta, t.arc_of(i, k), t.arc_of(i, l), t.arc_of(j, k), t.arc_of(j, l)))) {
        return false;
    }
    // Rows that cross at a slant near an end, which the clear crossing
    // leaves, are mostly decided here without an angle (it needs both
    // normals accurate, tested first where few are).
    if (ij_accurate && kl_accurate) {
        const verdict tilt =
            tilt_verdict(true, true, n_ij, n_kl, t.dir(i), t.dir(j), t.dir(k), t.dir(l), hi, hj, hk, hl);
        if (decided(tilt)) return tilt == verdict::CROSSING;
    }
    return arcs_cross_from(t.dir(i), t.len(i), t.dir(j), t.len(j), n_ij, alpha, t.dir(k), t.len(k), t.dir(l), t.len(l),
                           n_kl, beta) == 1;
}

} // namespace greedy

#endif
