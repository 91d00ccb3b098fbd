// The hole's size, the spread of r_E and the power on imaginary
// loudspeakers against a plain pass over the test set written here: every
// region's gains at every direction, the panner's choice, r_E, the nearest
// covered direction and the sorted r_E, in double arithmetic of the
// standard library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/figure_text.h"
#include "analysis/figures_on_heap.h"
#include "analysis/test_cells.h"
#include "analysis_fixtures.h"

namespace {

using namespace analysis_fixtures;

// Values closer than this to a threshold or a rounding boundary may fall
// either side in two computations of the same r_E.
constexpr double TWO_WAYS = 1e-12;

struct plain_figures {
    std::vector<double> energies; // of the covered directions
    std::vector<ma::space_direction> covered;
    double largest_share = 0.0, share_sum = 0.0;
};

// The chosen region's gains and directions at `d`, by the definition: the
// region all of whose gains are at least -0.0001 with the largest smallest
// gain, the first of equals.
bool choose(const decoded_message &m, const ma::space_direction &d, double gains[3],
            const ma::panning_region **chosen) {
    double best = 0.0;
    *chosen = nullptr;
    for (const ma::panning_region &r : m.regions) {
        double g[3] = {0.0, 0.0, 0.0};
        double least = INFINITY;
        for (int k = 0; k < r.size; ++k) {
            g[k] = r.inverse[k][0] * d.x + r.inverse[k][1] * d.y + r.inverse[k][2] * d.z;
            least = std::min(least, g[k]);
        }
        if (!(least >= ma::COVER_TOLERANCE) || (*chosen && !(least > best))) continue;
        *chosen = &r;
        best = least;
        std::copy(g, g + 3, gains);
    }
    return *chosen != nullptr;
}

plain_figures plain_pass(const decoded_message &m, const std::vector<bool> &imaginary) {
    plain_figures p;
    const long n = ma::test_count(m.header.dimension);
    for (long i = 0; i < n; ++i) {
        const ma::space_direction d = ma::test_direction(m.header.dimension, i);
        double g[3];
        const ma::panning_region *r;
        if (!choose(m, d, g, &r)) continue;
        double e[3] = {0.0, 0.0, 0.0}, power = 0.0, marked = 0.0;
        for (int k = 0; k < r->size; ++k) {
            const double w = g[k] * g[k];
            power += w;
            if (imaginary[static_cast<size_t>(r->numbers[k])]) marked += w;
            e[0] += w * r->direction[k].x;
            e[1] += w * r->direction[k].y;
            e[2] += w * r->direction[k].z;
        }
        p.energies.push_back(power > 0.0 ? std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) / power : 0.0);
        p.covered.push_back(d);
        const double share = power > 0.0 ? marked / power : 0.0;
        p.largest_share = std::max(p.largest_share, share);
        p.share_sum += share;
    }
    return p;
}

// How many of `values` lie below `limit`, and how many lie so near it that
// either side would do.
void count_below(const std::vector<double> &values, double limit, long &below, long &near) {
    below = near = 0;
    for (const double v : values) {
        below += v < limit;
        near += std::fabs(v - limit) < TWO_WAYS;
    }
}

