// The four spherical tests on the cases whose answers are known exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layouts.h"
#include "literal_geometry.h"
#include "reference_selection.h"

namespace {

// Pins down four functions on directions, arc_angle, triplet_spread, arcs_cross and
// speaker_inside, with hand-worked cases, and checks arcs_cross against a plain reference on
// seeded random arcs. The arc_angle cases pass vectors directly; the others go through this
// helper, which turns (azimuth, elevation) pairs in degrees into a loudspeaker array. The
// functions then name loudspeakers by zero-based index into that array, so the order of the pairs
// fixes what 0, 1, 2 and 3 mean.
std::vector<t_speaker> at(std::initializer_list<direction> directions) { return speakers_from(layout(directions)); }

TEST(ArcAngle, EqualOppositeAndScaledDirections) {
    EXPECT_EQ(arc_angle({1, 0, 0}, {1, 0, 0}), 0.0f);
    EXPECT_EQ(arc_angle({1, 0, 0}, {-1, 0, 0}), 3.1415927f);
    EXPECT_FLOAT_EQ(arc_angle({2, 0, 0}, {0, 3, 0}), 1.5707964f);
    // Cosines that round beyond ±1 are clamped, never NaN.
    const vec3 tilted = {0.6f, 0.8f, 0.0f};
    const vec3 opposite = {-tilted.x, -tilted.y, -tilted.z};
    for (float scale : {0.1f, 0.3f, 3.0f, 7.0f}) {
        const vec3 s = scaled(tilted, scale);
        EXPECT_EQ(arc_angle(s, tilted), 0.0f) << scale;
        EXPECT_EQ(arc_angle(s, opposite), 3.1415927f) << scale;
    }
}

TEST(TripletSpread, KnownValues) {
    const std::vector<t_speaker> corners = at({{0, 0}, {90, 0}, {0, 90}});
    // The corners are the three unit axes: volume 1 over three arcs of pi/2 gives 1 / (3 pi / 2) =
    // 2 / (3 pi), about 0.2122.
    EXPECT_NEAR(triplet_spread(0, 1, 2, corners.data()), 2.0 / (3.0 * M_PI), 1e-6);
    const std::vector<t_speaker> horizon = at({{0, 0}, {72, 0}, {144, 0}});
    EXPECT_EQ(triplet_spread(0, 1, 2, horizon.data()), 0.0f);
    const std::vector<t_speaker> twice = at({{30, 10}, {30, 10}, {100, -20}});
    // Two equal corners give NaN but three give 0, so code that ranks spreads must expect both; an
    // ordered comparison with NaN is false.
    EXPECT_TRUE(std::isnan(triplet_spread(0, 1, 2, twice.data())));
    const std::vector<t_speaker> same = at({{30, 10}, {30, 10}, {30, 10}});
    EXPECT_EQ(triplet_spread(0, 1, 2, same.data()), 0.0f);
}

TEST(ArcsCross, CasesAndSymmetry) {
    struct arc_case {
        const char *what;
        direction i, j, k, l;
        int crosses;
    };
    // Arcs i-j and k-l. The last two cases bracket the end tolerance: 0.3 degrees is about 0.005
    // rad and counts as touching, 1 degree is about 0.017 rad and counts as crossing.
    const arc_case cases[] = {
        {"crossing arcs", {0, 0}, {90, 0}, {45, 45}, {45, -45}, 1},
        {"an arc ending on the other", {0, 0}, {90, 0}, {45, 45}, {45, 0}, 0},
        {"arcs on one great circle", {0, 0}, {30, 0}, {60, 0}, {90, 0}, 0},
        {"circles meeting outside the first arc", {0, 0}, {30, 0}, {45, 45}, {45, -45}, 0},
        {"circles meeting outside both arcs", {0, 0}, {30, 0}, {60, 10}, {60, 40}, 0},
        {"meeting 0.3 degrees from an end", {0, 0}, {90, 0}, {89.7f, 45}, {89.7f, -45}, 0},
        {"meeting 1 degree from an end", {0, 0}, {90, 0}, {89, 45}, {89, -45}, 1},
    };
    for (const arc_case &c : cases) {
        const std::vector<t_speaker> sp = at({c.i, c.j, c.k, c.l});
        EXPECT_EQ(arcs_cross(0, 1, 2, 3, sp.data()), c.crosses) << c.what;
        EXPECT_EQ(arcs_cross(2, 3, 0, 1, sp.data()), c.crosses) << c.what << ", arcs swapped";
        EXPECT_EQ(arcs_cross(1, 0, 3, 2, sp.data()), c.crosses) << c.what << ", ends swapped";
    }
}

// The test takes angles only as its comparisons need them; on arcs whose
// ends lie near the other arc, near its ends or near opposite directions, it
// must still answer as every angle taken in order does.
TEST(ArcsCross, AgreesWithTheWrittenStepsNearTheirTolerances) {
    layout_random random(0xA4C5);
    int crossings = 0;
    for (int trial = 0; trial < 40000; ++trial) {
        const direction i = {static_cast<float>(random.uniform(-180, 180)),
                             static_cast<float>(random.uniform(-90, 90))};
        const double length = random.below(8) == 0 ? random.uniform(179.0, 180.0) : random.uniform(0.1, 120.0);
        const direction j = {static_cast<float>(i.azimuth + length), i.elevation};
        // The second arc passes near a point of the first (or of its circle),
        // possibly near an end, at a random slant.
        const double t = random.uniform(-0.05, 1.05);
        const direction mid = {static_cast<float>(i.azimuth + t * length + random.uniform(-1.5, 1.5)),
                               static_cast<float>(i.elevation + random.uniform(-1.5, 1.5))};
        const double reach = random.uniform(0.2, 60.0);
        const double slant = random.uniform(-3.0, 3.0);
        const direction k = {static_cast<float>(mid.azimuth + slant * reach * random.uniform(0.0, 1.0)),
                             static_cast<float>(mid.elevation + reach)};
        const direction l = {static_cast<float>(mid.azimuth - slant * reach * random.uniform(0.0, 1.0)),
                             static_cast<float>(mid.elevation - reach * random.uniform(0.0, 1.2))};
        const std::vector<t_speaker> sp = at({i, j, k, l});
        const int expected = reference::arcs_cross(0, 1, 2, 3, sp.data());
        crossings += expected;
        ASSERT_EQ(arcs_cross(0, 1, 2, 3, sp.data()), expected) << "trial " << trial;
        ASSERT_EQ(arcs_cross(2, 3, 0, 1, sp.data()), expected) << "trial " << trial << ", arcs swapped";
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(crossings, 4000);
    EXPECT_LT(crossings, 36000);
}

TEST(SpeakerInside, GainsDecide) {
    struct inside_case {
        const char *what;
        direction fourth;
        int inside;
    };
    // With the unit axes as corners, the gains are the fourth direction's own coordinates. The
    // centre gives about 0.577 three times, the side gives 0.707, 0.707 and 0, so a zero gain
    // still counts as inside, and the point behind the corner gives -1.
    const inside_case cases[] = {
        {"centre of the triangle", {45, 35.26f}, 1},
        {"on a side", {45, 0}, 1},
        {"behind a corner", {180, 0}, 0},
        {"at a corner, another loudspeaker", {0, 0}, 1},
    };
    for (const inside_case &c : cases) {
        const std::vector<t_speaker> sp = at({{0, 0}, {90, 0}, {0, 90}, c.fourth});
        EXPECT_EQ(speaker_inside(0, 1, 2, sp.data(), 4), c.inside) << c.what;
        EXPECT_EQ(speaker_inside(2, 0, 1, sp.data(), 4), c.inside) << c.what << ", corners in another order";
    }
    // Corners are skipped by index, not by direction: a fourth loudspeaker placed on a corner
    // counted as inside above, but here only the corners themselves exist and the answer is 0.
    const std::vector<t_speaker> alone = at({{0, 0}, {90, 0}, {0, 90}});
    EXPECT_EQ(speaker_inside(0, 1, 2, alone.data(), 3), 0);
}

} // namespace
