// The margin test of phase 4's rejection by nearness (selection/near_bound.h):
// on triangles of many sizes and shapes, loudspeakers just beyond the
// nearness limit of a corner must have a gain below the tolerance, and the
// loudspeakers inside (by the tolerance) around each corner show how far
// beyond a corner's longer side they reach, which the margin must exceed.
// The gains are those of speaker_inside, the steps phase 4 computes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "literal_geometry.h"
#include "selection/near_bound.h"

namespace {

using greedy::LENGTH_SLACK;
using greedy::NEAR_DETERMINANT;
using greedy::NEAR_MARGIN;
using greedy::NEAR_REACH_MOST;

struct exact {
    double v[3];
};

exact unit_of(double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    return {{x / length, y / length, z / length}};
}

t_speaker speaker_of(const exact &e) {
    t_speaker s;
    std::memset(&s, 0, sizeof s);
    s.x = static_cast<float>(e.v[0]);
    s.y = static_cast<float>(e.v[1]);
    s.z = static_cast<float>(e.v[2]);
    return s;
}

vec3 vec_of(const t_speaker &s) { return {s.x, s.y, s.z}; }

// Two unit vectors orthogonal to each other and to p.
void tangents(const exact &p, exact &e1, exact &e2) {
    const double *c = p.v;
    const double pick[3] = {std::fabs(c[0]) < 0.6 ? 1.0 : 0.0, std::fabs(c[0]) < 0.6 ? 0.0 : 1.0, 0.0};
    const double dot = pick[0] * c[0] + pick[1] * c[1] + pick[2] * c[2];
    e1 = unit_of(pick[0] - dot * c[0], pick[1] - dot * c[1], pick[2] - dot * c[2]);
    e2 = unit_of(c[1] * e1.v[2] - c[2] * e1.v[1], c[2] * e1.v[0] - c[0] * e1.v[2], c[0] * e1.v[1] - c[1] * e1.v[0]);
}

// The direction at angle `angle` from p, towards `turn` radians about it.
exact away(const exact &p, double angle, double turn) {
    exact e1, e2;
    tangents(p, e1, e2);
    double out[3];
    for (int a = 0; a < 3; ++a) {
        out[a] = std::cos(angle) * p.v[a] + std::sin(angle) * (std::cos(turn) * e1.v[a] + std::sin(turn) * e2.v[a]);
    }
    return unit_of(out[0], out[1], out[2]);
}

struct triangle {
    t_speaker corner[3];
    exact at[3];
};

// Corners `size` radians from a centre at azimuth `az` and elevation `el`,
// at the given turns about it.
triangle triangle_of(double az, double el, double size, const double (&turns)[3]) {
    const exact centre = unit_of(std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el));
    triangle t;
    for (int c = 0; c < 3; ++c) {
        t.at[c] = away(centre, size, turns[c]);
        t.corner[c] = speaker_of(t.at[c]);
    }
    return t;
}

// The triangles: several sizes, shapes (even, thin, obtuse) and places.
std::vector<triangle> triangles() {
    const double shapes[][3] = {{0.0, 2.1, 4.2}, {0.0, 2.8, 3.5}, {0.0, 0.5, 3.1}, {0.3, 1.9, 4.9}};
    const double places[][2] = {{0.3, 0.2}, {2.0, -0.9}, {-1.2, 1.35}, {0.0, 0.0}};
    std::vector<triangle> out;
    for (const double size : {0.04, 0.08, 0.2, 0.45, 0.8, 1.05}) {
        for (const auto &shape : shapes) {
            for (const auto &place : places) out.push_back(triangle_of(place[0], place[1], size, shape));
        }
    }
    return out;
}

// The gains' answer for a fourth loudspeaker s: 1 inside (no gain below the
// tolerance), as phase 4 computes it.
int inside(const triangle &t, const t_speaker &s) {
    const t_speaker four[4] = {t.corner[0], t.corner[1], t.corner[2], s};
    return speaker_inside(0, 1, 2, four, 4);
}

