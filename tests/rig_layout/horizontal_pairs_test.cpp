// Horizontal layouts: the sort by signed azimuth, the pairing across gaps of
// at most 170 degrees, the 2 x 2 inverses and the message that carries them.
#include <cmath>

#include "layout_fixture.h"

namespace {

using pair_list = std::vector<std::pair<long, long>>;

// The loudspeaker numbers of every pair record of a horizontal message.
pair_list pair_numbers(const recorded_message &m) {
    pair_list out;
    for (size_t i = 2; i + 10 <= m.atoms.size(); i += 10) {
        out.emplace_back(m.atoms[i].a_w.w_long, m.atoms[i + 1].a_w.w_long);
    }
    return out;
}

// The signed azimuth of a horizontal loudspeaker as the object leaves it
// after sorting, worked out here from the formulas in single precision.
float signed_azimuth(float degrees) {
    const float a = degrees * 0.017453292f;
    const float e = 0.0f * 0.017453292f;
    const float x = std::cos(a) * std::cos(e);
    const float y = std::sin(a) * std::cos(e);
    const float sign = std::fabs(static_cast<double>(y)) <= 0.001 ? 1.0f : (y > 0 ? 1.0f : -1.0f);
    const float azimuth = std::acos(x) * 57.29578f * sign;
    return (azimuth + 4000.0f) - 4000.0f;
}

// Inverse and directions of the pair at two signed azimuths.
std::vector<float> pair_record(float first, float second) {
    const float r1 = first / 57.29578f, r2 = second / 57.29578f;
    const float x1 = std::cos(r1), y1 = std::sin(r1), x2 = std::cos(r2), y2 = std::sin(r2);
    const float d = x1 * y2 - x2 * y1;
    return {y2 / d, -x2 / d, -y1 / d, x1 / d, x1, y1, x2, y2};
}

} // namespace

TEST_F(LayoutTest, WorkedRingGivesThe42AtomMessage) {
    t_rig_layout *x = make("");
    send(x, "ls-directions 2 30 -30 110 -110");
    send(x, "bang");
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(messages.size(), 1u);
    const recorded_message &m = messages[0];
    EXPECT_EQ(m.selector, "loudspeaker-matrices");
    ASSERT_EQ(m.atoms.size(), 42u);
    EXPECT_EQ(m.atoms[0].a_type, A_LONG);
    EXPECT_EQ(m.atoms[0].a_w.w_long, 2);
    EXPECT_EQ(m.atoms[1].a_type, A_LONG);
    EXPECT_EQ(m.atoms[1].a_w.w_long, 4);

    const float given[4] = {30, -30, 110, -110};
    struct record_case {
        int first, second;
        std::vector<double> rounded; // to six decimals
    };
    const record_case records[4] = {
        {4, 2, {-0.507713, -0.879385, 0.954189, -0.347296, -0.342020, -0.939693, 0.866025, -0.5}},
        {2, 1, {0.577350, -1, 0.577350, 1, 0.866025, -0.5, 0.866025, 0.5}},
        {1, 3, {0.954189, 0.347296, -0.507713, 0.879385, 0.866025, 0.5, -0.342020, 0.939693}},
        {3, 4, {-1.461902, 0.532089, -1.461902, -0.532089, -0.342020, 0.939693, -0.342020, -0.939693}},
    };
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const size_t at = 2 + 10 * static_cast<size_t>(r);
        EXPECT_EQ(m.atoms[at].a_type, A_LONG);
        EXPECT_EQ(m.atoms[at].a_w.w_long, records[r].first);
        EXPECT_EQ(m.atoms[at + 1].a_type, A_LONG);
        EXPECT_EQ(m.atoms[at + 1].a_w.w_long, records[r].second);
        const std::vector<float> exact =
            pair_record(signed_azimuth(given[records[r].first - 1]), signed_azimuth(given[records[r].second - 1]));
        const std::vector<double> sent = floats_of(m, at + 2, 8);
        ASSERT_EQ(sent.size(), 8u);
        for (size_t k = 0; k < 8; ++k) {
            EXPECT_EQ(bits_of(sent[k]), bits_of(static_cast<double>(exact[k]))) << "float " << k << ": " << sent[k];
            EXPECT_NEAR(sent[k], records[r].rounded[k], 5e-7) << "float " << k;
        }
    }
    // The azimuths stay rewritten to their signed values.
    EXPECT_EQ(x->speakers[3].azimuth, signed_azimuth(-110));
    EXPECT_EQ(x->speaker_count, 4);
}

