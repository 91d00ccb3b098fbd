// The hull triangulation ("ls-triangulation hull"), judged by invariants on
// standard layouts and seeded families: no overlap, the coverage of the hull
// (checked against qhull as an independent hull), every loudspeaker used but
// repeated directions, the same triangles whatever the numbering, and
// qhull's faces wherever no fourth loudspeaker shares their plane. A few
// exact lists where the answer is known.
#include <libqhull_r/qhull_ra.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>

#include "layout_atoms.h"
#include "layout_fixture.h"
#include "layout_view.h"

namespace {

using triplets = std::vector<std::vector<int>>;
using vector3 = std::array<double, 3>;

vector3 vector_of(const t_speaker &s) { return {s.x, s.y, s.z}; }

double dot(const vector3 &a, const vector3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The same direction but for rounding: less than 1e-6 rad apart.
bool same_direction(const vector3 &a, const vector3 &b) {
    const vector3 c = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return dot(a, b) > 0 && dot(c, c) <= 1e-12 * dot(a, a) * dot(b, b);
}

// For each loudspeaker, whether it stands for its direction: of those that
// point the same way (joined through any of them), the one whose vector
// comes first in (x, y, z) order, the lowest numbered among equal vectors.
std::vector<bool> standing_for_their_direction(const std::vector<vector3> &v) {
    const size_t n = v.size();
    std::vector<size_t> order(n);
    for (size_t s = 0; s < n; ++s) order[s] = s;
    std::stable_sort(order.begin(), order.end(), [&v](size_t a, size_t b) { return v[a] < v[b]; });
    std::vector<size_t> first(n);
    for (size_t k = 0; k < n; ++k) first[k] = k;
    // Joining until nothing changes: each position takes the least first
    // position of any position of the same direction.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = 0; k < n; ++k) {
            for (size_t l = 0; l < n; ++l) {
                if (first[l] < first[k] && same_direction(v[order[k]], v[order[l]])) {
                    first[k] = first[l];
                    changed = true;
                }
            }
        }
    }
    std::vector<bool> out(n, false);
    for (size_t k = 0; k < n; ++k) out[order[k]] = first[k] == k;
    return out;
}

// One facet of qhull's hull: its points (indices into the input), its
// outward unit normal and offset (normal · x + offset = 0 on the plane).
struct hull_facet {
    std::vector<int> points;
    vector3 normal;
    double offset;
};

// qhull's hull of the points, facets merged where qhull finds them
// coplanar; empty when qhull cannot build one (a flat input).
std::vector<hull_facet> qhull_facets(const std::vector<vector3> &points) {
    std::vector<hull_facet> out;
    if (points.size() < 4) return out;
    std::vector<coordT> coordinates;
    for (const vector3 &p : points) coordinates.insert(coordinates.end(), p.begin(), p.end());
    qhT context;
    qhT *qh = &context;
    FILE *quiet = std::fopen("/dev/null", "w");
    qh_zero(qh, quiet);
    char options[] = "qhull";
    const int status =
        qh_new_qhull(qh, 3, static_cast<int>(points.size()), coordinates.data(), False, options, nullptr, quiet);
    if (status == 0) {
        facetT *facet;
        vertexT *vertex, **vertexp;
        FORALLfacet_(qh->facet_list) {
            hull_facet f;
            FOREACHvertex_(facet->vertices) f.points.push_back(qh_pointid(qh, vertex->point));
            std::sort(f.points.begin(), f.points.end());
            f.normal = {facet->normal[0], facet->normal[1], facet->normal[2]};
            f.offset = facet->offset;
            out.push_back(f);
        }
    }
    qh_freeqhull(qh, !qh_ALL);
    int still_long, total_long;
    qh_memfreeshort(qh, &still_long, &total_long);
    std::fclose(quiet);
    return out;
}

