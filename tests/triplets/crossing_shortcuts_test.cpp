// The margin test of the crossing shortcuts (selection/crossing_shortcuts.h):
// for each shortcut, arc pairs placed at and just around its margins, and
// every decided answer checked against the literal crossing test. A new
// shortcut gets a row in `shortcuts` below: its verdict from the inputs and
// a sweep of arc pairs across its margins.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "literal_geometry.h"
#include "reference_selection.h"
#include "selection/crossing_shortcuts.h"

namespace {

using namespace greedy;

// §9 as a verdict, for the table: an arc that cannot cross decides "apart".
verdict short_row_verdict(float arc) { return can_cross(arc) ? verdict::UNDECIDED : verdict::APART; }

// Two arcs in a frame where arc 1 lies on the equator and the circle of arc
// 2 passes through `meet` (azimuth `shift`, elevation `lift`, radians) at
// the angle `tilt` to the equator. Ends are signed distances along each
// circle: arc 1 from azimuth `s_i` to `s_j`; arc 2 from `t_k` to `t_l` past
// `meet`. Directions are rounded to floats, as the parse leaves them.
struct placement {
    double s_i, s_j;
    double t_k, t_l;
    double tilt;
    double shift = 0.0;
    double lift = 0.0;
};

struct quad {
    t_speaker speakers[4];
    double exact[4][3]; // the directions before rounding
    std::string what;
};

void set_end(quad &q, int s, double x, double y, double z) {
    q.exact[s][0] = x;
    q.exact[s][1] = y;
    q.exact[s][2] = z;
    q.speakers[s] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0.0f, 0.0f};
}

// The quad turned as a whole into a general position (0.7 about the axis
// (1, 2, 3)) before rounding: there no arc lies on a coordinate plane, so
// the normals and meeting points carry the rounding that a loudspeaker
// layout gives them.
quad turned(const quad &q) {
    const double norm = std::sqrt(14.0);
    const double ax = 1.0 / norm, ay = 2.0 / norm, az = 3.0 / norm;
    const double c = std::cos(0.7), s = std::sin(0.7), t = 1.0 - c;
    const double r[3][3] = {{t * ax * ax + c, t * ax * ay - s * az, t * ax * az + s * ay},
                            {t * ax * ay + s * az, t * ay * ay + c, t * ay * az - s * ax},
                            {t * ax * az - s * ay, t * ay * az + s * ax, t * az * az + c}};
    quad out;
    for (int e = 0; e < 4; ++e) {
        const double *v = q.exact[e];
        set_end(out, e, r[0][0] * v[0] + r[0][1] * v[1] + r[0][2] * v[2],
                r[1][0] * v[0] + r[1][1] * v[1] + r[1][2] * v[2], r[2][0] * v[0] + r[2][1] * v[1] + r[2][2] * v[2]);
    }
    out.what = q.what + " (turned)";
    return out;
}

quad place(const placement &p) {
    quad q;
    set_end(q, 0, std::cos(p.s_i), std::sin(p.s_i), 0.0);
    set_end(q, 1, std::cos(p.s_j), std::sin(p.s_j), 0.0);
    const double mx = std::cos(p.lift) * std::cos(p.shift), my = std::cos(p.lift) * std::sin(p.shift),
                 mz = std::sin(p.lift);
    const double ex = -std::sin(p.shift), ey = std::cos(p.shift), ez = 0.0;
    const double nx = -std::sin(p.lift) * std::cos(p.shift), ny = -std::sin(p.lift) * std::sin(p.shift),
                 nz = std::cos(p.lift);
    const double c = std::cos(p.tilt), s = std::sin(p.tilt);
    const double dx = c * ex + s * nx, dy = c * ey + s * ny, dz = c * ez + s * nz;
    for (int e = 0; e < 2; ++e) {
        const double t = e == 0 ? p.t_k : p.t_l;
        set_end(q, 2 + e, std::cos(t) * mx + std::sin(t) * dx, std::cos(t) * my + std::sin(t) * dy,
                std::cos(t) * mz + std::sin(t) * dz);
    }
    char text[200];
    std::snprintf(text, sizeof text, "s %.6g %.6g t %.6g %.6g tilt %.6g shift %.6g lift %.6g", p.s_i, p.s_j, p.t_k,
                  p.t_l, p.tilt, p.shift, p.lift);
    q.what = text;
    return q;
}

