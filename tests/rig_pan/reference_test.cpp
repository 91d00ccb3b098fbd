// rig_pan against the independent reference: every example layout (both
// triangulations), point and spread sources, both normalisations, an
// imaginary loudspeaker, at seeded random directions.
#include <cmath>
#include <random>

#include "pan_fixture.h"

namespace {

// Float directions and matrices against double ones.
constexpr double REFERENCE_TOLERANCE = 2e-4;
// Where the two best regions' smallest gains are this close, which region
// is chosen is a matter of rounding (on overlapping regions).
constexpr double CLEAR_CHOICE = 1e-4;

struct reference_variant {
    const char *messages; // sent before the directions
    double spread;
    bool amplitude;
    bool last_imaginary;
};

const reference_variant VARIANTS[] = {
    {"", 0, false, false},
    {"normalize amplitude", 0, true, false},
    {"spread 40", 40, false, false},
    {"spread 150; normalize amplitude", 150, true, false},
    {"spread 25; imaginary LAST", 25, false, true},
};

TEST_F(PanTest, GainsEqualTheReferenceOnEveryExample) {
    std::mt19937_64 random(31);
    std::uniform_real_distribution<double> azimuth(-180, 180), height(-1, 1);
    int compared = 0;
    for (const layout_text &l : example_layouts()) {
        const std::vector<t_atom> message = matrices_of(l);
        const pan_reference::speaker_layout ref = reference_layout(l, message);
        for (const reference_variant &v : VARIANTS) {
            t_object *x = create("rig_pan", "");
            send_with(x, "loudspeaker-matrices", message);
            pan_reference::source_settings source;
            source.spread = v.spread;
            source.amplitude = v.amplitude;
            if (v.spread > 0) send(x, "spread " + std::to_string(static_cast<int>(v.spread)));
            if (v.amplitude) send(x, "normalize amplitude");
            if (v.last_imaginary) {
                const int last = static_cast<int>(ref.speakers.size());
                send(x, "imaginary " + std::to_string(last));
                source.imaginary = {last};
            }
            ASSERT_TRUE(errors.empty()) << l.name << " " << v.messages << ": " << errors[0];
            for (int i = 0; i < 200; ++i) {
                // Uniform on the sphere; in whole thousandths of a degree
                // so that the float and the double direction agree.
                source.azimuth = std::round(azimuth(random) * 1000) / 1000;
                source.elevation = std::round(std::asin(height(random)) * 180 / M_PI * 1000) / 1000;
                const std::vector<float> got = gains_at(x, source.azimuth, source.elevation);
                if (ref.dimension == 2) source.elevation = 0;
                const pan_reference::gains_result want = pan_reference::gains(ref, source);
                if (want.closest < CLEAR_CHOICE) continue;
                ASSERT_EQ(got.size(), want.gains.size());
                ++compared;
                for (size_t n = 0; n < got.size(); ++n)
                    EXPECT_NEAR(got[n], want.gains[n], REFERENCE_TOLERANCE)
                        << l.name << " [" << v.messages << "] at " << source.azimuth << " " << source.elevation
                        << ", loudspeaker " << n + 1;
            }
            destroy(x);
        }
    }
    EXPECT_GT(compared, 10000);
}

} // namespace
