// The margin test of the crossing shortcuts (selection/crossing_shortcuts.h):
// for each shortcut, arc pairs placed at and just around its margins, and
// every decided answer checked against the literal crossing test. The rows,
// one a shortcut, are in crossing_shortcut_cases.h.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "crossing_shortcut_cases.h"
#include "reference_selection.h"

namespace {

using namespace arc_pairs;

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