// Where the ray from the listener along d leaves the hull: the index of that
// facet, or -1 when the ray misses the hull.
int exit_facet(const std::vector<hull_facet> &facets, const vector3 &d) {
    double low = 0.0;
    double high = INFINITY;
    int exit = -1;
    for (size_t k = 0; k < facets.size(); ++k) {
        const double a = dot(facets[k].normal, d);
        const double b = -facets[k].offset;
        if (a > 0 && b / a < high) {
            high = b / a;
            exit = static_cast<int>(k);
        }
        if (a < 0) low = std::max(low, b / a);
        if (a == 0 && b < 0) return -1;
    }
    return low <= high && high > 0 ? exit : -1;
}

// A face nearer the listener than THROUGH_LISTENER passes through it; one
// farther than CLEARLY_IN_FRONT faces it. Between the two, rounding of the
// unit vectors decides (a thin face of loudspeakers close together on one
// great circle, each a rounding off it), and the checks below leave such
// faces to the object.
constexpr double THROUGH_LISTENER = 1e-6;
constexpr double CLEARLY_IN_FRONT = 1e-4;

// 1 when the ray along d, and along every direction within `margin` of it
// (tried along the six axis directions), leaves the hull through a face that
// clearly faces the listener; 0 when every one of them misses the hull or
// leaves it through a face that does not face the listener; else -1.
int seen_clearly(const std::vector<hull_facet> &facets, const vector3 &d, double margin) {
    int seen = 0;
    int missed = 0;
    for (int trial = 0; trial < 7; ++trial) {
        vector3 e = d;
        if (trial > 0) e[static_cast<size_t>((trial - 1) / 2)] += trial % 2 ? margin : -margin;
        const int exit = exit_facet(facets, e);
        const double offset = exit >= 0 ? facets[static_cast<size_t>(exit)].offset : 0.0;
        seen += exit >= 0 && offset < -CLEARLY_IN_FRONT;
        missed += exit < 0 || offset > -THROUGH_LISTENER;
    }
    return seen == 7 ? 1 : (missed == 7 ? 0 : -1);
}

class Hull : public LayoutTest {
protected:
    t_rig_layout *x = nullptr;

    void SetUp() override {
        LayoutTest::SetUp();
        x = make("3");
        send(x, "ls-triangulation hull");
    }

    // Sends the layout and "bang"; the chosen triplets.
    triplets triangulate(const layout &directions) {
        clear();
        send_with(x, "ls-directions", directions_arguments(directions));
        send(x, "bang");
        return triplet_indices(x);
    }

    // The triangles as sets of direction vectors, independent of numbering.
    std::set<std::array<vector3, 3>> direction_triangles(const triplets &chosen) const {
        std::set<std::array<vector3, 3>> out;
        for (const std::vector<int> &t : chosen) {
            std::array<vector3, 3> corners;
            for (size_t k = 0; k < 3; ++k) corners[k] = vector_of(x->speakers[t[k]]);
            std::sort(corners.begin(), corners.end());
            out.insert(corners);
        }
        return out;
    }

