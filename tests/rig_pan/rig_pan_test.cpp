// The rig_pan object through the stand-in host: its refusals (one line,
// nothing sent, the state as it was), the output forms and "bang", which
// messages send gains, the spread at and near 0, a new layout's imaginary
// loudspeakers, and a layout without memory.
#include <cmath>

#include "pan_fixture.h"

namespace {

const layout_text QUAD{"quad", "2 45 135 -135 -45"};
const layout_text TRIANGLE{"triangle", "2 0 120 -120"};

class RigPanTest : public PanTest {
protected:
    // The messages' lines, "selector atom ..." each.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const recorded_message &m : messages) {
            std::string s = m.selector;
            for (const t_atom &a : m.atoms) s += " " + atom_io::format_atom(a);
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(RigPanTest, BeforeALayoutItRefusesDirectionsAndImaginaryNumbers) {
    t_object *x = create("rig_pan", "");
    for (const char *m : {"list 30 0", "bang", "imaginary 1", "spread 20"}) send(x, m);
    send_with(x, "float", {float_atom(30)});
    send_with(x, "int", {long_atom(30)});
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "rig_pan: No loudspeaker-matrices message yet: a direction needs a layout first",
                          "rig_pan: No gains yet, nothing to repeat",
                          "rig_pan: No loudspeaker-matrices message yet: imaginary loudspeakers need a layout first",
                          "rig_pan: No loudspeaker-matrices message yet: a direction needs a layout first",
                          "rig_pan: No loudspeaker-matrices message yet: a direction needs a layout first"}));
    EXPECT_TRUE(messages.empty());
    // The spread was kept: it applies to the first direction.
    clear();
    send_with(x, "loudspeaker-matrices", matrices_of(QUAD));
    send(x, "list 45");
    EXPECT_GT(last_gains()[1], 0.0f);
}

TEST_F(RigPanTest, EachRefusalIsOneLineAndKeepsTheState) {
    t_object *x = panner(QUAD);
    send(x, "list 20 0");
    send(x, "spread 10");
    clear();
    send(x, "bang");
    const std::vector<std::string> before = lines();
    const struct {
        const char *message;
        const char *error;
    } refusals[] = {
        {"list", "rig_pan: A direction is azimuth [elevation] in degrees, not 0 atoms"},
        {"list 1 2 3", "rig_pan: A direction is azimuth [elevation] in degrees, not 3 atoms"},
        {"list a 0", "rig_pan: The azimuth is not a finite number"},
        {"list 1e999", "rig_pan: The azimuth is not a finite number"},
        {"list 1e39", "rig_pan: The azimuth is not a finite number"},
        {"list 0 x", "rig_pan: The elevation is not a finite number"},
        {"spread -0.001", "rig_pan: spread takes one number of degrees from 0 to 180"},
        {"spread 180.001", "rig_pan: spread takes one number of degrees from 0 to 180"},
        {"spread", "rig_pan: spread takes one number of degrees from 0 to 180"},
        {"spread wide", "rig_pan: spread takes one number of degrees from 0 to 180"},
        {"normalize energy", "rig_pan: normalize takes power or amplitude"},
        {"normalize", "rig_pan: normalize takes power or amplitude"},
        {"output matrix", "rig_pan: output takes list or pairs"},
        {"output list pairs", "rig_pan: output takes list or pairs"},
        {"imaginary 0", "rig_pan: imaginary: loudspeaker 0 out of range (1 to 4)"},
        {"imaginary 2 5", "rig_pan: imaginary: loudspeaker 5 out of range (1 to 4)"},
        {"imaginary 1.5", "rig_pan: imaginary: atom 1 is not a loudspeaker number"},
        {"imaginary 1 x", "rig_pan: imaginary: atom 2 is not a loudspeaker number"},
        {"loudspeaker-matrices 2 4 1 5 1 0 0 1 1 0 0 1",
         "rig_pan: atom 4 (region 1): loudspeaker number 5 out of range (1 to 4)"},
        {"loudspeaker-matrices 4 4", "rig_pan: atom 1: dimension 4, not 2 or 3"},
    };
    for (const auto &r : refusals) {
        clear();
        send(x, r.message);
        EXPECT_EQ(errors, std::vector<std::string>{r.error}) << r.message;
        EXPECT_TRUE(messages.empty()) << r.message;
        send_with(x, "float", {float_atom(1e300)});
        send(x, "bang");
        EXPECT_EQ(lines(), before) << "after " << r.message;
    }
}

