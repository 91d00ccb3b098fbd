// What rig_pan promises, as one table of layouts and settings, each row
// checked for every promise that applies: gains finite, at least 0 and
// normalised; a source at each loudspeaker gives it alone; no jump along
// slow sweeps across every region edge (and around a ring); mirrored
// layouts give mirrored gains; the power of imaginary loudspeakers reaches
// the real ones whole.
#include <cmath>
#include <random>
#include <set>

#include "pan_fixture.h"

namespace {

struct promise_row {
    const char *name;
    const char *directions;
    const char *method;
    const char *settings; // messages sent first, ';' apart
    bool amplitude;
    int imaginary; // a loudspeaker number, 0 for none
    bool mirrored; // azimuth -> -azimuth maps the layout onto itself
    bool spread;
    // Within this many degrees of azimuth 180 the source may jump: the
    // middle of a ring's gap, equally near both its edges (a spread source:
    // each of its directions crossing it).
    double jump_width = -1;
};

const promise_row ROWS[] = {
    {"quad", "2 45 135 -135 -45", "greedy", "", false, 0, true, false},
    {"5.0", "2 30 -30 0 110 -110", "greedy", "", false, 0, true, false},
    {"5.0 wide", "2 30 -30 0 110 -110", "greedy", "spread 90;normalize amplitude", true, 0, true, true},
    {"ring with a gap", "2 -60 0 60", "greedy", "", false, 0, true, false, 0},
    {"ring with a gap, wide", "2 -60 0 60", "greedy", "spread 60", false, 0, true, true, 30},
    {"5.0, 110 imaginary", "2 30 -30 0 110 -110", "greedy", "imaginary 4", false, 4, false, false},
    {"octahedron", "3 0 0 90 0 180 0 -90 0 0 90 0 -90", "hull", "", false, 0, true, false},
    {"cube wide",
     "3 45 35.2644 135 35.2644 -135 35.2644 -45 35.2644 45 -35.2644 135 -35.2644 -135 -35.2644 -45 -35.2644", "hull",
     "spread 60", false, 0, false, true},
    {"octahedron wide", "3 0 0 90 0 180 0 -90 0 0 90 0 -90", "hull", "spread 50", false, 0, true, true},
    {"4+7+0", "3 30 0 -30 0 0 0 90 0 -90 0 135 0 -135 0 45 30 -45 30 135 30 -135 30", "greedy", "", false, 0, false,
     false},
    {"4+7+0, imaginary nadir", "3 30 0 -30 0 0 0 90 0 -90 0 135 0 -135 0 45 30 -45 30 135 30 -135 30 0 -90", "hull",
     "imaginary 12", false, 12, false, false},
    {"dome, imaginary nadir, amplitude",
     "3 0 0 45 0 90 0 135 0 180 0 -135 0 -90 0 -45 0 45 45 135 45 -135 45 -45 45 0 90 0 -90", "hull",
     "imaginary 14;normalize amplitude", true, 14, true, false},
    {"9+10+3 wide, amplitude",
     "3 60 0 -60 0 0 0 135 0 -135 0 30 0 -30 0 180 0 90 0 -90 0 45 30 -45 30 0 30 0 90 135 30 -135 30 90 30 -90 30 "
     "180 30 0 -30 45 -30 -45 -30",
     "hull", "spread 30;normalize amplitude", true, 0, false, true},
};

// Largest change of any gain from one direction of a sweep to the next,
// over the step's angle, before it counts as a jump: the gains of a region
// change with the direction at most by twice its inverse's size (for one
// row of 1/|v| ... ), and rounding adds GAIN_ROUNDING.
constexpr double SLOPE_FACTOR = 2 * 1.7320508075688772; // 2 sqrt 3
constexpr double GAIN_ROUNDING = 1e-6;

class PromisesTest : public PanTest {
protected:
    std::vector<t_atom> message;
    int count = 0;

    t_object *make(const promise_row &row, bool with_settings = true) {
        message = matrices_of({row.name, row.directions, row.method});
        count = static_cast<int>(message[1].a_w.w_long);
        t_object *x = create("rig_pan", "");
        send_with(x, "loudspeaker-matrices", message);
        std::string settings = with_settings ? row.settings : "";
        while (!settings.empty()) {
            const size_t end = settings.find(';');
            send(x, settings.substr(0, end));
            settings = end == std::string::npos ? "" : settings.substr(end + 1);
        }
        EXPECT_TRUE(errors.empty()) << row.name;
        return x;
    }