// What the selection's tables hold for the pair of arcs (0, 1) and (2, 3),
// each value computed as the tables compute it.
struct inputs {
    vec3 v[4];
    vec3 n_ij, n_kl;
    float hi, hj, hk, hl;
    float alpha, beta;
    bool ij_reliable, kl_reliable, ij_accurate, kl_accurate;
    float ik, il, jk, jl;
};

inputs measure(const quad &q) {
    inputs in;
    for (int s = 0; s < 4; ++s) in.v[s] = direction_of(q.speakers[s]);
    const vec3 c_ij = cross(in.v[0], in.v[1]);
    const vec3 c_kl = cross(in.v[2], in.v[3]);
    in.n_ij = unit(c_ij);
    in.n_kl = unit(c_kl);
    in.hi = dot(in.n_kl, in.v[0]);
    in.hj = dot(in.n_kl, in.v[1]);
    in.hk = dot(in.n_ij, in.v[2]);
    in.hl = dot(in.n_ij, in.v[3]);
    in.alpha = arc_angle(in.v[0], in.v[1]);
    in.beta = arc_angle(in.v[2], in.v[3]);
    in.ij_reliable = length(c_ij) >= RELIABLE_NORMAL_CROSS;
    in.kl_reliable = length(c_kl) >= RELIABLE_NORMAL_CROSS;
    in.ij_accurate = length(c_ij) >= ACCURATE_NORMAL_CROSS;
    in.kl_accurate = length(c_kl) >= ACCURATE_NORMAL_CROSS;
    in.ik = arc_angle(in.v[0], in.v[2]);
    in.il = arc_angle(in.v[0], in.v[3]);
    in.jk = arc_angle(in.v[1], in.v[2]);
    in.jl = arc_angle(in.v[1], in.v[3]);
    return in;
}

bool short_pair(const inputs &in) { return is_short(in.alpha, in.ij_reliable) || is_short(in.beta, in.kl_reliable); }

// The first decided verdict of a list, as the crossing removal takes them.
verdict first_of(std::initializer_list<verdict> verdicts) {
    for (const verdict v : verdicts) {
        if (decided(v)) return v;
    }
    return verdict::UNDECIDED;
}

// Values from `from` to `to` in `steps` equal steps, both included.
std::vector<double> sweep(double from, double to, int steps) {
    std::vector<double> values;
    for (int s = 0; s <= steps; ++s) values.push_back(from + (to - from) * s / steps);
    return values;
}

// Arc pairs given by their four directions (arc 1 from the first to the
// second, arc 2 from the third to the fourth), rounded to floats.
quad directions(const double (&v)[4][3], const char *what) {
    quad q;
    for (int s = 0; s < 4; ++s) set_end(q, s, v[s][0], v[s][1], v[s][2]);
    q.what = what;
    return q;
}

// A direction at `azimuth` on the circle at height `z` (as sin of the
// elevation) above the equator.
void at_height(double azimuth, double z, double (&v)[3]) {
    const double r = std::sqrt(1.0 - z * z);
    v[0] = r * std::cos(azimuth);
    v[1] = r * std::sin(azimuth);
    v[2] = z;
}

// arcs_cross_from as the crossing test takes it from the tables: always
// decided.
verdict full_test(const inputs &in) {
    const int answer = arcs_cross_from(in.v[0], length(in.v[0]), in.v[1], length(in.v[1]), in.n_ij, in.alpha, in.v[2],
                                       length(in.v[2]), in.v[3], length(in.v[3]), in.n_kl, in.beta);
    return answer == 1 ? verdict::CROSSING : verdict::APART;
}

using quads = std::vector<quad>;

quads placed(const std::vector<placement> &placements) {
    quads out;
    for (const placement &p : placements) out.push_back(place(p));
    return out;
}