void expect_later_figures(const decoded_message &m, const std::vector<bool> &imaginary, const std::string &name) {
    const std::vector<bool> &mask = imaginary;
    bool marks[ma::LOUDSPEAKER_CAPACITY + 1];
    for (size_t k = 0; k < mask.size(); ++k) marks[k] = mask[k];
    ma::report_figures f;
    {
        const std::unique_ptr<ma::figure_workspace> work(new ma::figure_workspace);
        ma::analyse(m.view(), f, work.get(), marks);
    }
    const plain_figures p = plain_pass(m, mask);
    ASSERT_EQ(f.covered, static_cast<long>(p.energies.size())) << name;

    long below, near;
    count_below(p.energies, ma::POOR_ENERGY, below, near);
    EXPECT_LE(std::labs(f.below_poor_energy - below), near) << name;
    count_below(p.energies, ma::FAIR_ENERGY, below, near);
    EXPECT_LE(std::labs(f.below_fair_energy - below), near) << name;

    if (!p.energies.empty()) {
        std::vector<double> sorted = p.energies;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[(sorted.size() - 1) / 2];
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", median);
        const long long units = std::llround(std::atof(text) * 10000.0);
        const double scaled = median * 10000.0;
        if (std::fabs(scaled - std::floor(scaled) - 0.5) > 1e-6) {
            EXPECT_EQ(f.median_energy_units, units) << name << " median " << median;
        }
        EXPECT_NEAR(f.imaginary_largest, p.largest_share, 1e-9) << name;
        EXPECT_NEAR(f.imaginary_sum, p.share_sum, 1e-9 * static_cast<double>(p.energies.size())) << name;
    }

    ASSERT_EQ(f.has_hole, f.covered < f.tests) << name;
    if (!f.has_hole) return;
    // The nearest covered direction to the hole, and the directions nearer.
    const ma::space_direction h = f.hole;
    double nearest = -INFINITY;
    ma::space_direction at{0.0, 0.0, 0.0};
    for (const ma::space_direction &c : p.covered) {
        const double d = h.x * c.x + h.y * c.y + h.z * c.z;
        if (d > nearest) {
            nearest = d;
            at = c;
        }
    }
    if (p.covered.empty()) {
        EXPECT_EQ(f.hole_radius, 180.0) << name;
        EXPECT_EQ(f.hole_cap, f.tests) << name;
        return;
    }
    const double cx = h.y * at.z - h.z * at.y, cy = h.z * at.x - h.x * at.z, cz = h.x * at.y - h.y * at.x;
    const double radius = std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), nearest) * 180.0 / M_PI;
    EXPECT_NEAR(f.hole_radius, radius, 1e-9) << name;
    long cap = 0;
    for (long i = 0; i < f.tests; ++i) {
        const ma::space_direction d = ma::test_direction(m.header.dimension, i);
        cap += h.x * d.x + h.y * d.y + h.z * d.z > nearest;
    }
    EXPECT_EQ(f.hole_cap, cap) << name;
    EXPECT_LE(f.hole_cap, f.tests - f.covered) << name;
}

} // namespace

TEST(LaterFigures, EqualThoseOfAPlainPassOverTheTestSet) {
    for (const auto &m : sample_messages()) {
        if (m.second.empty()) continue;
        const decoded_message d = decode(m.second);
        ASSERT_EQ(d.why, "") << m.first;
        // None marked, then every third loudspeaker.
        std::vector<bool> imaginary(ma::LOUDSPEAKER_CAPACITY + 1, false);
        expect_later_figures(d, imaginary, m.first);
        for (size_t n = 1; n < imaginary.size(); n += 3) imaginary[n] = true;
        expect_later_figures(d, imaginary, m.first + ", every third imaginary");
    }
}

TEST(LaterFigures, WorkedByHand) {
    // The octahedron's upper half: the hole is the lower hemisphere, whose
    // nearest covered directions lie on the horizon, 90 degrees away.
    const decoded_message octa = decode(matrices_of("3 0 0 90 0 180 0 -90 0 0 90 0 -90"));
    decoded_message upper = octa;
    upper.regions.clear();
    for (const ma::panning_region &r : octa.regions)
        if (r.numbers[0] != 6 && r.numbers[1] != 6 && r.numbers[2] != 6) upper.regions.push_back(r);
    ASSERT_EQ(upper.regions.size(), 4u);
    ma::report_figures f;
    ma::analyse(upper.view(), f);
    EXPECT_NEAR(f.hole_radius, 90.0, 1.5); // the test set's spacing
    EXPECT_NEAR(static_cast<double>(f.hole_cap) / static_cast<double>(f.tests), 0.5, 0.01);
    // r_E of an octahedron face: from 1/sqrt 3 at its centre to 1 at a
    // corner, so nothing below 0.5, and below 0.7 somewhere.
    ma::analyse(octa.view(), f);
    EXPECT_EQ(f.below_poor_energy, 0);
    EXPECT_GT(f.below_fair_energy, 0);
    EXPECT_GT(f.median_energy_units, 5774);
    EXPECT_LT(f.median_energy_units, 10000);
    EXPECT_EQ(f.imaginary_sum, 0.0);
}

TEST(LaterFigures, PoleMarginGivesTheElevationAlone) {
    // At the margin, 1.5 degrees from a pole, and a tenth past it.
    const struct {
        long long elevation;
        bool at_pole;
    } cases[] = {{900, true}, {885, true}, {884, false}, {0, false}, {-884, false}, {-885, true}, {-894, true}};
    for (const auto &c : cases) EXPECT_EQ(ma::at_pole(c.elevation), c.at_pole) << c.elevation;
}
