// The layout view of hostrun: reading "loudspeaker-matrices" back, the
// coverage figures and the SVG picture (the JSON layout files are in
// layout_file_test.cpp). The messages are built here from directions, with
// their inverses computed here too.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout_view.h"
#include "picture_checks.h"
#include "svg_paint.h"

using namespace layout_view;

namespace {

constexpr double PI = 3.14159265358979323846;

t_atom long_atom(long long v) {
    t_atom a{};
    a.a_type = A_LONG;
    a.a_w.w_long = v;
    return a;
}

// Narrowing to float and widening again gives each entry single precision, so a decoded value
// differs from the computed one by up to some 6e-8. The comparisons below therefore allow 1e-6.
t_atom float_atom(double v) {
    t_atom a{};
    a.a_type = A_FLOAT;
    a.a_w.w_float = static_cast<double>(static_cast<float>(v));
    return a;
}

space_direction from_angles(double az, double el) {
    const double a = az * PI / 180.0, e = el * PI / 180.0;
    return {std::cos(a) * std::cos(e), std::sin(a) * std::cos(e), std::sin(e)};
}

// Builds "loudspeaker-matrices" arguments the way the layout object does.
struct message_builder {
    std::vector<t_atom> atoms;
    std::vector<space_direction> speakers; // loudspeaker k + 1 at speakers[k]

    message_builder(int dimension, std::vector<space_direction> dirs, long long count = -1)
        : speakers(std::move(dirs)) {
        atoms.push_back(long_atom(dimension));
        atoms.push_back(long_atom(count < 0 ? static_cast<long long>(speakers.size()) : count));
    }

    void pair(int n1, int n2) {
        const space_direction p = speakers[static_cast<size_t>(n1 - 1)], q = speakers[static_cast<size_t>(n2 - 1)];
        const double d = p.x * q.y - q.x * p.y;
        for (long long v : {n1, n2}) atoms.push_back(long_atom(v));
        for (double v : {q.y / d, -q.x / d, -p.y / d, p.x / d, p.x, p.y, q.x, q.y}) atoms.push_back(float_atom(v));
    }

