// Arc pairs for the margin tests of the crossing shortcuts: two arcs placed
// in a frame by their ends, tilt and meeting point, or given by their
// directions, and what the selection's tables hold for them.
#ifndef RIG_TOOLS_TESTS_ARC_PAIRS_H
#define RIG_TOOLS_TESTS_ARC_PAIRS_H

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "literal_geometry.h"
#include "selection/crossing_shortcuts.h"

namespace arc_pairs {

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
    double exact[4][3]; // the directions before rounding
    std::string what;
};

inline void set_end(quad &q, int s, double x, double y, double z) {
    q.exact[s][0] = x;
    q.exact[s][1] = y;
    q.exact[s][2] = z;
    q.speakers[s] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0.0f, 0.0f};
}

inline quad place(const placement &p) {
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

inline inputs measure(const quad &q) {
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

// Values from `from` to `to` in `steps` equal steps, both included.
inline std::vector<double> sweep(double from, double to, int steps) {
    std::vector<double> values;
    for (int s = 0; s <= steps; ++s) values.push_back(from + (to - from) * s / steps);
    return values;
}

// Arc pairs given by their four directions (arc 1 from the first to the
// second, arc 2 from the third to the fourth), rounded to floats.
inline quad directions(const double (&v)[4][3], const char *what) {
    quad q;
    for (int s = 0; s < 4; ++s) set_end(q, s, v[s][0], v[s][1], v[s][2]);
    q.what = what;
    return q;
}

// A direction at `azimuth` on the circle at height `z` (as sin of the
// elevation) above the equator.
inline void at_height(double azimuth, double z, double (&v)[3]) {
    const double r = std::sqrt(1.0 - z * z);
    v[0] = r * std::cos(azimuth);
    v[1] = r * std::sin(azimuth);
    v[2] = z;
}

using quads = std::vector<quad>;

inline quads placed(const std::vector<placement> &placements) {
    quads out;
    for (const placement &p : placements) out.push_back(place(p));
    return out;
}

// Arc 2 almost a half circle: ends `delta` short of opposite, at heights
// h_k and h_l above the equator (arc 1's circle), its middle at azimuth
// `middle`. Arc 1 runs along the equator from azimuth `from` to `to`.
inline quad near_half_circle(double delta, double h_k, double h_l, double middle, double from, double to) {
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
inline quads near_half_circles(std::initializer_list<std::pair<double, double>> heights, double most_delta) {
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

inline void append(quads &to, const quads &more) { to.insert(to.end(), more.begin(), more.end()); }

} // namespace arc_pairs

#endif
