// Reading a "loudspeaker-matrices" message back into regions, and the
// coverage figures of hostrun's report line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "layout_view.h"

namespace layout_view {

namespace {

constexpr long SPHERE_TESTS = 20000;
constexpr long CIRCLE_TESTS = 3600;

bool is_number(const t_atom &a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; }

double number_of(const t_atom &a) {
    return a.a_type == A_LONG ? static_cast<double>(a.a_w.w_long) : a.a_w.w_float;
}

double gain(const Region &r, int row, const Direction &d) {
    return r.inverse[row][0] * d.x + r.inverse[row][1] * d.y + r.inverse[row][2] * d.z;
}

// Whether every gain of `r` for `d` is at least `floor` (or above it when
// `strict`).
bool all_gains(const Region &r, const Direction &d, double floor, bool strict) {
    for (int k = 0; k < r.size; ++k) {
        const double g = gain(r, k, d);
        if (strict ? !(g > floor) : !(g >= floor)) return false;
    }
    return true;
}

// Fills the fields of one record from its atoms; the caller has checked the
// atom count. Returns an empty string or the reason the record is bad.
std::string decode_record(int dimension, const t_atom *atoms, Region &r) {
    r = Region{};
    r.size = dimension;
    for (int k = 0; k < r.size; ++k) {
        if (atoms[k].a_type != A_LONG) return "a loudspeaker number is not an integer";
        r.numbers[k] = static_cast<long long>(atoms[k].a_w.w_long);
    }
    const t_atom *values = atoms + r.size;
    const int value_count = dimension == 2 ? 8 : 18;
    for (int i = 0; i < value_count; ++i) {
        if (!is_number(values[i])) return "a matrix entry is not a number";
        // An infinity has no direction to draw nor a gain to compare.
        if (!std::isfinite(number_of(values[i]))) return "a matrix entry is not finite";
    }
    if (dimension == 2) {
        // Inverse row by row, then the directions loudspeaker by loudspeaker.
        r.inverse[0][0] = number_of(values[0]);
        r.inverse[0][1] = number_of(values[1]);
        r.inverse[1][0] = number_of(values[2]);
        r.inverse[1][1] = number_of(values[3]);
        r.direction[0] = {number_of(values[4]), number_of(values[5]), 0.0};
        r.direction[1] = {number_of(values[6]), number_of(values[7]), 0.0};
    } else {
        // Inverse row by row, then the directions coordinate by coordinate.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) r.inverse[row][col] = number_of(values[3 * row + col]);
        for (int k = 0; k < 3; ++k)
            r.direction[k] = {number_of(values[9 + k]), number_of(values[12 + k]),
                              number_of(values[15 + k])};
    }
    return "";
}

double dot(const Direction &a, const Direction &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

std::string decode_matrices(long argc, const t_atom *argv, MatricesView &view) {
    view = MatricesView{};
    if (argc < 2) return "no header (dimension and loudspeaker count)";
    if (argv[0].a_type != A_LONG || argv[1].a_type != A_LONG)
        return "the header atoms are not integers";
    if (argv[0].a_w.w_long != 2 && argv[0].a_w.w_long != 3) return "the dimension is not 2 or 3";
    view.dimension = static_cast<int>(argv[0].a_w.w_long);
    view.loudspeakers = static_cast<long long>(argv[1].a_w.w_long);
    const long record = view.dimension == 2 ? 10 : 21;
    if ((argc - 2) % record != 0)
        return "the atom count is not 2 plus " + std::to_string(record) + " per region";
    for (long at = 2; at < argc; at += record) {
        Region r;
        const std::string why = decode_record(view.dimension, argv + at, r);
        if (!why.empty())
            return "region " + std::to_string((at - 2) / record + 1) + ": " + why;
        view.regions.push_back(r);
    }
    return "";
}

std::map<long long, Direction> loudspeakers_of(const MatricesView &view) {
    std::map<long long, Direction> out;
    for (const Region &r : view.regions)
        for (int k = 0; k < r.size; ++k) out.emplace(r.numbers[k], r.direction[k]);
    return out;
}

std::vector<Direction> test_directions(int dimension) {
    std::vector<Direction> out;
    if (dimension == 3) {
        // Equal-area rings in z, each point turned by the golden angle.
        const double golden = PI * (3.0 - std::sqrt(5.0));
        out.reserve(SPHERE_TESTS);
        for (long i = 0; i < SPHERE_TESTS; ++i) {
            const double z = 1.0 - (2.0 * static_cast<double>(i) + 1.0) / SPHERE_TESTS;
            const double h = std::sqrt(1.0 - z * z);
            const double phi = golden * static_cast<double>(i);
            out.push_back({h * std::cos(phi), h * std::sin(phi), z});
        }
    } else {
        out.reserve(CIRCLE_TESTS);
        for (long i = 0; i < CIRCLE_TESTS; ++i) {
            const double a = static_cast<double>(i) * PI / 1800.0;
            out.push_back({std::cos(a), std::sin(a), 0.0});
        }
    }
    return out;
}

Cover classify(const MatricesView &view, const Direction &d) {
    Cover c{false, 0};
    for (const Region &r : view.regions) {
        if (!c.covered && all_gains(r, d, COVER_TOLERANCE, false)) c.covered = true;
        if (all_gains(r, d, INSIDE_TOLERANCE, true)) ++c.inside;
    }
    return c;
}

Coverage compute_coverage(const MatricesView &view) {
    const std::vector<Direction> tests = test_directions(view.dimension);
    const std::map<long long, Direction> speakers = loudspeakers_of(view);
    Coverage out{static_cast<long>(tests.size()), 0, 0, 0, false, {0.0, 0.0, 0.0}};
    // The hole is the uncovered direction whose nearest loudspeaker is
    // farthest away, that is whose largest dot product is smallest.
    double best_nearest = 2.0;
    for (const Direction &d : tests) {
        const Cover c = classify(view, d);
        if (c.inside >= 2) ++out.overlapped;
        if (c.covered) {
            ++out.covered;
            continue;
        }
        double nearest = -1.0;
        for (const auto &s : speakers) nearest = std::max(nearest, dot(d, s.second));
        if (!out.has_hole || nearest < best_nearest) {
            out.has_hole = true;
            out.hole = d;
            best_nearest = nearest;
        }
    }
    std::set<long long> used;
    for (const Region &r : view.regions)
        for (int k = 0; k < r.size; ++k)
            if (r.numbers[k] >= 1 && r.numbers[k] <= view.loudspeakers) used.insert(r.numbers[k]);
    out.unused = std::max(view.loudspeakers, 0LL) - static_cast<long long>(used.size());
    return out;
}

std::string format_fraction(long part, long whole) {
    if (whole <= 0 || part <= 0) return "0";
    if (part >= whole) return "1";
    double f = static_cast<double>(part) / static_cast<double>(whole);
    f = std::min(std::max(f, 0.0001), 0.9999);
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", f);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string one_decimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    const std::string s = text;
    return s == "-0.0" ? std::string("0.0") : s;
}

std::string format_direction(const Direction &d) {
    const double az = std::atan2(d.y, d.x) * 180.0 / PI;
    const double el = std::asin(std::min(std::max(d.z, -1.0), 1.0)) * 180.0 / PI;
    const std::string az_text = one_decimal(az);
    return (az_text == "-180.0" ? one_decimal(180.0) : az_text) + "," + one_decimal(el);
}

std::string report_line(const MatricesView *view, const Coverage *coverage) {
    if (view == nullptr) return "report: none";
    const Coverage c = coverage ? *coverage : compute_coverage(*view);
    return "report: dimension=" + std::to_string(view->dimension) +
           " loudspeakers=" + std::to_string(view->loudspeakers) +
           " regions=" + std::to_string(view->regions.size()) +
           " unused=" + std::to_string(c.unused) +
           " coverage=" + format_fraction(c.covered, c.tests) +
           " overlap=" + format_fraction(c.overlapped, c.tests) +
           " hole=" + (c.has_hole ? format_direction(c.hole) : std::string("none"));
}

} // namespace layout_view
