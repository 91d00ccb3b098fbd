// The Bezier path object: control points from "list", one point of the
// curve per "int" or "float", evaluated in double from single precision.
#include <cmath>

#include "standin_recorder.h"

extern "C" void ext_main(void *);

namespace {

using curve_point = std::vector<double>;
using control_points = std::vector<float>; // point by point: x y z of points 0 to 3

// The curve at t worked out here, term by term as the object must add them.
curve_point reference_point(const control_points &c, float t) {
    const float u = 1.0f - t;
    const double td = t, ud = u;
    curve_point out;
    for (size_t axis = 0; axis < 3; ++axis) {
        const double p0 = c[axis], p1 = c[3 + axis], p2 = c[6 + axis], p3 = c[9 + axis];
        // The powers correctly rounded: the square of a float is exact in
        // double and the cube one rounding of it (glibc's pow misses the
        // cube of one float in some 400).
        double s = ((ud * ud) * ud) * p0;
        s = s + 3.0 * ((td * (ud * ud)) * p1);
        s = s + (3.0 * ((td * td) * ud)) * p2;
        s = s + ((td * td) * td) * p3;
        out.push_back(static_cast<double>(static_cast<float>(s)));
    }
    return out;
}

std::string list_of(const control_points &c) {
    std::string text = "list";
    for (float v : c) text += " " + std::to_string(v);
    return text;
}

class PathpointTest : public StandinTest {
protected:
    static void SetUpTestSuite() {
        static const bool registered = (ext_main(nullptr), true);
        (void)registered;
    }

    t_object *make(const std::string &arguments = "") {
        t_object *x = create("pathpointQX", arguments);
        EXPECT_NE(x, nullptr);
        return x;
    }

    // Sends "float t" and returns the point sent in answer.
    curve_point point_at(t_object *x, double t) {
        const size_t before = messages.size();
        send_with(x, "float", {float_atom(t)});
        EXPECT_EQ(messages.size(), before + 1);
        if (messages.size() != before + 1) return {};
        const recorded_message &m = messages.back();
        EXPECT_EQ(m.selector, "list");
        EXPECT_EQ(m.atoms.size(), 3u);
        return floats_of(m, 0, 3);
    }

    // The object's points agree bit for bit with the reference curve of
    // `controls` at parameters that weigh every control point.
    void expect_curve(t_object *x, const control_points &controls) {
        for (float t : {0.0f, 0.3f, 0.7f, 1.0f, -1.25f}) {
            SCOPED_TRACE(t);
            const curve_point sent = point_at(x, t);
            const curve_point expected = reference_point(controls, t);
            ASSERT_EQ(sent.size(), 3u);
            for (size_t k = 0; k < 3; ++k) EXPECT_EQ(bits_of(sent[k]), bits_of(expected[k])) << "axis " << k;
        }
    }
};

const control_points ONE_TO_TWELVE = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

} // namespace

TEST_F(PathpointTest, FreshInstanceSendsTheOrigin) {
    // The host does not clear the record: creation must.
    t_object *plain = make();
    t_object *with_arguments = make("1 2 3 foo");
    for (t_object *x : {plain, with_arguments}) EXPECT_EQ(point_at(x, 0.3), (curve_point{0, 0, 0}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(PathpointTest, PointsOfTheCurveThroughOneToTwelve) {
    struct curve_case {
        const char *message;
        curve_point point;
    };
    const curve_case cases[] = {
        {"float 0", {1, 2, 3}},  {"int 1", {10, 11, 12}},  {"float 0.5", {5.5, 6.5, 7.5}},
        {"int 2", {19, 20, 21}}, {"int -1", {-8, -7, -6}},
    };
    t_object *x = make();
    send(x, list_of(ONE_TO_TWELVE));
    EXPECT_TRUE(messages.empty());
    for (const curve_case &c : cases) {
        SCOPED_TRACE(c.message);
        clear();
        send(x, c.message);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].selector, "list");
        EXPECT_EQ(floats_of(messages[0], 0, 3), c.point);
    }
}

TEST_F(PathpointTest, EvaluatesInDoubleFromSinglePrecision) {
    const control_points controls = {0.1f,  -2.7f, 3.3f,  1e-3f,    44.4f,   -0.6f,
                                     7.77f, 0.01f, -9.5f, 123.456f, 1.f / 3, 2.5f};
    t_object *x = make();
    send(x, list_of(controls));
    // to_string rounds to six decimals: the object holds what was sent.
    control_points sent;
    for (float v : controls) sent.push_back(std::stof(std::to_string(v)));
    expect_curve(x, sent);
    // Terms that cancel show the order of the additions: the middle terms
    // are lost against the first and the last cancels it.
    send(x, "list 1e20 0 0 1 0 0 0 0 0 -1e20 0 0");
    expect_curve(x, {1e20f, 0, 0, 1, 0, 0, 0, 0, 0, -1e20f, 0, 0});
    EXPECT_EQ(point_at(x, 0.5), (curve_point{0, 0, 0}));
    send(x, list_of(controls));
    // The parameter itself is rounded to single precision first.
    const curve_point at_third = point_at(x, 1.0 / 3.0);
    EXPECT_EQ(at_third, reference_point(sent, 1.0f / 3.0f));
}

TEST_F(PathpointTest, ListSetsFieldsByPosition) {
    struct curve_case {
        const char *list;
        control_points fields; // all twelve afterwards, starting from 1 to 12
    };
    const curve_case cases[] = {
        {"list 1 2 3 4 5 6 7 8 9 10 11 12", ONE_TO_TWELVE},
        {"list 1. 2. 3. 4. 5. 6. 7. 8. 9. 10. 11. 12.", ONE_TO_TWELVE},
        {"list 21 22 23 24 foo 26 27 28 29 30 31 32", {21, 22, 23, 24, 5, 26, 27, 28, 29, 30, 31, 32}},
        {"list 7 8", {7, 8, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"list 21 22 23 24 25 26 27 28 29 30 31 32 33 34", {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}},
        {"list 0.1 foo -2.5", {0.1f, 2, -2.5f, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"list 16777217", {16777216, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, // nearest float
    };
    for (const curve_case &c : cases) {
        SCOPED_TRACE(c.list);
        t_object *x = make();
        send(x, list_of(ONE_TO_TWELVE));
        send(x, c.list);
        EXPECT_TRUE(messages.empty()) << "list sends nothing";
        expect_curve(x, c.fields);
        destroy(x);
        clear();
    }
}

TEST_F(PathpointTest, OnlyIntAndFloatProduceOutput) {
    t_object *x = make();
    send(x, list_of(ONE_TO_TWELVE));
    send(x, "bang");
    send(x, "assist");
    send(x, "dblclick");
    EXPECT_TRUE(messages.empty());
    send(x, "int");
    send(x, "float 2.5");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(floats_of(messages[0], 0, 3), (curve_point{1, 2, 3}));
}

TEST_F(PathpointTest, NoInstanceWhenTheHostHasNoRecord) {
    standin_fail_allocation(1);
    EXPECT_EQ(create("pathpointQX", ""), nullptr);
}
