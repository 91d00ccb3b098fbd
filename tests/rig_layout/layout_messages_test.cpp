// The layout object's creation, its messages, the direction parser and the
// state checks of "bang", with their console texts. (The triplet list's
// messages are in layout_triplets_test.cpp.)
#include <cmath>
#include <cstring>

#include "layout_fixture.h"

namespace {

const std::string DIMENSION_NAN = "rig-layout: dimension NaN";
const std::string DIMENSION_RANGE = "rig-layout: Dimension has to be 2 or 3!";
const std::string TOO_FEW = "rig-layout: Too few loudspeakers!";
const std::string OUT_OF_MEMORY = "rig-layout: Out of memory!";
const std::string DEFINE_FIRST = "rig_layout: Define loudspeaker directions first!";

using line_list = std::vector<std::string>;

// "dimension" followed by `count` copies of `word`.
std::string direction_list(int dimension, int count, const std::string &word) {
    // The count is of angles, not loudspeakers: 110 words after dimension 3 describe 55
    // loudspeakers.
    std::string text = std::to_string(dimension);
    for (int i = 0; i < count; ++i) text += " " + word;
    return text;
}

struct parse_case {
    const char *arguments;
    line_list errors;
    int directions_ok;
    int dimension;     // -1: not checked
    int speaker_count; // -1: not checked
};

const parse_case PARSE_CASES[] = {
    {"2 0 90 180 270", {}, 1, 2, 4},
    {"2.9 10 20", {}, 1, 2, 2},
    {"3.99 10 20", {}, 1, 3, 1},
    {"1.99 10 20", {DIMENSION_RANGE}, 0, 0, -1},
    {"1 10", {DIMENSION_RANGE}, 0, 0, -1},
    {"4 10", {DIMENSION_RANGE}, 0, 0, -1},
    // Saturated, not wrapped: 2^32 + 2 is no dimension 2.
    {"4294967298 10 20", {DIMENSION_RANGE}, 0, 0, -1},
    {"-4294967293 10 20", {DIMENSION_RANGE}, 0, 0, -1},
    {"1e300 10 20", {DIMENSION_RANGE}, 0, 0, -1},
    {"-1e300 10 20", {DIMENSION_RANGE}, 0, 0, -1},
    {"foo 10 20", {DIMENSION_NAN}, 0, -1, -1},
    {"3 1 2 3 4 5", {}, 1, 3, 2},
    {"3", {}, 1, 3, 0},
    {"2 10", {}, 1, 2, 1},
    {"3 10 20 30 40 50 foo", {"rig-layout: elevation #3 NaN"}, 0, -1, -1},
    {"2 foo 10", {"rig-layout: direction angle #1 NaN"}, 0, -1, -1},
    // Angles whose single-precision value is not finite count as missing.
    {"2 10 20 1e39", {"rig-layout: direction angle #3 NaN"}, 0, -1, -1},
    {"2 10 -1e999", {"rig-layout: direction angle #2 NaN"}, 0, -1, -1},
    {"3 10 1e39", {"rig-layout: elevation #1 NaN"}, 0, -1, -1},
    {"2 3.4028234e38 -3.4028235e38", {}, 1, 2, 2}, // both round to the largest float
    {"2 10 3.4028236e38", {"rig-layout: direction angle #2 NaN"}, 0, -1, -1},
    {"2 9223372036854775807", {}, 1, 2, 1},
};

} // namespace