TEST_F(LayoutTest, RingsPairNeighboursWithin170Degrees) {
    struct ring_case {
        const char *directions;
        pair_list pairs;
    };
    const ring_case cases[] = {
        {"2 10 10 10", {}}, // equal azimuths: every determinant is 0, the closing gap 360
        {"2 0 0 90 180 270", {{5, 2}, {1, 3}, {3, 4}, {4, 5}}},
        {"2 0 170", {{1, 2}}},
        {"2 0 170.01", {}},
        {"2 0 180", {}},
        {"2 0 60 120", {{1, 2}, {2, 3}}},
        {"2 180 -180 90", {{3, 2}}},
        {"2 -0.05 0 90 180 270", {{5, 2}, {1, 3}, {3, 4}, {4, 5}}},
        {"2 -0.1 0 90 180 270", {{5, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        {"2 270 0 90 180", {{1, 2}, {2, 3}, {3, 4}, {4, 1}}},
        {"2 -100 100", {{2, 1}}}, // only the closing gap is small enough
    };
    for (const ring_case &c : cases) {
        SCOPED_TRACE(c.directions);
        t_rig_layout *x = make(c.directions);
        clear();
        send(x, "bang");
        EXPECT_TRUE(errors.empty());
        ASSERT_EQ(messages.size(), 1u);
        const recorded_message &m = messages[0];
        EXPECT_EQ(m.atoms.size(), 2 + 10 * c.pairs.size());
        EXPECT_EQ(m.atoms[0].a_w.w_long, 2);
        EXPECT_EQ(m.atoms[1].a_w.w_long, x->speaker_count);
        EXPECT_EQ(pair_numbers(m), c.pairs);
        for (size_t i = 2; i < m.atoms.size(); ++i) {
            EXPECT_EQ(m.atoms[i].a_type, (i - 2) % 10 < 2 ? A_LONG : A_FLOAT) << "atom " << i + 1;
        }
    }
}

TEST_F(LayoutTest, SortRewritesAzimuthsToSignedValues) {
    t_rig_layout *x = make("2 270 -0.05 540 10 10");
    send(x, "bang");
    EXPECT_NEAR(x->speakers[0].azimuth, -90.0f, 1e-3);
    EXPECT_GT(x->speakers[1].azimuth, 0.0f);
    EXPECT_LT(x->speakers[1].azimuth, 0.1f); // acos near 1 is coarse in single precision
    EXPECT_NEAR(x->speakers[2].azimuth, 180.0f, 1e-3);
    EXPECT_NEAR(x->speakers[3].x, std::cos(10 * M_PI / 180), 1e-5);

    // Equal azimuths come out by descending index; every stored azimuth is
    // a whole multiple of 1/4096 degree (below 96) after the marks.
    int order[SPEAKER_CAPACITY];
    sort_by_azimuth(x->speakers, order, 5);
    EXPECT_EQ(std::vector<int>(order, order + 5), (std::vector<int>{0, 1, 4, 3, 2}));
    for (int i = 0; i < 5; ++i) {
        const float steps = std::fabs(x->speakers[i].azimuth) * 4096.0f;
        EXPECT_EQ(steps, std::floor(steps)) << i;
    }
}

TEST_F(LayoutTest, PairInverseRejectsNearlyEqualDirections) {
    struct ring_case {
        float first, second;
        int accepted;
    };
    const ring_case cases[] = {{0, 0.05f, 0}, {0, 0.06f, 1}, {10, 10, 0}, {30, -30, 1}, {0, 180, 0}, {-90, 90, 0}};
    for (const ring_case &c : cases) {
        SCOPED_TRACE(c.second);
        float inverse[4] = {9, 9, 9, 9};
        float direction[4] = {9, 9, 9, 9};
        EXPECT_EQ(pair_inverse(c.first, c.second, inverse, direction), c.accepted);
        const std::vector<float> exact = pair_record(c.first, c.second);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(direction[k], exact[4 + static_cast<size_t>(k)]);
            EXPECT_EQ(inverse[k], c.accepted == 1 ? exact[static_cast<size_t>(k)] : 0.0f);
        }
    }
}

TEST_F(LayoutTest, FullRingOf55Loudspeakers) {
    std::string directions = "2";
    for (int i = 0; i < SPEAKER_CAPACITY; ++i) directions += " " + std::to_string(i * 360.0 / SPEAKER_CAPACITY);
    t_rig_layout *x = make(directions);
    send(x, "bang");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].atoms.size(), 552u);
    const pair_list pairs = pair_numbers(messages[0]);
    ASSERT_EQ(pairs.size(), 55u);
    // Signed order starts at the loudspeaker just past -180 degrees.
    EXPECT_EQ(pairs.front(), std::make_pair(29L, 30L));
    EXPECT_EQ(pairs.back(), std::make_pair(28L, 29L));
    EXPECT_EQ(x->speaker_count, 55);
}
