// The region search that starts from the last region against the plain
// search over every region: the same region, gains and smallest gain, bit
// for bit, on the examples and on seeded random layouts, for random
// directions and slow sweeps; and the bounds the shortcut rests on, each
// at its limit.
#include <cmath>
#include <cstring>
#include <random>

#include "host_atoms.h"
#include "layouts.h"
#include "pan_fixture.h"
#include "pan_gains.h"

namespace {

struct held_layout {
    pan_layout *layout = nullptr;
    ~held_layout() { free_pan_layout(layout); }
};

pan_layout *read(const std::vector<t_atom> &atoms) {
    layout_reading result;
    ma::refusal why;
    return read_pan_layout(ma::host_atom_source(atoms.data(), static_cast<long>(atoms.size())), result, why);
}

bool same(const ma::region_choice &a, const ma::region_choice &b) {
    return a.region == b.region && std::memcmp(a.gains, b.gains, sizeof a.gains) == 0 &&
           std::memcmp(&a.smallest_gain, &b.smallest_gain, sizeof(double)) == 0;
}

ma::space_direction towards(double azimuth, double elevation) {
    const pan_reference::double3 v = pan_reference::unit(azimuth, elevation);
    return {v[0], v[1], v[2]};
}

// Random directions from random hints, and sweeps that start each search
// from the region of the one before; returns the searches that took the
// shortcut (found the direction in the hint's region).
long expect_same_as_plain(const pan_layout &layout, const std::string &name, std::mt19937_64 &random) {
    std::uniform_real_distribution<double> azimuth(-180, 180), height(-1, 1);
    std::uniform_int_distribution<long> region(-1, layout.region_count);
    const ma::regions_view view = view_of(layout);
    const bool flat = layout.dimension == 2;
    long shortcuts = 0;
    for (int i = 0; i < 300; ++i) {
        const ma::space_direction d = towards(azimuth(random), flat ? 0 : std::asin(height(random)) * 180 / M_PI);
        const long hint = region(random);
        EXPECT_TRUE(same(choose_region(layout, d, hint), ma::find_region(view, d))) << name << " hint " << hint;
    }
    for (int sweep = 0; sweep < 6; ++sweep) {
        const double a0 = azimuth(random), e0 = flat ? 0 : std::asin(height(random)) * 180 / M_PI;
        const double da = 0.07, de = flat ? 0 : 0.031 * (sweep - 2.5);
        long hint = -1;
        for (int step = 0; step < 2000; ++step) {
            const ma::space_direction d = towards(a0 + da * step, std::fmax(-90, std::fmin(90, e0 + de * step)));
            const ma::region_choice fast = choose_region(layout, d, hint), plain = ma::find_region(view, d);
            if (!same(fast, plain)) {
                ADD_FAILURE() << name << ": sweep " << sweep << " step " << step << " region " << fast.region
                              << " against " << plain.region;
                return shortcuts;
            }
            double gains[3];
            if (hint >= 0 && ma::region_gains(layout.regions[hint], d, gains) >= 0) ++shortcuts;
            hint = fast.region;
        }
    }
    return shortcuts;
}

TEST_F(PanTest, SearchFromTheLastRegionEqualsThePlainSearch) {
    std::mt19937_64 random(7);
    std::vector<layout_text> layouts = example_layouts();
    layout_random draw(2027);
    for (family f : ALL_FAMILIES) {
        for (int n : {5, 17, 40, 55}) {
            const std::string text = directions_message(random_layout(f, n, draw));
            layouts.push_back({std::string(family_name(f)) + " " + std::to_string(n), text.substr(14), "greedy"});
            layouts.push_back(
                {std::string(family_name(f)) + " " + std::to_string(n) + " (hull)", text.substr(14), "hull"});
        }
    }
    long shortcuts = 0;
    for (const layout_text &l : layouts) {
        const std::vector<t_atom> message = matrices_of(l, false);
        if (message.empty()) continue; // no triplet: rig_layout sends nothing
        held_layout held;
        held.layout = read(message);
        ASSERT_NE(held.layout, nullptr) << l.name;
        shortcuts += expect_same_as_plain(*held.layout, l.name, random);
    }
    // The sweeps mostly stay in their region.
    EXPECT_GT(shortcuts, static_cast<long>(layouts.size()) * 6 * 2000 / 2);
}

// A 2-D message of pairs given by their edges' azimuths (degrees): the
// inverse is the edges' matrix inverted in double.
std::vector<t_atom> pairs_message(const std::vector<std::array<double, 2>> &pairs) {
    std::vector<t_atom> atoms{long_atom(2), long_atom(static_cast<t_atom_long>(2 * pairs.size()))};
    int number = 1;
    for (const std::array<double, 2> &p : pairs) {
        const double x1 = std::cos(p[0] * M_PI / 180), y1 = std::sin(p[0] * M_PI / 180);
        const double x2 = std::cos(p[1] * M_PI / 180), y2 = std::sin(p[1] * M_PI / 180);
        const double det = x1 * y2 - x2 * y1;
        for (double v : {0.0, 0.0, y2 / det, -x2 / det, -y1 / det, x1 / det, x1, y1, x2, y2})
            atoms.push_back(float_atom(v));
        atoms[atoms.size() - 10] = long_atom(number++);
        atoms[atoms.size() - 9] = long_atom(number++);
    }
    return atoms;
}

long rival_count(const pan_layout &layout, long region) {
    return layout.rival_begin[region + 1] - layout.rival_begin[region];
}

bool has_rival(const pan_layout &layout, long region, long other) {
    for (long at = layout.rival_begin[region]; at < layout.rival_begin[region + 1]; ++at)
        if (layout.rivals[at] == other) return true;
    return false;
}

TEST_F(PanTest, RegionsAreRivalsWithinTheMargin) {
    const double margin = RIVAL_MARGIN_RADIANS * 180 / M_PI;
    for (const double gap : {1.5, 2.5}) {
        held_layout held;
        held.layout = read(pairs_message({{0, 10}, {10 + gap * margin, 20}}));
        ASSERT_NE(held.layout, nullptr);
        EXPECT_EQ(has_rival(*held.layout, 0, 1), gap < 2) << "gap " << gap << " margins";
        EXPECT_TRUE(has_rival(*held.layout, 0, 0));
    }
}

TEST_F(PanTest, OnlyRegionsInASmallCapAndWellConditionedTakeTheShortcut) {
    // A pair of edges 2 r apart lies in a cap of radius r.
    const double widest = std::acos(SMALLEST_CAP_COSINE) * 180 / M_PI;
    for (const double scale : {0.999, 1.001}) {
        held_layout held;
        held.layout = read(pairs_message({{0, 2 * widest * scale}, {-20, -10}}));
        ASSERT_NE(held.layout, nullptr);
        EXPECT_EQ(rival_count(*held.layout, 0) > 0, scale < 1) << "scale " << scale;
        // Without a cap of its own, every region searches it beside itself.
        EXPECT_EQ(has_rival(*held.layout, 1, 0), scale > 1);
    }
    // Edges closer than the share allows (|det| = sin of their angle).
    const double closest = std::asin(WELL_CONDITIONED_SHARE) * 180 / M_PI;
    for (const double scale : {0.9, 1.1}) {
        held_layout held;
        held.layout = read(pairs_message({{30, 30 + closest * scale}}));
        ASSERT_NE(held.layout, nullptr);
        EXPECT_EQ(rival_count(*held.layout, 0) > 0, scale > 1) << "scale " << scale;
    }
}

TEST_F(PanTest, ASourceAtALoudspeakerIsThatLoudspeakerAlone) {
    t_object *x = panner({"ring", "2 0 90 180 -90"});
    const double limit = AT_LOUDSPEAKER_RADIANS * 180 / M_PI;
    EXPECT_EQ(gains_at(x, 90, 0), (std::vector<float>{0, 1, 0, 0}));
    // Within the limit (measured from the loudspeaker's direction as the
    // message gives it), and beyond it.
    EXPECT_EQ(gains_at(x, 90 + 0.9 * limit, 0), (std::vector<float>{0, 1, 0, 0}));
    const std::vector<float> beyond = gains_at(x, 90 + 1.1 * limit, 0);
    EXPECT_GT(beyond[2], 0.0f);
    EXPECT_LT(beyond[2], 1e-4f);
}

} // namespace