// The conditions of the bound for the triangle, and corner c's R: the longer
// of its two sides in the table's arcs (negative where R is too long).
bool bound_holds(const triangle &t) {
    const vec3 a = vec_of(t.corner[0]), b = vec_of(t.corner[1]), c = vec_of(t.corner[2]);
    for (const vec3 v : {a, b, c}) {
        if (!(std::fabs(length(v) - 1.0f) <= LENGTH_SLACK)) return false;
    }
    return std::fabs(dot(a, cross(b, c))) >= NEAR_DETERMINANT;
}

float corner_reach(const triangle &t, int c) {
    const vec3 v = vec_of(t.corner[c]);
    const float one = arc_angle(v, vec_of(t.corner[(c + 1) % 3]));
    const float other = arc_angle(v, vec_of(t.corner[(c + 2) % 3]));
    const float longer = one > other ? one : other;
    return longer <= NEAR_REACH_MOST ? longer : -1.0f;
}

// Loudspeakers all around each corner, just beyond its limit R +
// NEAR_MARGIN in the table's arc, are outside the triangle.
TEST(NearBound, LoudspeakersBeyondTheLimitAreOutside) {
    int checked = 0;
    for (const triangle &t : triangles()) {
        if (!bound_holds(t)) continue;
        for (int c = 0; c < 3; ++c) {
            const float reach = corner_reach(t, c);
            if (reach < 0.0f) continue;
            const float limit = reach + NEAR_MARGIN;
            const vec3 v = vec_of(t.corner[c]);
            for (int step = 0; step < 90; ++step) {
                const double turn = 2.0 * M_PI * step / 90.0;
                // The first of these beyond the limit, and a little farther.
                int beyond = 0;
                for (double extra = -2e-6; extra < 1e-4 && beyond < 3; extra += 1e-6) {
                    const t_speaker s = speaker_of(away(t.at[c], static_cast<double>(limit) + extra, turn));
                    if (!(arc_angle(v, vec_of(s)) > limit)) continue;
                    ++beyond;
                    ++checked;
                    EXPECT_EQ(inside(t, s), 0) << "corner " << c << " turn " << turn << " limit " << limit;
                }
            }
        }
    }
    EXPECT_GT(checked, 10000);
}

// The loudspeakers inside by the tolerance near a corner reach beyond the
// far ends of the sides (up to some 0.002 in these triangles, the gain
// tolerance over the sines of the angles): a margin of 0 would be wrong,
// and NEAR_MARGIN lies above all of them.
TEST(NearBound, InsideLoudspeakersStayWithinTheMargin) {
    float most = 0.0f;
    int inside_count = 0;
    for (const triangle &t : triangles()) {
        if (!bound_holds(t)) continue;
        for (int p = 0; p < 3; ++p) {
            exact e1, e2;
            tangents(t.at[p], e1, e2);
            for (int a = -40; a <= 40; ++a) {
                for (int b = -40; b <= 40; ++b) {
                    double point[3];
                    for (int m = 0; m < 3; ++m) point[m] = t.at[p].v[m] + 1e-4 * (a * e1.v[m] + b * e2.v[m]);
                    const t_speaker s = speaker_of(unit_of(point[0], point[1], point[2]));
                    if (inside(t, s) != 1) continue;
                    ++inside_count;
                    for (int c = 0; c < 3; ++c) {
                        const float reach = corner_reach(t, c);
                        if (reach < 0.0f) continue;
                        const float beyond = arc_angle(vec_of(t.corner[c]), vec_of(s)) - reach;
                        most = beyond > most ? beyond : most;
                    }
                }
            }
        }
    }
    EXPECT_GT(inside_count, 1000);
    EXPECT_GT(most, 0.0002f) << "no inside loudspeaker beyond a corner's longer side";
    EXPECT_LT(most, NEAR_MARGIN);
    std::printf("inside loudspeakers reach %.6f beyond a corner's longer side (NEAR_MARGIN %.4f)\n",
                static_cast<double>(most), static_cast<double>(NEAR_MARGIN));
}

} // namespace