// Arc 2 almost a half circle: ends `delta` short of opposite, at heights
// h_k and h_l above the equator (arc 1's circle), its middle at azimuth
// `middle`. Arc 1 runs along the equator from azimuth `from` to `to`.
quad near_half_circle(double delta, double h_k, double h_l, double middle, double from, double to) {
    double v[4][3];
    at_height(from, 0.0, v[0]);
    at_height(to, 0.0, v[1]);
    // The ends' azimuths: opposite, less delta (at these heights the arc
    // between them is delta short of pi to first order).
    at_height(middle - (M_PI - delta) / 2.0, h_k, v[2]);
    at_height(middle + (M_PI - delta) / 2.0, h_l, v[3]);
    char text[200];
    std::snprintf(text, sizeof text, "half circle delta %.6g heights %.6g %.6g middle %.6g, arc 1 %.6g to %.6g", delta,
                  h_k, h_l, middle, from, to);
    return directions(v, text);
}

// near_half_circle for shortfalls from 0 to `most_delta`, the ends' heights
// of `heights`, and arc 1 a stretch of 0.6 around each point where arc 2's
// circle may meet the equator (its middle, the opposite point and a quarter
// round either way).
quads near_half_circles(std::initializer_list<std::pair<double, double>> heights, double most_delta) {
    quads out;
    for (const double delta : sweep(0.0, most_delta, 60)) {
        for (const std::pair<double, double> &h : heights) {
            for (const double at : {0.0, M_PI, M_PI / 2, -M_PI / 2}) {
                out.push_back(near_half_circle(delta, h.first, h.second, 0.0, at - 0.3, at + 0.3));
            }
        }
    }
    return out;
}

void append(quads &to, const quads &more) { to.insert(to.end(), more.begin(), more.end()); }

struct shortcut {
    const char *name;
    std::function<verdict(const inputs &)> decide;
    std::function<quads()> around_margin;
    bool always_decides = false; // the full test itself
};

const std::vector<shortcut> &shortcuts() {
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
             return clear_verdict(in.ij_accurate, in.kl_accurate, in.v[0], in.v[1], in.v[2], in.v[3], in.hi, in.hj, in.hk,
                                  in.hl);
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
             return clear_verdict(in.ij_accurate, in.kl_accurate, in.v[0], in.v[1], in.v[2], in.v[3], in.hi, in.hj, in.hk,
                                  in.hl);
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
             return tilt_verdict(in.ij_accurate, in.kl_accurate, in.n_ij, in.n_kl, in.v[0], in.v[1], in.v[2], in.v[3], in.hi,
                                 in.hj, in.hk, in.hl);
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

TEST(CrossingShortcuts, DecidedAnswersAreThoseOfTheLiteralTest) {
    for (const shortcut &s : shortcuts()) {
        int decided_count = 0;
        int undecided_count = 0;
        int crossing_count = 0;
        int faults = 0;
        for (const quad &placed_quad : s.around_margin()) {
            // Both orders of the arcs (a shortcut may read one arc's ends
            // only), as placed and turned.
            for (int order = 0; order < 4; ++order) {
                quad q = order < 2 ? placed_quad : turned(placed_quad);
                if (order % 2 == 1) {
                    std::swap(q.speakers[0], q.speakers[2]);
                    std::swap(q.speakers[1], q.speakers[3]);
                }
                const inputs in = measure(q);
                const verdict v = s.decide(in);
                const int literal = reference::arcs_cross(0, 1, 2, 3, q.speakers);
                crossing_count += literal;
                if (!decided(v)) {
                    ++undecided_count;
                    continue;
                }
                ++decided_count;
                const int answer = v == verdict::CROSSING ? 1 : 0;
                if (answer != literal && ++faults <= 3) {
                    ADD_FAILURE() << s.name << ": " << q.what << (order % 2 ? " (swapped)" : "") << ": decided "
                                  << answer << ", arcs_cross " << literal;
                }
            }
        }
        EXPECT_EQ(faults, 0) << s.name;
        // The sweep reaches both sides of the margin, and crossing arcs.
        EXPECT_GT(decided_count, 0) << s.name;
        if (!s.always_decides) {
            EXPECT_GT(undecided_count, 0) << s.name;
        }
        EXPECT_GT(crossing_count, 0) << s.name;
    }
}

} // namespace