    // Checks every invariant on one layout; false (with failures) when one
    // is broken.
    bool keeps_promises(const layout &directions, const std::string &what) {
        const triplets chosen = triangulate(directions);
        const int n = x->speaker_count;
        std::vector<vector3> v;
        for (int s = 0; s < n; ++s) v.push_back(vector_of(x->speakers[s]));
        // One loudspeaker for each direction.
        const std::vector<bool> standing = standing_for_their_direction(v);
        std::vector<bool> repeated(static_cast<size_t>(n), false);
        std::vector<int> distinct;
        for (int s = 0; s < n; ++s) {
            repeated[static_cast<size_t>(s)] = !standing[static_cast<size_t>(s)];
            if (standing[static_cast<size_t>(s)]) distinct.push_back(s);
        }
        bool ok = true;
        const auto fail = [&](const std::string &why) {
            ADD_FAILURE() << what << ": " << why << "\n  " << directions_message(directions);
            ok = false;
        };
        if (!errors.empty() && !(chosen.empty() && errors.size() == 1)) fail("console: " + errors[0]);
        if (x->triplets_ready != 1) fail("triangulation not current");

        // Form: ascending within, ascending list, no loudspeaker repeated.
        std::set<int> used;
        for (size_t t = 0; t < chosen.size(); ++t) {
            const std::vector<int> &c = chosen[t];
            if (!(c[0] < c[1] && c[1] < c[2])) fail("triplet not ascending");
            if (t > 0 && !(chosen[t - 1] < c)) fail("list not ascending");
            for (int s : c) {
                used.insert(s);
                if (repeated[static_cast<size_t>(s)]) fail("a repeated direction is used: " + std::to_string(s + 1));
            }
        }

        // Against qhull's hull of the distinct directions.
        std::vector<vector3> points;
        for (int s : distinct) points.push_back(v[static_cast<size_t>(s)]);
        const std::vector<hull_facet> facets = qhull_facets(points);
        if (facets.empty()) return ok; // flat: checked by the worked cases

        // Every loudspeaker of a distinct direction is used unless the
        // listener sees it only edge-on (all on one great circle with it).
        bool in_front = false;
        for (const hull_facet &f : facets) in_front = in_front || f.offset < -CLEARLY_IN_FRONT;
        if (in_front) {
            for (int s : distinct) {
                if (!used.count(s)) fail("loudspeaker " + std::to_string(s + 1) + " in no triplet");
            }
        }

        // Coverage and overlap on a fixed set of directions.
        layout_view::decoded_matrices view;
        if (!messages.empty()) {
            const std::string why = layout_view::decode_matrices(static_cast<long>(messages[0].atoms.size()),
                                                                 messages[0].atoms.data(), view);
            if (!why.empty()) fail(why);
        } else {
            view.dimension = 3;
            view.loudspeakers = n;
        }
        const std::vector<layout_view::space_direction> tests = layout_view::test_directions(3);
        for (size_t i = 0; i < tests.size() && ok; i += 5) {
            const vector3 d = {tests[i].x, tests[i].y, tests[i].z};
            const layout_view::direction_cover cover = layout_view::classify(view, tests[i]);
            if (cover.inside >= 2) fail("direction inside two triplets");
            const int seen = seen_clearly(facets, d, 1e-3);
            if (seen == 1 && !cover.covered) fail("direction inside the hull's cone not covered");
            if (seen == 0 && cover.covered) fail("direction outside the hull's cone covered");
        }

        // qhull's faces towards the listener, where no fourth loudspeaker
        // lies on or near their plane, are triplets.
        std::set<std::vector<int>> ours;
        for (const std::vector<int> &c : chosen) {
            std::vector<int> positions;
            for (int s : c)
                positions.push_back(
                    static_cast<int>(std::find(distinct.begin(), distinct.end(), s) - distinct.begin()));
            std::sort(positions.begin(), positions.end());
            ours.insert(positions);
        }
        for (const hull_facet &f : facets) {
            if (f.points.size() != 3 || f.offset > -1e-5) continue;
            bool lonely = true;
            for (size_t p = 0; p < points.size(); ++p) {
                if (std::find(f.points.begin(), f.points.end(), static_cast<int>(p)) != f.points.end()) continue;
                lonely = lonely && std::fabs(dot(f.normal, points[p]) + f.offset) > 1e-6;
            }
            if (lonely && !ours.count(f.points)) fail("a face of qhull's hull is no triplet");
        }
        return ok;
    }
};