TEST_F(RigPanTest, OutputFormsAndBang) {
    t_object *x = panner(QUAD);
    // Halfway between two loudspeakers; the float unit vectors of 45 and
    // 135 degrees are not exact mirror images, hence the last digits.
    send_with(x, "int", {long_atom(90)});
    EXPECT_EQ(lines(), std::vector<std::string>{"list 0.7071067 0.7071068 0. 0."});
    clear();
    send(x, "imaginary 4");
    send(x, "output pairs"); // sends nothing: the gains did not change
    EXPECT_EQ(lines(), std::vector<std::string>{"list 0.7071067 0.7071068 0. 0."});
    clear();
    send(x, "bang");
    EXPECT_EQ(lines(), (std::vector<std::string>{"list 1 0.7071067", "list 2 0.7071068", "list 3 0."}));
    clear();
    send(x, "output list");
    send(x, "bang");
    EXPECT_EQ(lines(), std::vector<std::string>{"list 0.7071067 0.7071068 0. 0."});
}

TEST_F(RigPanTest, ChangesThatMoveTheGainsSendThem) {
    t_object *x = panner(QUAD);
    send(x, "spread 30");
    send(x, "normalize amplitude");
    EXPECT_TRUE(messages.empty()); // no source yet
    send(x, "list 45 10");         // 2-D: the elevation is left out
    const std::vector<float> first = last_gains();
    clear();
    send(x, "list 45");
    EXPECT_EQ(last_gains(), first);
    for (const char *m : {"spread 0", "normalize power", "imaginary 2", "imaginary"}) {
        clear();
        send(x, m);
        EXPECT_EQ(messages.size(), 1u) << m;
    }
    EXPECT_EQ(last_gains(), (std::vector<float>{1, 0, 0, 0}));
    clear();
    send_with(x, "loudspeaker-matrices", matrices_of(TRIANGLE));
    EXPECT_EQ(last_gains().size(), 3u);
}

TEST_F(RigPanTest, SpreadStartsExactlyAtThePointGainsAndGrowsSmoothly) {
    t_object *x = panner({"4+5+0", "3 30 0 -30 0 0 0 110 0 -110 0 30 30 -30 30 110 30 -110 30"});
    for (const double a : {10.0, 75.0, -150.0}) {
        const std::vector<float> point = gains_at(x, a, 12);
        send(x, "spread 0");
        EXPECT_EQ(gains_at(x, a, 12), point);
        std::vector<float> before = point;
        for (int tenth = 1; tenth <= 1800; ++tenth) {
            clear();
            send_with(x, "spread", {float_atom(tenth / 10.0)});
            const std::vector<float> g = last_gains();
            for (size_t n = 0; n < g.size(); ++n)
                ASSERT_LE(std::fabs(g[n] - before[n]), 0.01) << "spread " << tenth / 10.0 << ", loudspeaker " << n + 1;
            before = g;
        }
        send(x, "spread 0");
    }
}

TEST_F(RigPanTest, ANewLayoutKeepsTheImaginaryLoudspeakersItHas) {
    t_object *x = panner(QUAD);
    send(x, "imaginary 1 4");
    send(x, "list 0");
    EXPECT_EQ(last_gains(), (std::vector<float>{0, 0.70710677f, 0.70710677f, 0}));
    send_with(x, "loudspeaker-matrices", matrices_of(TRIANGLE)); // 4 is gone, 1 stays
    EXPECT_EQ(last_gains(), (std::vector<float>{0, 0.70710677f, 0.70710677f}));
    send_with(x, "loudspeaker-matrices", matrices_of(QUAD));
    send(x, "list -90");
    const std::vector<float> g = last_gains();
    EXPECT_EQ(g[0], 0.0f);
    EXPECT_EQ(g[1], 0.0f);
    EXPECT_NEAR(g[2], std::sqrt(0.5), 1e-7);
    EXPECT_NEAR(g[3], std::sqrt(0.5), 1e-7);
}

TEST_F(RigPanTest, ALayoutWithoutMemoryIsRefusedAndTheLastOneKept) {
    t_object *x = panner(QUAD);
    send(x, "list 90");
    const std::vector<t_atom> triangle = matrices_of(TRIANGLE);
    for (long n : {1, 2}) {
        clear();
        standin_fail_allocation(n);
        send_with(x, "loudspeaker-matrices", triangle);
        standin_fail_allocation(0);
        EXPECT_EQ(errors, std::vector<std::string>{"rig_pan: Out of memory!"}) << n;
        send(x, "bang");
        EXPECT_EQ(last_gains().size(), 4u);
    }
}

} // namespace
