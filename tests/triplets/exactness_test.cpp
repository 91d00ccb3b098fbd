// The production triangulation and matrices against the literal
// transcription, bit for bit, on seeded layouts of every family and size and
// on the regular solids, whose equal distances make the tie-breaks decide.
#include <cmath>
#include <cstring>

#if defined(__has_include)
#  if __has_include(<valgrind/valgrind.h>)
#    include <valgrind/valgrind.h>
#  endif
#endif

#include "layout_atoms.h"
#include "layout_fixture.h"
#include "reference_selection.h"

namespace {

// The full-size layouts below cost the transcription up to a second each,
// many times that under the sanitizers or valgrind: there only every
// `slow_stride`-th is compared.
bool slow_run() {
#ifdef RIG_SANITIZED_BUILD
    return true;
#elif defined(RUNNING_ON_VALGRIND)
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

class Exactness : public LayoutTest {
protected:
    t_rig_layout *x = nullptr;

    void SetUp() override {
        LayoutTest::SetUp();
        x = make("3");
    }

    // Sends the layout and "bang", then compares the list and the message
    // with the transcription's. Returns false (with a failure) on the first
    // difference.
    bool agrees(const layout &directions, const std::string &what) {
        clear();
        send_with(x, "ls-directions", directions_arguments(directions));
        send(x, "bang");
        const int n = x->speaker_count;
        EXPECT_EQ(n, static_cast<int>(directions.size())) << what;
        const std::vector<reference::triplet> expected = reference::select_triplets(x->speakers, n, true);
        std::vector<reference::triplet> chosen;
        for (const t_triplet *t = x->triplets; t; t = t->next) {
            chosen.push_back({t->indices[0], t->indices[1], t->indices[2]});
        }
        if (chosen != expected) {
            ADD_FAILURE() << what << ": " << chosen.size() << " triplets chosen, the transcription has "
                          << expected.size();
            return false;
        }
        const std::vector<reference::atom> message = reference::triplet_message(x->speakers, n, expected);
        if (message.empty()) {
            EXPECT_TRUE(messages.empty()) << what;
            return messages.empty();
        }
        if (messages.size() != 1 || messages[0].selector != "loudspeaker-matrices" ||
            messages[0].atoms.size() != message.size()) {
            ADD_FAILURE() << what << ": message differs in shape";
            return false;
        }
        for (size_t i = 0; i < message.size(); ++i) {
            const t_atom &got = messages[0].atoms[i];
            const bool same = got.a_type == message[i].type &&
                              (got.a_type == A_LONG ? got.a_w.w_long == message[i].integer
                                                    : bits_of(got.a_w.w_float) == bits_of(message[i].real));
            if (!same) {
                ADD_FAILURE() << what << ": atom " << i + 1 << " differs";
                return false;
            }
        }
        return true;
    }
};

TEST_F(Exactness, RegularSolidsAgree) {
    for (const named_layout &solid : regular_solids()) {
        EXPECT_TRUE(agrees(solid.directions, solid.name));
        // Rotated copies move the ties through other visiting orders.
        for (float turn : {17.0f, -90.0f, 180.0f})
            EXPECT_TRUE(agrees(turned(solid.directions, turn), solid.name + " turned"));
    }
}

// Mostly small and middle sizes; every family also gets full-size layouts,
// where the transcription takes a good part of a second (more under the
// sanitizers, so fewer there).
TEST_F(Exactness, SeededLayoutsAgree) {
#ifdef RIG_SANITIZED_BUILD
    constexpr int LARGE_PER_FAMILY = 1;
    constexpr int LAYOUTS_PER_FAMILY = 300;
#else
    constexpr int LARGE_PER_FAMILY = 3;
    constexpr int LAYOUTS_PER_FAMILY = 450;
#endif
    for (const family f : ALL_FAMILIES) {
        layout_random random(0x5EED0000u + static_cast<uint64_t>(f));
        for (int count = 0; count < LAYOUTS_PER_FAMILY; ++count) {
            int n;
            if (count < LARGE_PER_FAMILY) {
                n = 55 - count;
            } else if (count % 10 == 0) {
                n = 30 + random.below(11);
            } else {
                n = 3 + random.below(22);
            }
            const layout directions = random_layout(f, n, random);
            ASSERT_TRUE(agrees(directions, std::string(family_name(f)) + " #" + std::to_string(count) + " (" +
                                               std::to_string(n) + " loudspeakers)"));
        }
    }
}

// Full-size layouts a user could build, as the benchmark measures them and
// seeded ones alike: whole spheres, domes and rings of 40 to 55, rings placed
// by hand and domes over an ear-level ring.
TEST_F(Exactness, BuildableLayoutsAgree) {
    const int stride = slow_run() ? 4 : 1;
    int count = 0;
    for (const named_layout &l : benchmark_layouts()) {
        if (count++ % stride == 0) {
            EXPECT_TRUE(agrees(l.directions, l.name));
        }
    }
    layout_random random(0xB0117u);
    for (int seed = 0; seed < 12; seed += stride) {
        const int n = 40 + random.below(16);
        const uint64_t s = 1000u + static_cast<uint64_t>(seed);
        const std::string size = " of " + std::to_string(n) + " #" + std::to_string(seed);
        switch (seed % 3) {
            case 0:
                EXPECT_TRUE(agrees(spaced_layout(n, -1.0, 3.0, s), "sphere" + size));
                break;
            case 1:
                EXPECT_TRUE(agrees(spaced_layout(n, -0.25, 3.0, s), "dome" + size));
                break;
            default:
                EXPECT_TRUE(agrees(spaced_rings(n, s), "rings" + size));
                break;
        }
    }
    // Rings placed by hand: a high ring of 40 or more, and domes over an
    // ear-level ring.
    for (int seed = 0; seed < 8; seed += stride) {
        const int n = 40 + random.below(16);
        const uint64_t s = 2000u + static_cast<uint64_t>(seed);
        const std::string size = " of " + std::to_string(n) + " #" + std::to_string(seed);
        if (seed % 2 == 0) {
            EXPECT_TRUE(agrees(hand_placed_rings(n, s), "hand-placed rings" + size));
        } else {
            EXPECT_TRUE(agrees(ear_level_dome(n, s), "ear-level dome" + size));
        }
    }
}

// A loudspeaker above two rings, each row from it to the lower ring passing
// an upper-ring loudspeaker at about the clear-crossing margin of the
// crossing removal (0.0125 off the row's plane, on either side, the last
// digits either way), once numbered first and once last: the rows from the
// top then leave the triangles around it where their test is least certain.
TEST_F(Exactness, RowsPastANeighbourAtTheClearMarginAgree) {
    const double pi = 3.14159265358979323846;
    const double scales[] = {0.99, 0.999, 0.9999, 1.0, 1.0001, 1.001, 1.01, -1.0};
    for (const bool top_last : {false, true}) {
        for (const double sign : {1.0, -1.0}) {
            layout directions;
            if (!top_last) directions.push_back({0.0f, 90.0f});
            for (int k = 0; k < 8; ++k) {
                // The upper ring at 60 degrees: a loudspeaker there lies
                // cos(60) sin(d) off the plane of the top and a direction d
                // further round.
                const double d = std::asin(0.0125 * sign * scales[k] / std::cos(pi / 3.0)) * 180.0 / pi;
                directions.push_back({static_cast<float>(45.0 * k), 60.0f});
                directions.push_back({static_cast<float>(45.0 * k + d), 20.0f});
                directions.push_back({static_cast<float>(45.0 * k + 22.5), -30.0f});
            }
            if (top_last) directions.push_back({0.0f, 90.0f});
            const std::string side = sign > 0 ? ", rows passing to the left" : ", rows passing to the right";
            EXPECT_TRUE(agrees(directions, std::string(top_last ? "top last" : "top first") + side));
        }
    }
}

// A row a–b crossed only by a kept row k–l whose far end k lies as far
// from a and b as a crossing row's end can: k–l almost as long as a–b,
// crossing it 0.0101 from b and running on past b, its other end l 0.0101
// short of a–b. That puts k 2 alpha - 0.021 from a and 3 alpha - 0.041 from
// a and b together, near the edges of the zone where the crossing removal
// looks for the rows that can cross a–b (2 alpha + REACH_MARGIN, 3 alpha +
// ELLIPSE_MARGIN). The rows are short, so the zone's search decides; with a
// fifth loudspeaker beyond a, short rows are about and the search with sets
// decides.
TEST_F(Exactness, RowsCrossedFromTheEdgeOfTheirZoneAgree) {
    const double degrees = 180.0 / 3.14159265358979323846;
    // The direction `along` from the point at azimuth `from` on the equator
    // along the great circle at the angle `tilt` to it, as (azimuth,
    // elevation).
    const auto walk = [&](double from, double tilt, double along) {
        const double px = std::cos(along) * std::cos(from) - std::sin(along) * std::cos(tilt) * std::sin(from);
        const double py = std::cos(along) * std::sin(from) + std::sin(along) * std::cos(tilt) * std::cos(from);
        const double pz = std::sin(along) * std::sin(tilt);
        return direction{static_cast<float>(std::atan2(py, px) * degrees), static_cast<float>(std::asin(pz) * degrees)};
    };
    for (const double alpha : {0.03, 0.05, 0.09}) {
        for (const double tilt : {0.1, 0.3}) {
            for (const bool fifth : {false, true}) {
                const double meet = alpha - 0.0101;
                layout directions = {walk(0.0, 0.0, 0.0), walk(0.0, 0.0, alpha),
                                     walk(meet, tilt, alpha - 0.0003 - 0.0101), walk(meet, tilt, -0.0101)};
                if (fifth) directions.push_back(walk(0.0, 0.4, -0.015));
                char what[120];
                std::snprintf(what, sizeof what, "a row crossed from the edge of its zone, alpha %g, tilt %g%s", alpha,
                              tilt, fifth ? ", a fifth loudspeaker" : "");
                EXPECT_TRUE(agrees(directions, what));
            }
        }
    }
}

// Pairs of opposite and nearly opposite loudspeakers, joined over the poles:
// the longest distances a connected pair has (pi itself for azimuths 0 and
// 180, whose computed directions are not quite opposite) fill the pair
// table's last buckets.
TEST_F(Exactness, OppositePairsAgree) {
    const layout opposite = {{0.0f, 0.0f},  {180.0f, 0.0f}, {0.0f, 90.0f},  {0.0f, -90.0f},
                             {90.0f, 0.0f}, {-89.9f, 0.0f}, {45.0f, 30.0f}, {-135.0f, -30.0f}};
    EXPECT_TRUE(agrees(opposite, "opposite pairs"));
    EXPECT_TRUE(agrees(turned(opposite, 33.0f), "opposite pairs turned"));
}

// Dense layouts, where the tolerances of the crossing test decide: clusters
// whose arcs lie about the lengths below which arcs cross nothing (0.0099
// rad, some 0.57 degrees, and 0.019 rad with an end off the other plane),
// clusters of 3 and 10 degrees, rings a fraction of a degree apart,
// loudspeakers on or next to one great circle.
TEST_F(Exactness, DenseLayoutsAgree) {
    struct dense_case {
        const char *name;
        layout directions;
    };
    const direction centre = {-70.0f, 35.0f};
    std::vector<dense_case> cases = {
        {"cluster within 0.3 degrees", cluster(55, centre, 0.15, 1)},
        {"cluster within 0.5 degrees", cluster(55, centre, 0.25, 2)},
        {"cluster within 0.6 degrees", cluster(55, centre, 0.3, 3)},
        {"cluster within 0.8 degrees", cluster(48, centre, 0.4, 4)},
        {"cluster within 1.2 degrees", cluster(55, centre, 0.6, 10)},
        {"cluster within 2 degrees", cluster(55, centre, 1.0, 11)},
        {"cluster within 3 degrees", cluster(55, centre, 1.5, 5)},
        {"cluster within 10 degrees", cluster(55, centre, 5.0, 6)},
        {"two rings 0.5 degrees apart", twin_rings(55, 0.0, 0.5)},
        {"two rings 0.57 degrees apart", twin_rings(54, 20.0, 0.57)},
        {"two rings 0.3 degrees apart", twin_rings(44, -10.0, 0.3)},
        {"horizontal circle", great_circle(55, 0.0)},
        {"tilted great circle", great_circle(55, 30.0)},
        {"steep great circle", great_circle(50, 89.0)},
    };
    for (const double size : {20.0, 1.0, 0.2}) {
        cases.push_back({"loudspeakers just outside a triangle's sides", off_sides({40.0f, 25.0f}, size)});
    }
    layout two = cluster(27, {10.0f, 5.0f}, 1.5, 7);
    for (const direction &d : cluster(28, {150.0f, -40.0f}, 0.3, 8)) two.push_back(d);
    cases.push_back({"two clusters", two});
    layout near_circle = great_circle(40, 45.0);
    for (const direction &d : cluster(15, {0.0f, 0.0f}, 0.4, 9)) near_circle.push_back(d);
    cases.push_back({"cluster on a great circle", near_circle});
    // Two rows 0.5 degrees apart, 0.9 degrees between neighbours, each
    // loudspeaker up to 0.002 degrees off its row: short arcs along a row lie
    // on planes that meet at sines about 0.002, where the crossing test's
    // meeting point is least certain.
    layout rows;
    layout_random jitter(12);
    for (int s = 0; s < 55; ++s) {
        const float elevation = s % 2 == 0 ? 0.0f : 0.5f;
        rows.push_back({static_cast<float>(20.0 + 0.9 * (s / 2) + 0.45 * (s % 2)),
                        elevation + static_cast<float>(jitter.uniform(-0.002, 0.002))});
    }
    cases.push_back({"two close rows, nearly straight", rows});
    const size_t stride = slow_run() ? 4 : 1;
    for (size_t c = 0; c < cases.size(); c += stride) {
        EXPECT_TRUE(agrees(cases[c].directions, cases[c].name));
    }
}

} // namespace