TEST_F(Hull, StandardLayoutsKeepEveryPromise) {
    std::vector<named_layout> layouts = regular_solids();
    layouts.push_back({"22 loudspeakers", layout_22()});
    layouts.push_back({"half dome", random_half_dome(55, 2024)});
    // An opposite pair and a loudspeaker on their great circle.
    layouts.push_back({"left, right, top and more", {{90, 0}, {-90, 0}, {0, 90}, {0, 0}, {180, 0}, {45, -30}}});
    layouts.push_back({"mirrored quads",
                       {{30, 0}, {-30, 0}, {30, 30}, {-30, 30}, {110, 0}, {-110, 0}, {110, 30}, {-110, 30}, {0, 90}}});
    layouts.push_back({"nearly opposite", {{0, 0}, {180.0001f, 0.0001f}, {90, 0}, {-90, 0}, {0, 90}, {0, -90}}});
    // Three loudspeakers within 0.001 degrees: rounding puts the middle
    // one's vector just inside the hull of the others.
    layouts.push_back({"inside by rounding",
                       {{0, 0},
                        {90, 0},
                        {180, 0},
                        {-90, 0},
                        {0, 90},
                        {0, -90},
                        {105.499977f, -48.5000267f},
                        {105.500084f, -48.5000343f},
                        {105.499191f, -48.4999847f}}});
    layouts.push_back({"repeated", {{0, 0}, {90, 0}, {0, 0}, {180, 0}, {-90, 0}, {90, 0}, {0, 90}, {0, -90}, {0, 90}}});
    // The top and the bottom at many azimuths, and a grid: rounding apart.
    layouts.push_back({"tops and grid", [] {
                           layout grid;
                           for (int s = 0; s < 12; ++s) grid.push_back({static_cast<float>(30 * s - 180), 90});
                           for (int s = 0; s < 6; ++s) grid.push_back({static_cast<float>(60 * s), -90});
                           for (int s = 0; s < 24; ++s)
                               grid.push_back({static_cast<float>(15 * s), s % 2 ? 30.0f : -45.0f});
                           return grid;
                       }()});
    layouts.push_back({"ring of 16 without top", [] {
                           layout ring;
                           for (int s = 0; s < 16; ++s) ring.push_back({static_cast<float>(22.5 * s), 0});
                           for (int s = 0; s < 16; ++s) ring.push_back({static_cast<float>(22.5 * s), 40});
                           return ring;
                       }()});
    // Full-size and dense layouts: clusters, rings a fraction of a degree
    // apart, and loudspeakers on one tilted great circle, each a rounding
    // off it, which must make no sliver of a face.
    for (const named_layout &l : benchmark_layouts()) layouts.push_back(l);
    for (const named_layout &l : layouts) {
        EXPECT_TRUE(keeps_promises(l.directions, l.name));
        for (float turn : {17.0f, -90.0f, 180.0f})
            EXPECT_TRUE(keeps_promises(turned(l.directions, turn), l.name + " turned"));
    }
}

TEST_F(Hull, SeededLayoutsKeepEveryPromise) {
#ifdef RIG_SANITIZED_BUILD
    constexpr int LAYOUTS_PER_FAMILY = 12;
#else
    constexpr int LAYOUTS_PER_FAMILY = 40;
#endif
    for (const family f : ALL_FAMILIES) {
        layout_random random(0x4A11u + static_cast<uint64_t>(f));
        for (int count = 0; count < LAYOUTS_PER_FAMILY; ++count) {
            const int n = count < 2 ? 55 - count : 3 + random.below(40);
            const layout directions = random_layout(f, n, random);
            ASSERT_TRUE(keeps_promises(directions, std::string(family_name(f)) + " #" + std::to_string(count) + " (" +
                                                       std::to_string(n) + " loudspeakers)"));
        }
    }
}