TEST_F(LayoutTest, CreationArgumentsAndLsDirectionsParseAlike) {
    for (const parse_case &c : PARSE_CASES) {
        SCOPED_TRACE(c.arguments);
        clear();
        t_rig_layout *created = make(c.arguments);
        ASSERT_NE(created, nullptr);
        t_rig_layout *sent = make("");
        send(sent, std::string("ls-directions ") + c.arguments);
        line_list expected = c.errors;
        expected.insert(expected.end(), c.errors.begin(), c.errors.end());
        EXPECT_EQ(errors, expected);
        for (t_rig_layout *x : {created, sent}) {
            EXPECT_EQ(x->directions_ok, c.directions_ok);
            if (c.dimension >= 0) {
                EXPECT_EQ(x->dimension, c.dimension);
            }
            if (c.speaker_count >= 0) {
                EXPECT_EQ(x->speaker_count, c.speaker_count);
            }
        }
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(LayoutTest, NaNDimensionAndAngleAtomsAreRefused) {
    t_rig_layout *x = make("");
    send_with(x, "ls-directions", {float_atom(std::nan("")), long_atom(10)});
    send_with(x, "ls-directions", {long_atom(2), long_atom(10), float_atom(std::nan(""))});
    send_with(x, "ls-directions", {long_atom(3), long_atom(10), float_atom(-INFINITY)});
    EXPECT_EQ(errors,
              (line_list{DIMENSION_RANGE, "rig-layout: direction angle #2 NaN", "rig-layout: elevation #1 NaN"}));
    EXPECT_EQ(x->directions_ok, 0);
}

TEST_F(LayoutTest, EmptyDirectionLists) {
    t_rig_layout *x = make("");
    EXPECT_TRUE(errors.empty()) << "creation without arguments is silent";
    EXPECT_EQ(x->directions_ok, 0);
    send(x, "bang");
    send(x, "ls-triplets 1 2 3");
    line_list expected = undefined_layout_report();
    expected.push_back(DEFINE_FIRST);
    EXPECT_EQ(errors, expected);

    clear();
    send(x, "ls-directions 2 10 20");
    send(x, "ls-directions");
    EXPECT_EQ(errors, line_list{DIMENSION_NAN});
    EXPECT_EQ(x->directions_ok, 0);
}

TEST_F(LayoutTest, UnitVectorsFromTheAngles) {
    t_rig_layout *ring = make("2 0 90 180 270");
    const float expected[4][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    for (int i = 0; i < 4; ++i) {
        const t_speaker &s = ring->speakers[i];
        // The cosine of 90 degrees in single precision is not exactly 0, so x and y need a
        // tolerance. The sine of elevation 0 is exactly 0, so z is compared exactly.
        EXPECT_NEAR(s.x, expected[i][0], 1e-6);
        EXPECT_NEAR(s.y, expected[i][1], 1e-6);
        EXPECT_EQ(s.z, 0.0f);
        EXPECT_EQ(s.elevation, 0.0f);
        // 270 is still 270 here; the rewriting to signed azimuths happens in the sort during
        // "bang", which this test does not send.
        EXPECT_EQ(s.azimuth, 90.0f * static_cast<float>(i));
    }

    t_rig_layout *high = make("3 30 45");
    const double a = 30 * M_PI / 180, e = 45 * M_PI / 180;
    EXPECT_NEAR(high->speakers[0].x, std::cos(a) * std::cos(e), 1e-6);
    EXPECT_NEAR(high->speakers[0].y, std::sin(a) * std::cos(e), 1e-6);
    EXPECT_NEAR(high->speakers[0].z, std::sin(e), 1e-6);

    // Angles are kept as given, without reduction to a range.
    t_rig_layout *wide = make("3 400 120 -30 0");
    EXPECT_EQ(wide->speakers[0].azimuth, 400.0f);
    EXPECT_EQ(wide->speakers[0].elevation, 120.0f);
    EXPECT_EQ(wide->speakers[1].azimuth, -30.0f);
    EXPECT_NEAR(wide->speakers[0].z, std::sin(120 * M_PI / 180), 1e-6);
    // An azimuth of 400 acts as 40, and an elevation of 120 has the cosine -0.5, so x is about
    // -0.383: the loudspeaker ends up on the far side.
    EXPECT_NEAR(wide->speakers[0].x, std::cos(40 * M_PI / 180) * -0.5, 1e-6);
    EXPECT_TRUE(errors.empty());
}

TEST_F(LayoutTest, AtMost55Loudspeakers) {
    struct message_case {
        int dimension, angles;
        std::string word;
        line_list errors;
    };
    const message_case cases[] = {
        {2, 55, "7", {}},
        {3, 110, "7", {}},
        {3, 111, "7", {}}, // the odd angle is left over
        {2, 56, "7", {"rig-layout: Too many loudspeakers! 56 given, at most 55"}},
        {3, 112, "7", {"rig-layout: Too many loudspeakers! 56 given, at most 55"}},
        // Refused before any angle is read.
        {2, 60, "foo", {"rig-layout: Too many loudspeakers! 60 given, at most 55"}},
    };
    for (const message_case &c : cases) {
        SCOPED_TRACE(c.angles);
        clear();
        t_rig_layout *x = make("2 10 20");
        send(x, "ls-directions " + direction_list(c.dimension, c.angles, c.word));
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(x->directions_ok, c.errors.empty() ? 1 : 0);
        if (c.errors.empty()) {
            EXPECT_EQ(x->speaker_count, 55);
            EXPECT_EQ(x->speakers[54].azimuth, 7.0f);
        } else {
            EXPECT_EQ(x->speakers[0].azimuth, 10.0f) << "nothing written to speakers";
            EXPECT_EQ(x->speakers[1].azimuth, 20.0f);
        }
    }
}

TEST_F(LayoutTest, BangStateChecks) {
    struct message_case {
        const char *arguments;
        line_list errors;
    };
    const message_case cases[] = {
        {"", undefined_layout_report()},
        {"1 10 20", undefined_layout_report()},
        {"foo 10 20", undefined_layout_report()},
        {"2 10 foo", undefined_layout_report()},
        {"3 10 20 30 40 50 foo", undefined_layout_report()},
        {"3", {TOO_FEW}},
        {"2 10", {TOO_FEW}},
        {"3 0 0 10 10", {TOO_FEW}},
    };
    for (const message_case &c : cases) {
        SCOPED_TRACE(c.arguments);
        t_rig_layout *x = make(c.arguments);
        clear();
        send(x, "bang");
        EXPECT_EQ(errors, c.errors);
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(LayoutTest, CreationSetsEveryFieldOfTheUnclearedRecord) {
    // The stand-in host fills fresh records with a pattern; an instance
    // whose parse failed early must still be freed and used safely.
    for (const char *arguments : {"", "foo", "1 2 3", "2 10 foo", "3 10 20 30 foo"}) {
        SCOPED_TRACE(arguments);
        t_rig_layout *x = make(arguments);
        // The five argument strings stop creation at different points: nothing to parse, a bad
        // dimension word, a dimension out of range, a bad angle and a bad elevation. The fields
        // must hold these values after each of them.
        EXPECT_EQ(x->directions_ok, 0);
        EXPECT_EQ(x->triplets_ready, 0);
        EXPECT_EQ(x->triplets, nullptr);
        // New directions release the triplet list even when they fail to parse, so a list pointer
        // still holding the fill pattern would be followed here.
        send(x, "ls-directions foo");
        send(x, "ls-triplets 1 2 3");
        send(x, "bang");
        destroy(&x->header);
    }
}

TEST_F(LayoutTest, EnabletraceChangesNothingObservable) {
    t_rig_layout *x = make("2 30 -30 110 -110");
    std::vector<unsigned char> before(sizeof(t_rig_layout));
    // Comparing the bytes of the whole record also covers fields this test does not know by name.
    std::memcpy(before.data(), x, sizeof(t_rig_layout));
    send(x, "enabletrace 5");
    send(x, "enabletrace 0");
    // 2^32 does not fit a 32-bit integer, and this value too must pass without an error or a
    // change.
    send(x, "enabletrace 4294967296");
    EXPECT_EQ(std::memcmp(before.data(), x, sizeof(t_rig_layout)), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(LayoutTest, OutOfMemoryForTheMessageSendsNothing) {
    t_rig_layout *x = make("2 30 -30 110 -110");
    standin_fail_allocation(1);
    send(x, "bang");
    EXPECT_EQ(errors, line_list{OUT_OF_MEMORY});
    EXPECT_TRUE(messages.empty());
    send(x, "bang");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].atoms.size(), 42u);
}

TEST_F(LayoutTest, NoRecordWhenTheHostHasNone) {
    // With the first allocation failing, creation must return null and not a partly set up object.
    standin_fail_allocation(1);
    EXPECT_EQ(create("rig_layout", "2 10 20"), nullptr);
}