    // The largest Frobenius norm of a region's inverse in the message.
    double largest_inverse() const {
        const bool flat = message[0].a_w.w_long == 2;
        const size_t size = flat ? 2 : 3, record = flat ? 10 : 21;
        double largest = 0;
        for (size_t at = 2; at + record <= message.size(); at += record) {
            double sum = 0;
            for (size_t k = 0; k < size * size; ++k) sum += std::pow(message[at + size + k].a_w.w_float, 2);
            largest = std::fmax(largest, std::sqrt(sum));
        }
        return largest;
    }

    // The directions (azimuth, elevation) of loudspeaker numbers, from
    // the row's text.
    static std::vector<std::array<double, 2>> angles(const promise_row &row) {
        std::istringstream words(row.directions);
        int dimension;
        words >> dimension;
        std::vector<std::array<double, 2>> out;
        double a, e = 0;
        while (words >> a) {
            if (dimension == 3) words >> e;
            out.push_back({a, e});
        }
        return out;
    }

    // The edges of the regions as pairs of loudspeaker numbers.
    std::vector<std::array<int, 2>> edges() const {
        const bool flat = message[0].a_w.w_long == 2;
        const size_t size = flat ? 2 : 3, record = flat ? 10 : 21;
        std::vector<std::array<int, 2>> out;
        for (size_t at = 2; at + record <= message.size(); at += record)
            for (size_t a = 0; a < size; ++a)
                for (size_t b = a + 1; b < size; ++b)
                    out.push_back(
                        {static_cast<int>(message[at + a].a_w.w_long), static_cast<int>(message[at + b].a_w.w_long)});
        return out;
    }
};

using double3 = pan_reference::double3;

std::array<double, 2> angles_of(const double3 &v) {
    return {std::atan2(v[1], v[0]) * 180 / M_PI, std::asin(std::fmax(-1, std::fmin(1, v[2]))) * 180 / M_PI};
}

TEST_F(PromisesTest, GainsAreFiniteAtLeastZeroAndNormalised) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> azimuth(-180, 180), height(-1, 1);
    for (const promise_row &row : ROWS) {
        t_object *x = make(row);
        for (int i = 0; i < 500; ++i) {
            const std::vector<float> g = gains_at(x, azimuth(random), std::asin(height(random)) * 180 / M_PI);
            ASSERT_EQ(static_cast<int>(g.size()), count) << row.name;
            double sum = 0;
            for (float v : g) {
                ASSERT_TRUE(std::isfinite(v) && v >= 0) << row.name;
                sum += row.amplitude ? v : static_cast<double>(v) * v;
            }
            ASSERT_NEAR(sum, 1.0, 1e-5) << row.name;
            if (row.imaginary) {
                ASSERT_EQ(g[static_cast<size_t>(row.imaginary - 1)], 0.0f) << row.name;
            }
        }
    }
}

TEST_F(PromisesTest, ASourceAtEachLoudspeakerGivesItAlone) {
    for (const promise_row &row : ROWS) {
        if (row.spread || row.imaginary) continue;
        t_object *x = make(row);
        const std::vector<std::array<double, 2>> at = angles(row);
        for (size_t n = 0; n < at.size(); ++n) {
            std::vector<float> alone(at.size(), 0.0f);
            alone[n] = 1.0f;
            EXPECT_EQ(gains_at(x, at[n][0], at[n][1]), alone) << row.name << ", loudspeaker " << n + 1;
        }
    }
}

TEST_F(PromisesTest, SlowSweepsAcrossEveryEdgeMakeNoJump) {
    constexpr int STEPS = 1000;
    constexpr double HALF_WIDTH = 5 * M_PI / 180, STEP = 2 * HALF_WIDTH / STEPS;
    for (const promise_row &row : ROWS) {
        t_object *x = make(row);
        const double bound = SLOPE_FACTOR * largest_inverse() * STEP + GAIN_ROUNDING;
        const std::vector<std::array<double, 2>> at = angles(row);
        std::vector<std::array<double3, 2>> sweeps; // a start and a direction of travel, both unit
        if (message[0].a_w.w_long == 2) {
            sweeps.push_back({pan_reference::unit(0, 0), double3{0, 1, 0}}); // the whole circle
        } else {
            for (const std::array<int, 2> &e : edges()) {
                const double3 a = pan_reference::unit(at[e[0] - 1][0], at[e[0] - 1][1]);
                const double3 b = pan_reference::unit(at[e[1] - 1][0], at[e[1] - 1][1]);
                double3 m{a[0] + b[0], a[1] + b[1], a[2] + b[2]},
                    n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
                const double lm = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]),
                             ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                for (int c = 0; c < 3; ++c) m[c] /= lm, n[c] /= ln;
                sweeps.push_back({m, n});
            }
        }
        for (const std::array<double3, 2> &s : sweeps) {
            const bool circle = message[0].a_w.w_long == 2;
            const int steps = circle ? static_cast<int>(2 * M_PI / STEP) : STEPS;
            std::vector<float> before;
            for (int i = 0; i <= steps; ++i) {
                const double t = circle ? i * STEP : -HALF_WIDTH + i * STEP;
                double3 p;
                for (int c = 0; c < 3; ++c) p[c] = std::cos(t) * s[0][c] + std::sin(t) * s[1][c];
                const std::array<double, 2> d = angles_of(p);
                const std::vector<float> g = gains_at(x, d[0], d[1]);
                if (180 - std::fabs(d[0]) <= row.jump_width + 2 * STEP * 180 / M_PI) before.clear();
                for (size_t n = 0; n < before.size(); ++n)
                    ASSERT_LE(std::fabs(g[n] - before[n]), bound)
                        << row.name << " at " << d[0] << " " << d[1] << ", loudspeaker " << n + 1;
                before = g;
            }
        }
    }
}