// Renumbering the loudspeakers renumbers the triplets and changes nothing
// else: the triangles, as sets of directions, stay.
TEST_F(Hull, NumberingChangesNoTriangle) {
    std::vector<layout> layouts;
    for (const named_layout &l : regular_solids()) layouts.push_back(l.directions);
    for (const family f : ALL_FAMILIES) {
        layout_random random(0xC0DEu + static_cast<uint64_t>(f));
        for (int count = 0; count < 6; ++count) layouts.push_back(random_layout(f, 4 + random.below(50), random));
    }
    layout_random shuffle(7);
    for (const layout &directions : layouts) {
        const std::set<std::array<vector3, 3>> first = direction_triangles(triangulate(directions));
        for (int round = 0; round < 3; ++round) {
            layout renumbered = directions;
            for (size_t i = renumbered.size(); i > 1; --i)
                std::swap(renumbered[i - 1], renumbered[static_cast<size_t>(shuffle.below(static_cast<int>(i)))]);
            EXPECT_EQ(direction_triangles(triangulate(renumbered)), first) << directions_message(directions);
        }
    }
}

TEST_F(Hull, WorkedLayouts) {
    struct worked {
        const char *what;
        const char *directions;
        triplets expected;
    };
    const worked cases[] = {
        {"octahedron",
         "3 0 0 90 0 180 0 -90 0 0 90 0 -90",
         {{0, 1, 4}, {0, 1, 5}, {0, 3, 4}, {0, 3, 5}, {1, 2, 4}, {1, 2, 5}, {2, 3, 4}, {2, 3, 5}}},
        // Each square face is split by its shorter diagonal; the two are
        // equally long, so the one through the corner that comes first in
        // (x, y, z) order is taken: top 1-3 (225 degrees first), bottom 5-7,
        // front 1-8, and so on.
        {"cube",
         "3 45 35.26439 135 35.26439 225 35.26439 315 35.26439 45 -35.26439 135 -35.26439 225 -35.26439 315 -35.26439",
         {{0, 1, 2},
          {0, 1, 5},
          {0, 2, 3},
          {0, 3, 7},
          {0, 4, 5},
          {0, 4, 7},
          {1, 2, 6},
          {1, 5, 6},
          {2, 3, 6},
          {3, 6, 7},
          {4, 5, 6},
          {4, 6, 7}}},
        // A dome on the horizon: its bottom passes through the listener.
        {"dome on the horizon", "3 0 0 90 0 180 0 -90 0 0 90", {{0, 1, 4}, {0, 3, 4}, {1, 2, 4}, {2, 3, 4}}},
        // Raised 10 degrees: the bottom has the listener on its outer side.
        {"raised dome", "3 0 10 90 10 180 10 -90 10 0 90", {{0, 1, 4}, {0, 3, 4}, {1, 2, 4}, {2, 3, 4}}},
        // Lowered: the listener is inside, the bottom square is split by
        // the diagonal through the corner at 180 degrees (smallest x).
        {"lowered dome",
         "3 0 -10 90 -10 180 -10 -90 -10 0 90",
         {{0, 1, 2}, {0, 1, 4}, {0, 2, 3}, {0, 3, 4}, {1, 2, 4}, {2, 3, 4}}},
        // The same direction twice: the lower number stays.
        {"repeated direction", "3 0 0 120 0 60 60 0 0", {{0, 1, 2}}},
        // The top at two azimuths: 6e-8 apart, the same direction but for
        // rounding; the one first in coordinate order (x = -4.4e-8 at
        // azimuth 0 against 1.9e-15 at 90) stays.
        {"two tops", "3 0 0 120 0 -120 0 90 90 0 90", {{0, 1, 4}, {0, 2, 4}, {1, 2, 4}}},
        // Three loudspeakers on one great circle form no triplet.
        {"left, right and top", "3 90 0 -90 0 0 90", {}},
        {"all on the horizon", "3 0 0 60 0 130 0 200 0 290 0", {}},
    };
    for (const worked &c : cases) {
        t_rig_layout *y = make(c.directions);
        send(y, "ls-triangulation hull");
        send(y, "bang");
        EXPECT_EQ(triplet_indices(y), c.expected) << c.what;
        EXPECT_EQ(y->triplets_ready, 1) << c.what;
    }
}

} // namespace