    void triplet(int n1, int n2, int n3) {
        const space_direction a = speakers[static_cast<size_t>(n1 - 1)], b = speakers[static_cast<size_t>(n2 - 1)],
                              c = speakers[static_cast<size_t>(n3 - 1)];
        auto cross = [](const space_direction &u, const space_direction &v) {
            return space_direction{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        };
        const space_direction bc = cross(b, c), ca = cross(c, a), ab = cross(a, b);
        const double d = a.x * bc.x + a.y * bc.y + a.z * bc.z;
        for (long long v : {n1, n2, n3}) atoms.push_back(long_atom(v));
        for (const space_direction &row : {bc, ca, ab})
            for (double v : {row.x / d, row.y / d, row.z / d}) atoms.push_back(float_atom(v));
        for (double v : {a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z}) atoms.push_back(float_atom(v));
    }

    decoded_matrices view() const {
        decoded_matrices v;
        const std::string why = decode_matrices(static_cast<long>(atoms.size()), atoms.data(), v);
        EXPECT_EQ(why, "");
        return v;
    }
};

// Octahedron: 1 front, 2 left, 3 back, 4 right, 5 top, 6 bottom.
std::vector<space_direction> octahedron() {
    return {from_angles(0, 0),   from_angles(90, 0), from_angles(180, 0),
            from_angles(-90, 0), from_angles(0, 90), from_angles(0, -90)};
}

void add_upper_octahedron(message_builder &m) {
    m.triplet(1, 2, 5);
    m.triplet(2, 3, 5);
    m.triplet(3, 4, 5);
    m.triplet(4, 1, 5);
}

void add_lower_octahedron(message_builder &m) {
    m.triplet(1, 2, 6);
    m.triplet(2, 3, 6);
    m.triplet(3, 4, 6);
    m.triplet(4, 1, 6);
}

message_builder ring(const std::vector<double> &azimuths) {
    std::vector<space_direction> dirs;
    for (double az : azimuths) dirs.push_back(from_angles(az, 0));
    return message_builder(2, dirs);
}

} // namespace

TEST(MatricesDecode, ReadsPairsAndTripletsInTheirAtomOrder) {
    message_builder r = ring({30, -30, 110, -110});
    r.pair(4, 2);
    r.pair(2, 1);
    const decoded_matrices v = r.view();
    ASSERT_EQ(v.dimension, 2);
    EXPECT_EQ(v.loudspeakers, 4);
    ASSERT_EQ(v.regions.size(), 2u);
    EXPECT_EQ(v.regions[0].numbers[0], 4);
    EXPECT_EQ(v.regions[0].numbers[1], 2);
    // Row 1 of the inverse times loudspeaker 1's direction is 1.
    const panning_region &p = v.regions[1];
    EXPECT_NEAR(p.inverse[1][0] * p.direction[1].x + p.inverse[1][1] * p.direction[1].y, 1.0, 1e-6);
    EXPECT_NEAR(p.direction[1].y, 0.5, 1e-6);

    message_builder t(3, octahedron());
    t.triplet(1, 2, 5);
    const decoded_matrices w = t.view();
    ASSERT_EQ(w.regions.size(), 1u);
    EXPECT_NEAR(w.regions[0].direction[1].y, 1.0, 1e-6); // b = left
    EXPECT_NEAR(w.regions[0].direction[2].z, 1.0, 1e-6); // c = top
    EXPECT_NEAR(w.regions[0].inverse[2][2], 1.0, 1e-6);
}

TEST(MatricesDecode, RefusesWhatIsNotSuchAMessage) {
    message_builder good(3, octahedron());
    good.triplet(1, 2, 5);
    struct view_case {
        const char *name;
        std::vector<t_atom> atoms;
    };
    std::vector<view_case> cases = {
        {"empty", {}},
        {"header only one atom", {long_atom(3)}},
        {"float header", {float_atom(2.5), long_atom(6)}},
        {"dimension 4", {long_atom(4), long_atom(6)}},
    };
    std::vector<t_atom> partial = good.atoms;
    partial.pop_back();
    cases.push_back({"partial record", partial});
    std::vector<t_atom> float_number = good.atoms;
    float_number[2] = float_atom(1.5);
    cases.push_back({"float loudspeaker number", float_number});
    std::vector<t_atom> symbol_entry = good.atoms;
    static t_symbol sym{"x", nullptr};
    symbol_entry[7].a_type = A_SYM;
    symbol_entry[7].a_w.w_sym = &sym;
    cases.push_back({"symbol entry", symbol_entry});
    // An infinity in a direction would be drawn as no number at all.
    for (const size_t at : {size_t{5}, size_t{14}}) {
        std::vector<t_atom> infinite = good.atoms;
        infinite[at].a_w.w_float = HUGE_VAL;
        cases.push_back({"infinite entry", infinite});
    }
    for (const view_case &c : cases) {
        decoded_matrices v;
        EXPECT_NE(decode_matrices(static_cast<long>(c.atoms.size()), c.atoms.data(), v), "") << c.name;
    }
    decoded_matrices header_only;
    std::vector<t_atom> h = {long_atom(2), long_atom(2)};
    EXPECT_EQ(decode_matrices(2, h.data(), header_only), "");
    EXPECT_TRUE(header_only.regions.empty());
}

// hostrun's help lists the report's fields from REPORT_FIELDS: they are
// the keys of the report line, in its order.
TEST(coverage_summary, ReportFieldsAreTheKeysOfTheReportLine) {
    message_builder m(3, octahedron());
    add_upper_octahedron(m);
    const decoded_matrices v = m.view();
    std::istringstream line(report_line(&v));
    std::string word;
    line >> word; // "report:"
    std::vector<std::string> keys, listed;
    while (line >> word) keys.push_back(word.substr(0, word.find('=')));
    for (const report_field &field : REPORT_FIELDS) listed.push_back(field.key);
    EXPECT_EQ(keys, listed);
}

TEST(coverage_summary, FullOctahedronCoversAllWithoutOverlap) {
    message_builder m(3, octahedron());
    add_upper_octahedron(m);
    add_lower_octahedron(m);
    const decoded_matrices v = m.view();
    EXPECT_EQ(report_line(&v),
              "report: dimension=3 loudspeakers=6 regions=8 unused=0 coverage=1 overlap=0 hole=none "
              "energy=0.5774 energy_at=-134.9,-35.4 weakest=3,4,6 hole_radius=none hole_share=none hole_at=none "
              "energy_below_0.5=0 energy_below_0.7=0.3119 energy_median=0.7449 imaginary_power=0,0");
}

TEST(coverage_summary, HemisphereDomeCoversHalfAndTheHoleIsBelow) {
    message_builder m(3, octahedron(), 7); // loudspeaker 7 is in no triplet, 6 neither
    add_upper_octahedron(m);
    const decoded_matrices v = m.view();
    const coverage_summary c = compute_coverage(v);
    EXPECT_EQ(c.tests, 20000);
    EXPECT_NEAR(static_cast<double>(c.covered) / static_cast<double>(c.tests), 0.5, 0.001);
    EXPECT_EQ(c.overlapped, 0);
    EXPECT_EQ(c.unused, 2);
    ASSERT_TRUE(c.has_hole);
    EXPECT_LT(c.hole.z, -0.9999); // the test direction nearest the nadir
    const std::string line = report_line(&v);
    EXPECT_NE(line.find(" unused=2 coverage=0.5 overlap=0 hole="), std::string::npos) << line;
    EXPECT_NE(line.find(",-89."), std::string::npos) << line;
}

TEST(coverage_summary, RepeatedTripletsOverlapButSharedSidesDoNot) {
    message_builder m(3, octahedron());
    add_upper_octahedron(m);
    add_lower_octahedron(m);
    m.triplet(2, 1, 5); // the first triplet once more, in another order
    const coverage_summary c = compute_coverage(m.view());
    EXPECT_EQ(c.covered, c.tests);
    // One octant of the sphere is inside two triplets.
    EXPECT_NEAR(static_cast<double>(c.overlapped) / static_cast<double>(c.tests), 0.125, 0.002);
}

TEST(coverage_summary, RingsCoverTheCircleOrReportTheGap) {
    message_builder full = ring({30, -30, 110, -110});
    full.pair(4, 2);
    full.pair(2, 1);
    full.pair(1, 3);
    full.pair(3, 4);
    decoded_matrices v = full.view();
    EXPECT_EQ(report_line(&v),
              "report: dimension=2 loudspeakers=4 regions=4 unused=0 coverage=1 overlap=0 hole=none "
              "energy=0.342 energy_at=180.0,0.0 weakest=3,4 hole_radius=none hole_share=none hole_at=none "
              "energy_below_0.5=0.1614 energy_below_0.7=0.2525 energy_median=0.866 imaginary_power=0,0");

    // 0, 90 and -90: the 180 degree gap behind has no pair; the nearest
    // covered directions are 90 degrees from its middle, and the 1799 from
    // 90.1 to 269.9 degrees are nearer.
    message_builder gap = ring({0, 90, -90});
    gap.pair(3, 1);
    gap.pair(1, 2);
    v = gap.view();
    const coverage_summary c = compute_coverage(v);
    EXPECT_EQ(c.tests, 3600);
    EXPECT_EQ(c.covered, 1801); // -90 to 90 both included
    EXPECT_EQ(report_line(&v),
              "report: dimension=2 loudspeakers=3 regions=2 unused=0 coverage=0.5003 overlap=0 "
              "hole=180.0,0.0 energy=0.7071 energy_at=45.0,0.0 weakest=1,2 hole_radius=90.0 hole_share=0.4997 "
              "hole_at=180.0,0.0 energy_below_0.5=0 energy_below_0.7=0 energy_median=0.866 imaginary_power=0,0");

    // No pair at all (0 and 180): nothing covered, no loudspeaker known.
    message_builder none = ring({0, 180});
    v = none.view();
    EXPECT_EQ(report_line(&v),
              "report: dimension=2 loudspeakers=2 regions=0 unused=2 coverage=0 overlap=0 hole=0.0,0.0 "
              "energy=none energy_at=none weakest=none hole_radius=180.0 hole_share=1 hole_at=0.0,0.0 "
              "energy_below_0.5=none energy_below_0.7=none energy_median=none imaginary_power=none");
    EXPECT_EQ(report_line(nullptr), "report: none");
}

TEST(coverage_summary, FractionsAndDirectionsPrintAsTheReportNeeds) {
    const struct {
        long part, whole;
        const char *text;
    } cases[] = {{0, 20000, "0"},          {20000, 20000, "1"},  {10012, 20000, "0.5006"}, {5000, 20000, "0.25"},
                 {19999, 20000, "0.9999"}, {1, 20000, "0.0001"}, {1801, 3600, "0.5003"},   {0, 0, "0"}};
    for (const auto &c : cases) EXPECT_EQ(format_fraction(c.part, c.whole), c.text) << c.part;
    EXPECT_EQ(format_direction(from_angles(-180, 0)), "180.0,0.0");
    EXPECT_EQ(format_direction(from_angles(-0.01, -0.01)), "0.0,0.0");
    EXPECT_EQ(format_direction(from_angles(-45.25, 30.04)), "-45.2,30.0");
    EXPECT_EQ(format_direction({0, 0, -1}), "0.0,-90.0");
}

namespace {

using picture_checks::count_of;

std::string svg_of(const decoded_matrices &v) {
    std::ostringstream out;
    write_svg(v, out);
    return out.str();
}

// Writes `svg` to a file and checks it as every picture is checked.
void expect_good_picture(const std::string &svg, const std::string &name) {
    const std::string path = testing::TempDir() + name + ".svg";
    std::ofstream(path) << svg;
    picture_checks::expect_good_picture(path, svg);
}

const std::string DOT = std::string("<circle ") + paint::DOT;
const std::string HOLE = std::string("fill=\"") + paint::HOLE + "\"";
const std::string EDGE = std::string("<path ") + paint::EDGE;
const std::string MARK = std::string("<path ") + paint::MARK;

} // namespace

TEST(Picture, SphereShowsDotsSidesAndShadesOnlyTheHole) {
    message_builder full(3, octahedron());
    add_upper_octahedron(full);
    add_lower_octahedron(full);
    const std::string closed = svg_of(full.view());
    expect_good_picture(closed, "octahedron");
    // Horizontal loudspeakers are on both discs, the poles on one each.
    EXPECT_EQ(count_of(closed, DOT), 4u * 2 + 2);
    EXPECT_EQ(count_of(closed, HOLE), 1u); // the legend swatch alone
    EXPECT_EQ(count_of(closed, EDGE), 2u);

    message_builder dome(3, octahedron());
    add_upper_octahedron(dome);
    const std::string open = svg_of(dome.view());
    expect_good_picture(open, "dome");
    EXPECT_GT(count_of(open, HOLE), 100u); // the lower disc is shaded
    EXPECT_EQ(count_of(open, MARK), 1u);   // the hole marked once
    EXPECT_NE(open.find("Coverage 0.5,"), std::string::npos);
    // The later figures' line: the hole below, at the pole by its elevation.
    EXPECT_NE(open.find("Hole: radius 89."), std::string::npos) << open;
    EXPECT_NE(open.find(", at elevation -89.4. Covered: r_E below 0.5 on 0, below 0.7 on "), std::string::npos);
    EXPECT_NE(closed.find(">No hole. Covered: r_E below 0.5 on 0, below 0.7 on 0.3119; median r_E 0.7449.<"),
              std::string::npos);
}

// The shading of a disc is a grid of cells, some past the rim; the white
// ring drawn over them covers every one of those and nothing inside the
// rim.
TEST(Picture, RimRingMasksTheCellsPastTheRim) {
    message_builder dome(3, octahedron());
    add_upper_octahedron(dome); // the lower disc shaded whole, up to its rim
    const std::string svg = svg_of(dome.view());
    const std::regex ring("<circle " + std::string(paint::MASK) +
                          " stroke-width=\"([0-9.]+)\" cx=\"([0-9.]+)\" cy=\"([0-9.]+)\" r=\"([0-9.]+)\"/>");
    const std::regex disc("<circle " + std::string(paint::DISC) +
                          " cx=\"([0-9.]+)\" cy=\"([0-9.]+)\" r=\"([0-9.]+)\"/>");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, disc));
    const double cx = std::stod(m[1]), cy = std::stod(m[2]), radius = std::stod(m[3]);
    ASSERT_TRUE(std::regex_search(svg, m, ring));
    const double width = std::stod(m[1]), r = std::stod(m[4]);
    EXPECT_EQ(std::stod(m[2]), cx);
    EXPECT_EQ(r - width / 2, radius); // from the rim out
    // The cells of that disc (rows of one cell's height, 3 pixels): the
    // farthest corner of each is under the ring.
    const std::regex cell(
        "<rect fill=\"#[0-9a-f]+\" x=\"([0-9.]+)\" y=\"([0-9.]+)\" width=\"([0-9.]+)\" height=\"(3.0)\"/>");
    double farthest = 0.0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), cell); it != std::sregex_iterator(); ++it) {
        const double x = std::stod((*it)[1]), y = std::stod((*it)[2]);
        const double w = std::stod((*it)[3]), h = std::stod((*it)[4]);
        if (x > cx + radius + width || x + w < cx - radius - width) continue; // the other disc
        const double dx = std::max(std::fabs(x - cx), std::fabs(x + w - cx)),
                     dy = std::max(std::fabs(y - cy), std::fabs(y + h - cy));
        farthest = std::max(farthest, std::hypot(dx, dy));
    }
    EXPECT_GT(farthest, radius);        // cells do reach past the rim,
    EXPECT_LE(farthest, r + width / 2); // but never past the ring
}

TEST(Picture, CircleMarksTheUncoveredAngles) {
    message_builder gap = ring({0, 90, -90});
    gap.pair(3, 1);
    gap.pair(1, 2);
    const std::string svg = svg_of(gap.view());
    // A ring's hole by its azimuth alone.
    EXPECT_NE(svg.find(">Hole: radius 90.0\u00b0, share 0.4997, at azimuth 180.0. Covered:"), std::string::npos);
    expect_good_picture(svg, "ring");
    EXPECT_EQ(count_of(svg, DOT), 3u);
    EXPECT_EQ(count_of(svg, HOLE), 2u);                                        // one sector and the legend swatch
    for (int i = 0; i < 2; ++i) EXPECT_EQ(count_of(svg, paint::PAIRS[i]), 1u); // one path of each colour
    EXPECT_EQ(count_of(svg, paint::PAIRS[2]), 0u);
}
