// The crossing shortcuts as rows of their margin test: for each, its
// verdict from the inputs and a sweep of arc pairs across its margins. A new
// shortcut gets a row in `shortcuts` below.
#ifndef RIG_TOOLS_TESTS_CROSSING_SHORTCUT_CASES_H
#define RIG_TOOLS_TESTS_CROSSING_SHORTCUT_CASES_H

#include <functional>
#include <initializer_list>
#include <vector>

#include "arc_pairs.h"

namespace arc_pairs {

// §9 as a verdict, for the table: an arc that cannot cross decides "apart".
inline verdict short_row_verdict(float arc) { return can_cross(arc) ? verdict::UNDECIDED : verdict::APART; }

inline bool short_pair(const inputs &in) {
    return is_short(in.alpha, in.ij_reliable) || is_short(in.beta, in.kl_reliable);
}

// The first decided verdict of a list, as the crossing removal takes them.
inline verdict first_of(std::initializer_list<verdict> verdicts) {
    for (const verdict v : verdicts) {
        if (decided(v)) return v;
    }
    return verdict::UNDECIDED;
}

// arcs_cross_from as the crossing test takes it from the tables: always
// decided.
inline verdict full_test(const inputs &in) {
    const int answer = arcs_cross_from(in.v[0], length(in.v[0]), in.v[1], length(in.v[1]), in.n_ij, in.alpha, in.v[2],
                                       length(in.v[2]), in.v[3], length(in.v[3]), in.n_kl, in.beta);
    return answer == 1 ? verdict::CROSSING : verdict::APART;
}

struct shortcut {
    const char *name;
    std::function<verdict(const inputs &)> decide;
    std::function<quads()> around_margin;
    bool always_decides = false; // the full test itself
};

inline const std::vector<shortcut> &shortcuts() {
    static const std::vector<shortcut> table = {
        {"side test (SIDE_MARGIN, RELIABLE_NORMAL_CROSS)",
         [](const inputs &in) {
             return first_of({side_verdict(in.hk, in.hl, in.kl_reliable), side_verdict(in.hi, in.hj, in.ij_reliable)});
         },
         [] {
             // Arc 2 starts a height h past arc 1's plane, its circle meeting
             // the plane at or just beyond arc 1's end.
             std::vector<placement> p;
             for (double tilt : {0.02, 0.3, 1.4}) {
                 for (double h : sweep(-0.004, 0.004, 64)) {
                     for (double beta : {0.01, 0.03, 0.3}) {
                         for (double shift : {0.0, 0.295, 0.3, 0.305, 0.31}) {
                             const double t = h / std::sin(tilt);
                             p.push_back({-0.3, 0.3, t, t + beta, tilt, shift});
                         }
                     }
                 }
             }
             return placed(p);
         }},
        {"clear crossing or miss (CLEAR_SIDE, ACCURATE_NORMAL_CROSS)",
         [](const inputs &in) {
             return clear_verdict(in.ij_accurate, in.kl_accurate, in.v[0], in.v[1], in.v[2], in.v[3], in.hi, in.hj,
                                  in.hk, in.hl);
         },
         [] {
             // Crossing arcs whose nearest ends lie d from the meeting point,
             // and the same with arc 2 moved to the opposite point.
             std::vector<placement> p;
             for (double tilt : {0.3, 1.0, 1.57}) {
                 for (double d : sweep(0.004, 0.02, 64)) {
                     for (double length : {0.045, 0.06, 0.4}) {
                         const double h = d / std::sin(tilt);
                         p.push_back({-d, length - d, -h, length - h, tilt});
                         p.push_back({-0.2, 0.2, -h, length - h, tilt});
                         p.push_back({-d, length - d, -0.2, 0.2, tilt});
                         p.push_back({-d, length - d, -h, length - h, tilt, M_PI});
                     }
                 }
             }
             return placed(p);
         }},
        {"short arcs, an end off the plane (SHORT_ARC, FLAT_HEIGHT)",
         [](const inputs &in) {
             return flat_verdict(short_pair(in), in.ij_reliable, in.kl_reliable, in.hi, in.hj, in.hk, in.hl);
         },
         [] {
             // A short arc crossed by a long one, centred or not.
             std::vector<placement> p;
             for (double alpha : sweep(0.015, 0.023, 80)) {
                 for (double tilt : {0.0036, 0.01, 0.3, 1.57}) {
                     for (double at : {0.5, 0.45}) {
                         p.push_back({-alpha * at, alpha * (1.0 - at), -0.2, 0.2, tilt});
                     }
                 }
             }
             return placed(p);
         }},
        {"short arcs, the planes' meeting sine (SHORT_ARC, MEET_SINE)",
         [](const inputs &in) { return meet_sine_verdict(short_pair(in), in.n_ij, in.n_kl); },
         [] {
             // A short arc crossed by a long one at angles from a rounding to
             // a right angle, its circle lifted a little off the meeting point.
             std::vector<placement> p;
             for (double alpha : sweep(0.015, 0.023, 40)) {
                 for (double tilt : {1e-5, 1e-4, 5e-4, 0.002, 0.01, 0.3, 1.57}) {
                     for (double lift : {0.0, 1e-4, 1e-3}) {
                         p.push_back({-alpha / 2, alpha / 2, -0.2, 0.2, tilt, 0.0, lift});
                     }
                 }
             }
             return placed(p);
         }},
        {"an end at the meeting point (MEET_HEIGHT, MEET_END)",
         [](const inputs &in) {
             return first_of({meet_end_verdict(in.hk, in.hl, in.beta, in.kl_reliable),
                              meet_end_verdict(in.hi, in.hj, in.alpha, in.ij_reliable)});
         },
         [] {
             // Arc 2 crosses arc 1's plane e from its end k.
             std::vector<placement> p;
             for (double tilt : {0.02, 0.3, 1.57}) {
                 for (double e : sweep(0.006, 0.014, 80)) {
                     for (double beta : {0.03, 0.1, 0.5}) p.push_back({-0.3, 0.3, -e, beta - e, tilt});
                 }
             }
             return placed(p);
         }},
        {"an end on the other's plane (PLANE_HIGH, PLANE_RATIO)",
         [](const inputs &in) {
             return first_of(
                 {end_plane_verdict(in.hk, in.hl, in.kl_reliable), end_plane_verdict(in.hi, in.hj, in.ij_reliable)});
         },
         [] {
             // Arc 2's end k a share of its other end's height off the plane.
             std::vector<placement> p;
             for (double tilt : {0.1, 0.5, 1.57}) {
                 for (double share : sweep(1.0 / 400.0, 1.0 / 40.0, 60)) {
                     for (double t_l : {0.2, 0.5, 1.0}) {
                         p.push_back({-0.6, 0.6, -share * t_l, t_l, tilt});
                         p.push_back({-0.6, 0.6, share * t_l, t_l, tilt});
                     }
                 }
             }
             return placed(p);
         }},
        {"side test of arcs near a half circle (RELIABLE_NORMAL_CROSS)",
         [](const inputs &in) {
             return first_of({side_verdict(in.hk, in.hl, in.kl_reliable), side_verdict(in.hi, in.hj, in.ij_reliable)});
         },
         [] {
             // Arc 2's ends just over the plane, or either side of it, its
             // |v_k x v_l| from 0 past RELIABLE_NORMAL_CROSS: the shorter arc then
             // runs either way round.
             return near_half_circles({{0.0025, 0.0025}, {0.0021, 0.008}, {0.004, 0.0021}, {-0.003, 0.003}}, 0.03);
         }},
        {"clear crossing of arcs near a half circle (ACCURATE_NORMAL_CROSS)",
         [](const inputs &in) {
             return clear_verdict(in.ij_accurate, in.kl_accurate, in.v[0], in.v[1], in.v[2], in.v[3], in.hi, in.hj,
                                  in.hk, in.hl);
         },
         [] {
             // Arc 2's ends clearly either side of the plane, its |v_k x v_l|
             // from 0 past ACCURATE_NORMAL_CROSS: near 0 its sums accept both
             // meeting points.
             return near_half_circles({{-0.1, 0.1}, {-0.4, 0.4}, {-0.1, 0.3}, {-0.8, 0.75}}, 0.1);
         }},
        {"an end at the meeting point, planes almost one (MEET_HEIGHT, HEIGHT_ERROR, ARC_SLACK)",
         [](const inputs &in) {
             return first_of({meet_end_verdict(in.hk, in.hl, in.beta, in.kl_reliable),
                              meet_end_verdict(in.hi, in.hj, in.alpha, in.ij_reliable)});
         },
         [] {
             // Arc 2 crosses arc 1's plane e from its end k at angles that
             // put its other end from far below to just above MEET_HEIGHT
             // off the plane; and arcs near a half circle.
             std::vector<placement> p;
             for (double tilt : {1e-5, 1e-4, 1e-3, 0.005, 0.01, 0.02}) {
                 for (double e : sweep(0.0, 0.014, 56)) {
                     for (double beta : {0.05, 0.1, 0.2, 0.4}) p.push_back({-0.3, 0.3, -e, beta - e, tilt});
                 }
             }
             quads q = placed(p);
             append(q, near_half_circles({{-0.001, 0.05}, {-0.0005, 0.003}, {-0.0001, 0.0021}}, 0.03));
             return q;
         }},
        {"an end on the other's plane, planes almost one (PLANE_HIGH, RELIABLE_NORMAL_CROSS)",
         [](const inputs &in) {
             return first_of(
                 {end_plane_verdict(in.hk, in.hl, in.kl_reliable), end_plane_verdict(in.hi, in.hj, in.ij_reliable)});
         },
         [] {
             // Arc 2's end k a share of its other end's height off the plane,
             // that height from a rounding to past PLANE_HIGH; and arcs near a
             // half circle.
             std::vector<placement> p;
             for (double tilt : {1e-6, 1e-5, 1e-4, 1e-3, 0.01, 0.03, 0.05, 0.06}) {
                 for (double share : sweep(1.0 / 1000.0, 1.0 / 40.0, 40)) {
                     for (double t_l : {0.2, 0.5, 1.0}) {
                         p.push_back({-0.6, 0.6, -share * t_l, t_l, tilt});
                         p.push_back({-0.6, 0.6, share * t_l, t_l, tilt});
                     }
                 }
             }
             quads q = placed(p);
             append(q, near_half_circles({{-0.0001, 0.06}, {0.0001, 0.06}, {-0.0002, 0.2}}, 0.03));
             return q;
         }},
        {"the full test's cosines (END_NEAR_COSINE, END_FAR_COSINE, BEHIND_COSINE)", full_test,
         [] {
             // An end of either arc e from the meeting point X, or from Y
             // (arc 2's ends swapped turn its normal round), e across
             // acos(END_NEAR_COSINE), ARC_TOLERANCE and acos(END_FAR_COSINE);
             // and two arcs near a half circle, each centred on one meeting
             // point, so that the other's ends lie just past a right angle
             // from it and its sums accept it.
             std::vector<placement> p;
             for (double tilt : {0.3, 1.0, 1.57}) {
                 for (double e : sweep(0.008, 0.016, 160)) {
                     p.push_back({-0.3, 0.3, -e, 0.2, tilt});
                     p.push_back({-0.3, 0.3, 0.2, -e, tilt});
                     p.push_back({-e, 0.3, -0.2, 0.2, tilt});
                 }
             }
             for (double tilt : {0.3, 1.57}) {
                 for (double delta_1 : sweep(0.0005, 0.03, 30)) {
                     for (double delta_2 : {0.001, 0.003, 0.004, 0.0045, 0.005, 0.006, 0.01, 0.02}) {
                         p.push_back({-(M_PI - delta_1) / 2, (M_PI - delta_1) / 2, (M_PI + delta_2) / 2,
                                      (3 * M_PI - delta_2) / 2, tilt});
                     }
                 }
             }
             return placed(p);
         },
         true},
        {"the ends against the meeting line (TILT_LEAST, END_ON_LINE, END_OFF_LINE)",
         [](const inputs &in) {
             return tilt_verdict(in.ij_accurate, in.kl_accurate, in.n_ij, in.n_kl, in.v[0], in.v[1], in.v[2], in.v[3],
                                 in.hi, in.hj, in.hk, in.hl);
         },
         [] {
             // An end of arc 1, of arc 2 or of both e from the meeting point
             // (before it for e < 0), the planes at angles from just over
             // TILT_LEAST to a right angle; and arc 2 moved to the opposite
             // point.
             std::vector<placement> p;
             for (double tilt : {1e-4, 0.001, 0.01, 0.031, 0.05, 0.3, 1.0, 1.57}) {
                 for (double e : sweep(-0.014, 0.014, 112)) {
                     for (double length : {0.06, 0.3, 1.0}) {
                         p.push_back({-e, length - e, -0.2, 0.2, tilt});
                         p.push_back({-0.2, 0.2, -e, length - e, tilt});
                         p.push_back({-e, length - e, -e, length - e, tilt});
                         p.push_back({-e, length - e, -0.2, 0.2, tilt, M_PI});
                     }
                 }
             }
             return placed(p);
         }},
        {"arcs far apart (FAR_MARGIN)",
         [](const inputs &in) { return far_verdict(in.alpha, in.beta, in.ik, in.il, in.jk, in.jl); },
         [] {
             // Arc 2 crosses arc 1's circle a gap beyond its end.
             std::vector<placement> p;
             for (double length : {0.02, 0.1, 0.4}) {
                 for (double gap : sweep(-0.01, 0.04, 100)) {
                     for (double tilt : {0.3, 1.57}) {
                         p.push_back({-length, 0.0, -length / 2, length / 2, tilt, gap});
                     }
                 }
             }
             return placed(p);
         }},
        {"short rows (CROSSES_NOTHING_ARC)",
         [](const inputs &in) {
             return first_of({short_row_verdict(in.alpha), short_row_verdict(in.beta)});
         },
         [] {
             // A short arc crossed through its middle by a long one.
             std::vector<placement> p;
             for (double alpha : sweep(0.009, 0.023, 140)) {
                 for (double tilt : {0.3, 1.57}) p.push_back({-alpha / 2, alpha / 2, -0.2, 0.2, tilt});
             }
             return placed(p);
         }},
    };
    return table;
}

} // namespace arc_pairs

#endif
