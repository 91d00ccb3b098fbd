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

#include "reference_selection.h"
#include "selection/crossing_shortcuts.h"

namespace {

using namespace greedy;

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
    std::string what;
};

t_speaker speaker_at(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0.0f, 0.0f};
}

quad place(const placement &p) {
    quad q;
    q.speakers[0] = speaker_at(std::cos(p.s_i), std::sin(p.s_i), 0.0);
    q.speakers[1] = speaker_at(std::cos(p.s_j), std::sin(p.s_j), 0.0);
    const double mx = std::cos(p.lift) * std::cos(p.shift), my = std::cos(p.lift) * std::sin(p.shift),
                 mz = std::sin(p.lift);
    const double ex = -std::sin(p.shift), ey = std::cos(p.shift), ez = 0.0;
    const double nx = -std::sin(p.lift) * std::cos(p.shift), ny = -std::sin(p.lift) * std::sin(p.shift),
                 nz = std::cos(p.lift);
    const double c = std::cos(p.tilt), s = std::sin(p.tilt);
    const double dx = c * ex + s * nx, dy = c * ey + s * ny, dz = c * ez + s * nz;
    for (int e = 0; e < 2; ++e) {
        const double t = e == 0 ? p.t_k : p.t_l;
        q.speakers[2 + e] = speaker_at(std::cos(t) * mx + std::sin(t) * dx, std::cos(t) * my + std::sin(t) * dy,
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
    bool ij_steady, kl_steady, ij_sturdy, kl_sturdy;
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
    in.ij_steady = length(c_ij) >= STEADY_CROSS;
    in.kl_steady = length(c_kl) >= STEADY_CROSS;
    in.ij_sturdy = length(c_ij) >= STURDY_CROSS;
    in.kl_sturdy = length(c_kl) >= STURDY_CROSS;
    in.ik = arc_angle(in.v[0], in.v[2]);
    in.il = arc_angle(in.v[0], in.v[3]);
    in.jk = arc_angle(in.v[1], in.v[2]);
    in.jl = arc_angle(in.v[1], in.v[3]);
    return in;
}

bool short_pair(const inputs &in) { return is_short(in.alpha, in.ij_steady) || is_short(in.beta, in.kl_steady); }

// The first decided verdict of a list, as the crossing removal takes them.
verdict first_of(std::initializer_list<verdict> verdicts) {
    for (const verdict v : verdicts) {
        if (decided(v)) return v;
    }
    return verdict::undecided;
}

// Values from `from` to `to` in `steps` equal steps, both included.
std::vector<double> sweep(double from, double to, int steps) {
    std::vector<double> values;
    for (int s = 0; s <= steps; ++s) values.push_back(from + (to - from) * s / steps);
    return values;
}

struct shortcut {
    const char *name;
    std::function<verdict(const inputs &)> decide;
    std::function<std::vector<placement>()> around_margin;
};

const std::vector<shortcut> &shortcuts() {
    static const std::vector<shortcut> table = {
        {"side test (SIDE_MARGIN, STEADY_CROSS)",
         [](const inputs &in) {
             return first_of({side_verdict(in.hk, in.hl, in.kl_steady), side_verdict(in.hi, in.hj, in.ij_steady)});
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
             return p;
         }},
        {"clear crossing or miss (CLEAR_SIDE, STURDY_CROSS)",
         [](const inputs &in) {
             return clear_verdict(in.ij_sturdy, in.kl_sturdy, in.v[0], in.v[1], in.v[2], in.v[3], in.hi, in.hj, in.hk,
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
             return p;
         }},
        {"short arcs, an end off the plane (MID_ARC, FLAT_HEIGHT)",
         [](const inputs &in) {
             return flat_verdict(short_pair(in), in.ij_steady, in.kl_steady, in.hi, in.hj, in.hk, in.hl);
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
             return p;
         }},
        {"short arcs, the planes' meeting sine (MID_ARC, MEET_SINE)",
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
             return p;
         }},
        {"an end at the meeting point (MEET_HEIGHT, MEET_END)",
         [](const inputs &in) {
             return first_of({meet_end_verdict(in.hk, in.hl, in.beta, in.kl_steady),
                              meet_end_verdict(in.hi, in.hj, in.alpha, in.ij_steady)});
         },
         [] {
             // Arc 2 crosses arc 1's plane e from its end k.
             std::vector<placement> p;
             for (double tilt : {0.02, 0.3, 1.57}) {
                 for (double e : sweep(0.006, 0.014, 80)) {
                     for (double beta : {0.03, 0.1, 0.5}) p.push_back({-0.3, 0.3, -e, beta - e, tilt});
                 }
             }
             return p;
         }},
        {"an end on the other's plane (PLANE_HIGH, PLANE_RATIO)",
         [](const inputs &in) {
             return first_of(
                 {end_plane_verdict(in.hk, in.hl, in.kl_steady), end_plane_verdict(in.hi, in.hj, in.ij_steady)});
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
             return p;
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
             return p;
         }},
        {"short rows (SHORT_ARC)",
         [](const inputs &in) {
             return first_of({short_row_verdict(in.alpha), short_row_verdict(in.beta)});
         },
         [] {
             // A short arc crossed through its middle by a long one.
             std::vector<placement> p;
             for (double alpha : sweep(0.009, 0.023, 140)) {
                 for (double tilt : {0.3, 1.57}) p.push_back({-alpha / 2, alpha / 2, -0.2, 0.2, tilt});
             }
             return p;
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
        for (const placement &p : s.around_margin()) {
            // Both orders of the arcs: a shortcut may read one arc's ends only.
            for (int order = 0; order < 2; ++order) {
                quad q = place(p);
                if (order == 1) {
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
                const int answer = v == verdict::crossing ? 1 : 0;
                if (answer != literal && ++faults <= 3) {
                    ADD_FAILURE() << s.name << ": " << q.what << (order ? " (swapped)" : "") << ": decided " << answer
                                  << ", arcs_cross " << literal;
                }
            }
        }
        EXPECT_EQ(faults, 0) << s.name;
        // The sweep reaches both sides of the margin, and crossing arcs.
        EXPECT_GT(decided_count, 0) << s.name;
        EXPECT_GT(undecided_count, 0) << s.name;
        EXPECT_GT(crossing_count, 0) << s.name;
    }
}

} // namespace
