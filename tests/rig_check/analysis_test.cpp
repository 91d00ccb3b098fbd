// The analysis module: its figures against testing every region at every
// test direction, r_E against hand-worked regions, the rounding of the
// texts against printf, and the decoder's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/energy_vector.h"
#include "analysis/figure_text.h"
#include "analysis/figures_on_heap.h"
#include "analysis/matrices_reader.h"
#include "analysis/region_finder.h"
#include "analysis/test_cells.h"
#include "analysis_fixtures.h"
#include "host_atoms.h"
#include "standin_recorder.h"

namespace {

using namespace analysis_fixtures;

double dot(const ma::space_direction &a, const ma::space_direction &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Every figure by testing every region at every test direction in order.
void expect_figures_of_every_region(const decoded_message &d, const std::string &name) {
    const ma::regions_view view = d.view();
    ma::report_figures f;
    ma::analyse(view, f);
    std::vector<bool> known(ma::LOUDSPEAKER_CAPACITY + 1, false);
    std::vector<ma::space_direction> speakers;
    for (const ma::panning_region &r : d.regions)
        for (int k = 0; k < r.size; ++k)
            if (!known[static_cast<size_t>(r.numbers[k])]) {
                known[static_cast<size_t>(r.numbers[k])] = true;
                speakers.push_back(r.direction[k]);
            }
    long covered = 0, overlapped = 0, hole = -1, weakest_at = -1;
    double hole_nearest = 2.0, least_energy = 2.0;
    const long n = ma::test_count(d.header.dimension);
    for (long i = 0; i < n; ++i) {
        const ma::space_direction t = ma::test_direction(d.header.dimension, i);
        const ma::probe_result p = ma::probe(view, t);
        overlapped += p.inside >= 2;
        if (p.covered) {
            ++covered;
            if (weakest_at < 0 || p.energy < least_energy) {
                least_energy = p.energy;
                weakest_at = i;
            }
            continue;
        }
        double nearest = -1.0;
        for (const ma::space_direction &s : speakers) nearest = std::max(nearest, dot(s, t));
        if (hole < 0 || nearest < hole_nearest) {
            hole = i;
            hole_nearest = nearest;
        }
    }
    EXPECT_EQ(f.tests, n) << name;
    EXPECT_EQ(f.covered, covered) << name;
    EXPECT_EQ(f.overlapped, overlapped) << name;
    ASSERT_EQ(f.has_hole, hole >= 0) << name;
    if (hole >= 0) {
        const ma::space_direction h = ma::test_direction(d.header.dimension, hole);
        EXPECT_TRUE(f.hole.x == h.x && f.hole.y == h.y && f.hole.z == h.z) << name;
    }
    ASSERT_EQ(f.has_energy, weakest_at >= 0) << name;
    if (weakest_at >= 0) {
        // Equal to the last bits but for the order of the two divisions.
        EXPECT_NEAR(f.energy, least_energy, 1e-12) << name;
        const ma::probe_result at = ma::probe(view, f.energy_at);
        EXPECT_NEAR(at.energy, least_energy, 1e-12) << name;
        EXPECT_EQ(at.picked, f.weakest) << name;
    }
}

} // namespace

TEST(Analysis, FiguresEqualThoseOfTestingEveryRegion) {
    const auto messages = sample_messages();
    for (const auto &m : messages) {
        if (m.second.empty()) continue; // no message (too many triplets)
        const decoded_message d = decode(m.second);
        ASSERT_EQ(d.why, "") << m.first;
        expect_figures_of_every_region(d, m.first);
    }
}

TEST(Analysis, FiguresOfRegionsThatAreNoInverseOfTheirDirections) {
    // Rows that belong to no direction, a zero inverse that holds every
    // direction, a region given twice: the bounds must hold for any rows.
    std::vector<t_atom> atoms = matrices_of("3 0 0 90 0 180 0 -90 0 0 90 0 -90");
    ASSERT_FALSE(atoms.empty());
    for (const std::vector<double> &rows : std::vector<std::vector<double>>{{0, 0, 0, 0, 0, 0, 0, 0, 0},
                                                                            {3, -1, 2, 0.5, 7, -4, 1, 1, 1},
                                                                            {1e-5, 0, 0, 0, 1e-5, 0, 0, 0, 1e-5},
                                                                            {1e30, 0, 0, 0, 1, 0, 0, 0, 1}}) {
        std::vector<t_atom> m = atoms;
        for (size_t i = 0; i < 9; ++i) m[2 + 3 + i] = float_atom(rows[i]);
        const decoded_message d = decode(m);
        ASSERT_EQ(d.why, "");
        expect_figures_of_every_region(d, "rows " + std::to_string(rows[0]));
    }
    std::vector<t_atom> twice = atoms;
    twice.insert(twice.end(), atoms.begin() + 2, atoms.begin() + 23);
    twice[1] = long_atom(6);
    expect_figures_of_every_region(decode(twice), "a region twice");
}

TEST(Analysis, FiguresOfManyRepeatedRegions) {
    // Regions given again and again: every direction meets many regions
    // that tie for it, the first of which a panner picks. The octahedron's
    // 8 faces 16 times (128 regions) and one more, the 11-loudspeaker room
    // 16 and 17 times.
    auto repeated = [](const decoded_message &d, long times, long extra) {
        decoded_message out = d;
        out.regions.clear();
        for (long t = 0; t < times; ++t) out.regions.insert(out.regions.end(), d.regions.begin(), d.regions.end());
        out.regions.insert(out.regions.end(), d.regions.begin(), d.regions.begin() + extra);
        return out;
    };
    const decoded_message octahedron = decode(matrices_of("3 0 0 90 0 180 0 -90 0 0 90 0 -90"));
    ASSERT_EQ(octahedron.why, "");
    for (long extra : {0L, 1L}) {
        const decoded_message d = repeated(octahedron, 16, extra);
        expect_figures_of_every_region(d, std::to_string(d.regions.size()) + " regions");
    }
    const decoded_message room =
        decode(matrices_of("3 30 0 -30 0 0 0 90 0 -90 0 135 0 -135 0 45 30 -45 30 135 30 -135 30"));
    ASSERT_EQ(room.why, "");
    for (long times : {16L, 17L})
        expect_figures_of_every_region(repeated(room, times, 0), std::to_string(times) + " times the room");
}

TEST(Analysis, EnergyIsOneAtEachLoudspeakerAndAsWorkedByHand) {
    for (const char *s : {"3 30 0 -30 0 0 0 90 0 -90 0 135 0 -135 0 45 30 -45 30 135 30 -135 30",
                          "3 -95 6 -169 4 86 9 -153 0 157 1 -3 45 -48 37 -59 43 0 90", "2 30 -30 110 -110"}) {
        const decoded_message d = decode(matrices_of(s));
        ASSERT_EQ(d.why, "");
        for (const ma::panning_region &r : d.regions)
            for (int k = 0; k < r.size; ++k) EXPECT_NEAR(ma::energy_of(r, r.direction[k]), 1.0, 1e-6) << s;
    }
    // The octahedron's face 1 2 5 (front, left, top): at its centre the
    // gains are equal and r_E = |(1,1,1)/3| = 1/sqrt 3; midway between
    // front and left the gains are 1/sqrt 2 twice, r_E = |(v1 + v2) / 2| =
    // 1/sqrt 2; at (2,1,0)/sqrt 5 the gains are 2 and 1 over sqrt 5,
    // r_E = |(4, 1, 0)| / 5 = sqrt 17 / 5.
    const decoded_message octa = decode(matrices_of("3 0 0 90 0 180 0 -90 0 0 90 0 -90"));
    const ma::panning_region *face = nullptr;
    for (const ma::panning_region &r : octa.regions) {
        int mask = 0;
        for (int k = 0; k < 3; ++k) mask |= 1 << r.numbers[k];
        if (mask == ((1 << 1) | (1 << 2) | (1 << 5))) face = &r;
    }
    ASSERT_NE(face, nullptr);
    const double third = 1.0 / std::sqrt(3.0), half = 1.0 / std::sqrt(2.0), fifth = 1.0 / std::sqrt(5.0);
    EXPECT_NEAR(ma::energy_of(*face, {third, third, third}), third, 1e-6);
    EXPECT_NEAR(ma::energy_of(*face, {half, half, 0.0}), half, 1e-6);
    EXPECT_NEAR(ma::energy_of(*face, {2 * fifth, fifth, 0.0}), std::sqrt(17.0) / 5.0, 1e-6);
    // A pair at 30 and -30 degrees: midway r_E = cos 30.
    const decoded_message ring = decode(matrices_of("2 30 -30 110 -110"));
    const ma::probe_result front = ma::probe(ring.view(), {1.0, 0.0, 0.0});
    ASSERT_TRUE(front.covered);
    EXPECT_NEAR(front.energy, std::cos(30.0 * M_PI / 180.0), 1e-6);
    // The figures: the octahedron's smallest r_E is at a face centre.
    ma::report_figures f;
    ma::analyse(octa.view(), f);
    EXPECT_NEAR(f.energy, third, 1e-3);
}

TEST(Analysis, RoundsAsPrintfDoes) {
    // Exact ties go to even, values a rounding off a tie go where their
    // binary value lies, as "%.Nf" of glibc prints them.
    std::vector<double> values = {0.25,   0.35,   0.45,    2.5,   0.00015, 0.34685, 0.5,      -22.25, -0.04,
                                  0.0625, 179.95, -179.95, 0.125, 1e-9,    0.99995, 0.999949, 89.45,  12.35};
    layout_random random(7);
    for (int i = 0; i < 20000; ++i) values.push_back(random.uniform(-200.0, 200.0));
    for (int i = 0; i < 2000; ++i) values.push_back(static_cast<double>(random.below(2000000)) / 20000.0);
    for (double v : values)
        for (int decimals = 1; decimals <= 4; ++decimals) {
            char text[64];
            std::snprintf(text, sizeof text, "%.*f", decimals, v);
            double scale = std::pow(10.0, decimals);
            const long long units = ma::rounded_units(v, decimals);
            char mine[64];
            std::snprintf(mine, sizeof mine, "%s%lld.%0*lld", units < 0 || (units == 0 && v < 0) ? "-" : "",
                          std::llabs(units) / static_cast<long long>(scale), decimals,
                          std::llabs(units) % static_cast<long long>(scale));
            ASSERT_STREQ(mine, text) << v << " with " << decimals;
        }
    EXPECT_EQ(ma::fraction_units(1, 20000), 1);
    EXPECT_EQ(ma::fraction_units(19999, 20000), 9999);
    EXPECT_EQ(ma::fraction_units(3, 20000), 1); // 0.00015 is a little below the tie
    EXPECT_EQ(ma::fraction_units(0, 20000), 0);
    EXPECT_EQ(ma::fraction_units(20000, 20000), 10000);
    long long az, el;
    // The analysis's own arc tangent against the library's, on directions
    // away from a rounding boundary of the tenths.
    for (int i = 0; i < 20000; ++i) {
        const double x = random.uniform(-1, 1), y = random.uniform(-1, 1), z = random.uniform(-1, 1);
        const double n = std::sqrt(x * x + y * y + z * z);
        const ma::space_direction d{x / n, y / n, z / n};
        const double az_degrees = std::atan2(d.y, d.x) * 180.0 / M_PI, el_degrees = std::asin(d.z) * 180.0 / M_PI;
        const double az_off = std::fabs(az_degrees * 10.0 - std::floor(az_degrees * 10.0) - 0.5);
        const double el_off = std::fabs(el_degrees * 10.0 - std::floor(el_degrees * 10.0) - 0.5);
        if (az_off < 1e-6 || el_off < 1e-6) continue;
        ma::direction_tenths(d, az, el);
        long long want_az = std::llround(az_degrees * 10.0);
        if (want_az == -1800) want_az = 1800;
        EXPECT_EQ(az, want_az) << az_degrees;
        EXPECT_EQ(el, std::llround(el_degrees * 10.0)) << el_degrees;
    }
    ma::direction_tenths({-1.0, -1e-12, 0.0}, az, el);
    EXPECT_EQ(az, 1800); // -180 is written as 180
    ma::direction_tenths({1.0, -1e-4, -1e-4}, az, el);
    EXPECT_EQ(az, 0);
    EXPECT_EQ(el, 0);
}

TEST(Decoding, RefusesNamingTheAtomAndTheReason) {
    const std::vector<t_atom> good = matrices_of("3 0 0 90 0 180 0 -90 0 0 90 0 -90");
    ASSERT_EQ(good.size(), 2u + 21u * 8u);
    t_symbol *const word = gensym("x");
    auto with = [&](size_t at, t_atom a) {
        std::vector<t_atom> m = good;
        m[at] = a;
        return m;
    };
    t_atom symbol;
    symbol.a_type = A_SYM;
    symbol.a_w.w_sym = word;
    std::vector<t_atom> partial = good;
    partial.pop_back();
    std::vector<t_atom> huge(40000, float_atom(0.0));
    huge[0] = long_atom(3);
    huge[1] = long_atom(6);
    const struct {
        std::vector<t_atom> atoms;
        const char *why;
    } cases[] = {
        {{}, "no header: the message starts with the dimension and the loudspeaker count"},
        {{long_atom(3)}, "no header: the message starts with the dimension and the loudspeaker count"},
        {with(0, symbol), "atom 1: the dimension is not an integer"},
        {with(0, float_atom(2.5)), "atom 1: the dimension is not an integer"},
        {with(1, float_atom(NAN)), "atom 2: the loudspeaker count is not an integer"},
        {with(0, long_atom(4)), "atom 1: dimension 4, not 2 or 3"},
        {with(1, long_atom(56)), "atom 2: loudspeaker count 56, not 1 to 55"},
        {with(1, long_atom(0)), "atom 2: loudspeaker count 0, not 1 to 55"},
        {with(1, long_atom(-9223372036854775807LL - 1)), "atom 2: loudspeaker count -9223372036854775808, not 1 to 55"},
        {partial, "169 atoms, not 2 plus 21 per triplet"},
        {huge, "40000 atoms, at most 32767 in one message"},
        {with(2 + 21, float_atom(1.5)), "atom 24 (region 2): a loudspeaker number is not an integer"},
        {with(4, long_atom(7)), "atom 5 (region 1): loudspeaker number 7 out of range (1 to 6)"},
        {with(4, long_atom(0)), "atom 5 (region 1): loudspeaker number 0 out of range (1 to 6)"},
        {with(8, symbol), "atom 9 (region 1): a matrix entry is not a number"},
        {with(8, float_atom(HUGE_VAL)), "atom 9 (region 1): a matrix entry is not finite"},
        {with(22, float_atom(-NAN)), "atom 23 (region 1): a matrix entry is not finite"},
        {with(2 + 12, float_atom(0.5)), "atom 15 (region 1): the direction of loudspeaker 1 is not a unit vector"},
    };
    for (const auto &c : cases) EXPECT_EQ(decode(c.atoms).why, c.why);
    // 2-D: the pair's count.
    std::vector<t_atom> ring = matrices_of("2 30 -30 110 -110");
    ring.pop_back();
    EXPECT_EQ(decode(ring).why, "41 atoms, not 2 plus 10 per pair");
    // A cut text stays terminated.
    ma::refusal why{ma::REFUSED_NUMBER_RANGE, 12345, 3, 99, 3, 6};
    char small[12];
    EXPECT_STREQ(ma::describe(why, small, sizeof small), "atom 12345 ");
}

TEST(Decoding, IntegralFloatsCountAsIntegers) {
    // Pd has floats only: a message through Pd reads as the same regions.
    std::vector<t_atom> atoms = matrices_of("3 0 0 90 0 180 0 -90 0 0 90 0 -90");
    const decoded_message ints = decode(atoms);
    for (size_t i = 0; i < atoms.size(); ++i)
        if (atoms[i].a_type == A_LONG) atoms[i] = float_atom(static_cast<double>(atoms[i].a_w.w_long));
    const decoded_message floats = decode(atoms);
    ASSERT_EQ(floats.why, "");
    ASSERT_EQ(floats.regions.size(), ints.regions.size());
    for (size_t i = 0; i < ints.regions.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(floats.regions[i].numbers[k], ints.regions[i].numbers[k]);
}

TEST(RegionFinder, ChoosesTheRegionWhoseSmallestGainIsLargest) {
    // A dome (a hole below) and an octahedron with its faces twice (every
    // direction ties): the choice by every region's gains, the first of
    // equals, also where no region covers the direction.
    decoded_message doubled = decode(matrices_of("3 0 0 90 0 180 0 -90 0 0 90 0 -90"));
    const std::vector<ma::panning_region> faces = doubled.regions;
    doubled.regions.insert(doubled.regions.end(), faces.begin(), faces.end());
    for (const decoded_message &d :
         {decode(matrices_of("3 0 0 72 0 144 0 -144 0 -72 0 0 60 120 45 -120 45")), doubled}) {
        ASSERT_EQ(d.why, "");
        const ma::regions_view view = d.view();
        for (long i = 0; i < ma::test_count(3); i += 7) {
            const ma::space_direction t = ma::test_direction(3, i);
            long want = -1;
            double best = 0.0;
            for (size_t j = 0; j < d.regions.size(); ++j) {
                double least = HUGE_VAL;
                for (int k = 0; k < 3; ++k) least = std::min(least, ma::arithmetic::gain(d.regions[j], k, t));
                if (want < 0 || least > best) {
                    want = static_cast<long>(j);
                    best = least;
                }
            }
            const ma::region_choice c = ma::find_region(view, t);
            ASSERT_EQ(c.region, want) << i;
            EXPECT_EQ(c.smallest_gain, best) << i;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(c.gains[k], ma::arithmetic::gain(d.regions[static_cast<size_t>(want)], k, t));
            // rig_check's figures take the same region wherever one covers.
            const ma::probe_result p = ma::probe(view, t);
            EXPECT_EQ(p.picked, best >= ma::COVER_TOLERANCE ? want : -1) << i;
        }
    }
    // A pair's two gains and a third of 0; no region at all.
    const decoded_message ring = decode(matrices_of("2 30 -30 110 -110"));
    double gains[3] = {7.0, 7.0, 7.0};
    const double least = ma::region_gains(ring.regions[0], {1.0, 0.0, 0.0}, gains);
    EXPECT_EQ(gains[2], 0.0);
    EXPECT_EQ(least, std::min(gains[0], gains[1]));
    const ma::region_choice none = ma::find_region(ma::regions_view{2, 4, nullptr, 0}, {1.0, 0.0, 0.0});
    EXPECT_EQ(none.region, -1);
    EXPECT_TRUE(none.gains[0] == 0.0 && none.gains[1] == 0.0 && none.gains[2] == 0.0);
}