TEST_F(PromisesTest, MirroredLayoutsGiveMirroredGains) {
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> azimuth(-180, 180), height(-1, 1);
    for (const promise_row &row : ROWS) {
        if (!row.mirrored) continue;
        t_object *x = make(row);
        const std::vector<std::array<double, 2>> at = angles(row);
        // Loudspeaker n's mirror image is loudspeaker mirror[n].
        std::vector<size_t> mirror(at.size(), at.size());
        for (size_t n = 0; n < at.size(); ++n) {
            const double3 image = pan_reference::unit(-at[n][0], at[n][1]);
            for (size_t m = 0; m < at.size(); ++m) {
                const double3 v = pan_reference::unit(at[m][0], at[m][1]);
                if (std::fabs(v[0] - image[0]) + std::fabs(v[1] - image[1]) + std::fabs(v[2] - image[2]) < 1e-9)
                    mirror[n] = m;
            }
            ASSERT_LT(mirror[n], at.size()) << row.name << ": loudspeaker " << n + 1 << " has no mirror image";
        }
        // The regions too (a triangulation may split a square either way).
        std::set<std::set<int>> regions, images;
        for (size_t e = 0; e < edges().size(); e += message[0].a_w.w_long == 2 ? 1 : 3) {
            const std::array<int, 2> a = edges()[e], b = edges()[e + (message[0].a_w.w_long == 2 ? 0 : 2)];
            regions.insert({a[0], a[1], b[1]});
            images.insert({static_cast<int>(mirror[a[0] - 1]) + 1, static_cast<int>(mirror[a[1] - 1]) + 1,
                           static_cast<int>(mirror[b[1] - 1]) + 1});
        }
        ASSERT_EQ(regions, images) << row.name << ": the regions are not mirrored";
        for (int i = 0; i < 300; ++i) {
            const double a = azimuth(random), e = std::asin(height(random)) * 180 / M_PI;
            const std::vector<float> g = gains_at(x, a, e), h = gains_at(x, -a, e);
            for (size_t n = 0; n < g.size(); ++n)
                ASSERT_NEAR(g[n], h[mirror[n]], 1e-5)
                    << row.name << " at " << a << " " << e << ", loudspeaker " << n + 1;
        }
    }
}

TEST_F(PromisesTest, ImaginaryPowerReachesTheRealLoudspeakersWhole) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> azimuth(-180, 180), height(-1, 1);
    for (const promise_row &row : ROWS) {
        if (!row.imaginary || row.amplitude) continue;
        t_object *with = make(row), *without = make(row, false);
        const size_t imaginary = static_cast<size_t>(row.imaginary - 1);
        for (int i = 0; i < 500; ++i) {
            const double a = azimuth(random), e = std::asin(height(random)) * 180 / M_PI;
            const std::vector<float> g = gains_at(with, a, e), h = gains_at(without, a, e);
            double gained = 0;
            for (size_t n = 0; n < g.size(); ++n) {
                if (n == imaginary) continue;
                const double more = static_cast<double>(g[n]) * g[n] - static_cast<double>(h[n]) * h[n];
                ASSERT_GE(more, -1e-6) << row.name << ": loudspeaker " << n + 1 << " lost power";
                gained += more;
            }
            ASSERT_NEAR(gained, static_cast<double>(h[imaginary]) * h[imaginary], 1e-5)
                << row.name << " at " << a << " " << e;
        }
    }
}

} // namespace
