// The picture of a "loudspeaker-matrices" message as an SVG 1.1 document.
// 3-D: the upper and the lower hemisphere side by side, each an azimuthal
// equidistant map around its pole (front at the top, left on the left as
// seen from the listener, the horizon on the rim). 2-D: the horizontal
// circle. Covered directions are coloured by the energy vector's length
// r_E of the region a panner picks there, uncovered ones shaded, the
// regions' sides drawn as great-circle arcs (the weakest region's
// outlined), the loudspeakers as numbered dots.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "layout_view.h"
#include "svg_paint.h"
#include "svg_writing.h"

namespace layout_view {

namespace {

using namespace svg; // the elements the picture is made of

constexpr double RADIUS = 200.0; // disc radius in pixels
constexpr double CELL = 3.0;     // size of a shading cell in pixels
constexpr double TOP = 70.0;     // top of the discs
// How far past the rim a shading cell may reach: its centre lies within
// CELL of the rim, its corners within another CELL / sqrt 2 (5.1 pixels in
// all). A white ring this wide around the rim masks them, where a clip
// path would need a renderer that reads one.
constexpr double SHADE_REACH = 2.0 * CELL;

// A zero vector stays as it is.
space_direction normalized(const space_direction &d) { return matrices_analysis::arithmetic::unit_or(d, d); }

// One map disc: its centre and which pole it is drawn around.
struct disc_mark {
    double cx, cy;
    bool upper;
};

// Where `d` falls on `disc`: the distance from the pole in degrees, scaled
// so that the horizon is the rim; azimuth 0 up, positive azimuth to the left.
svg_point project(const disc_mark &disc, const space_direction &d) {
    const double z = std::min(std::max(disc.upper ? d.z : -d.z, -1.0), 1.0);
    const double rho = std::acos(z) / (PI / 2.0) * RADIUS;
    const double h = std::sqrt(d.x * d.x + d.y * d.y);
    if (h < 1e-12) return {disc.cx, disc.cy};
    return {disc.cx - rho * d.y / h, disc.cy - rho * d.x / h};
}

// The direction shown at pixel (px, py) of `disc`; beyond the rim the
// horizon direction of the same azimuth.
space_direction unproject(const disc_mark &disc, double px, double py) {
    const double dx = px - disc.cx;
    const double dy = py - disc.cy;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r < 1e-12) return {0.0, 0.0, disc.upper ? 1.0 : -1.0};
    const double colat = std::min(r / RADIUS, 1.0) * (PI / 2.0);
    const double h = std::sin(colat);
    const double z = std::cos(colat);
    return {h * (-dy / r), h * (-dx / r), disc.upper ? z : -z};
}

// How the regions meet a direction, as the picture shades it: a hole, an
// overlap, or one of the r_E bands (ENERGY_FIRST + band).
enum shade : int { PLAIN, HOLE, OVERLAP, ENERGY_FIRST }; // fixed type: the bands lie beyond ENERGY_FIRST

// The r_E scale: bands of ENERGY_STEP from ENERGY_LOW up to 1, all below
// ENERGY_LOW in the first.
constexpr double ENERGY_LOW = 0.5;
constexpr double ENERGY_STEP = 0.1;
constexpr int ENERGY_BANDS = paint::ENERGY_BANDS;

int energy_band(double energy) {
    const int band = static_cast<int>(std::floor((energy - ENERGY_LOW) / ENERGY_STEP));
    return std::min(std::max(band, 0), ENERGY_BANDS - 1);
}

shade shade_of(const decoded_matrices &view, const space_direction &d) {
    const direction_cover c = classify(view, d);
    if (!c.covered) return HOLE;
    if (c.inside >= 2) return OVERLAP;
    return static_cast<shade>(ENERGY_FIRST + energy_band(c.energy));
}

const char *shade_fill(shade s) {
    if (s == HOLE) return paint::HOLE;
    if (s == OVERLAP) return paint::OVERLAP;
    return paint::ENERGY_COLOURS[s - ENERGY_FIRST];
}

// Shaded cells of one disc, a rectangle per run of equal cells in a row,
// then the white ring over the cells past the rim.
void write_disc_shading(const decoded_matrices &view, const disc_mark &disc, std::ostream &out) {
    const int cells = static_cast<int>(std::ceil(2.0 * RADIUS / CELL));
    for (int row = 0; row < cells; ++row) {
        const double y = disc.cy - RADIUS + CELL * row;
        shade run = PLAIN;
        int run_start = 0;
        for (int col = 0; col <= cells; ++col) {
            shade s = PLAIN;
            if (col < cells) {
                const double x = disc.cx - RADIUS + CELL * col;
                const double dx = x + CELL / 2 - disc.cx, dy = y + CELL / 2 - disc.cy;
                if (dx * dx + dy * dy <= (RADIUS + CELL) * (RADIUS + CELL))
                    s = shade_of(view, unproject(disc, x + CELL / 2, y + CELL / 2));
            }
            if (s == run) continue;
            if (run != PLAIN)
                out << "<rect fill=\"" << shade_fill(run) << "\" x=\"" << num(disc.cx - RADIUS + CELL * run_start)
                    << "\" y=\"" << num(y) << "\" width=\"" << num(CELL * (col - run_start)) << "\" height=\""
                    << num(CELL) << "\"/>\n";
            run = s;
            run_start = col;
        }
    }
    // The ring from the rim out to SHADE_REACH.
    out << "<circle " << paint::MASK << " stroke-width=\"" << num(SHADE_REACH) << "\" cx=\"" << num(disc.cx)
        << "\" cy=\"" << num(disc.cy) << "\" r=\"" << num(RADIUS + SHADE_REACH / 2) << "\"/>\n";
}

// The great-circle arc from a to b, sampled about every degree; empty when
// the two are (nearly) equal or opposite, where no single arc is defined.
std::vector<space_direction> arc_samples(const space_direction &a, const space_direction &b) {
    const space_direction ua = normalized(a), ub = normalized(b);
    const double c = std::min(std::max(matrices_analysis::arithmetic::dot(ua, ub), -1.0), 1.0);
    const double angle = std::acos(c);
    const double s = std::sin(angle);
    if (s < 1e-6) return {};
    const int steps = std::max(2, static_cast<int>(std::ceil(angle * 180.0 / PI)));
    std::vector<space_direction> out;
    for (int i = 0; i <= steps; ++i) {
        const double t = angle * i / steps;
        const double wa = std::sin(angle - t) / s, wb = std::sin(t) / s;
        out.push_back({wa * ua.x + wb * ub.x, wa * ua.y + wb * ub.y, wa * ua.z + wb * ub.z});
    }
    return out;
}

constexpr double HORIZON = 1e-4; // |z| below this lies on both discs

bool on_disc(const disc_mark &disc, const space_direction &d) { return disc.upper ? d.z >= -HORIZON : d.z <= HORIZON; }

// Appends to `parts` the parts of the sampled arc that lie on `disc`, each
// part ended at the horizon where the arc crosses it.
void append_arc(const disc_mark &disc, const std::vector<space_direction> &samples, std::vector<svg_polyline> &parts) {
    bool drawing = false;
    for (size_t i = 0; i < samples.size(); ++i) {
        const space_direction &d = samples[i];
        const bool here = on_disc(disc, d);
        if (here && !drawing) parts.emplace_back();
        if (here != drawing && i > 0) {
            // The crossing lies on the arc's plane, between the two samples.
            const space_direction &p = samples[i - 1];
            const double t = p.z / (p.z - d.z);
            parts.back().push_back(project(disc, normalized({p.x + t * (d.x - p.x), p.y + t * (d.y - p.y), 0.0})));
        }
        if (here) parts.back().push_back(project(disc, d));
        drawing = here;
    }
}

// Every side of every region once, with the directions of its two ends.
std::vector<std::pair<space_direction, space_direction>> region_sides(const decoded_matrices &view) {
    std::set<std::pair<long long, long long>> seen;
    std::vector<std::pair<space_direction, space_direction>> out;
    for (const panning_region &r : view.regions)
        for (int k = 0; k < r.size; ++k) {
            const int j = (k + 1) % r.size;
            if (r.size == 2 && k == 1) break; // a pair has one side
            const auto key = std::minmax(r.numbers[k], r.numbers[j]);
            if (!seen.insert(key).second) continue;
            out.push_back({r.direction[k], r.direction[j]});
        }
    return out;
}

// Azimuth spokes and labels around a disc, every `step` degrees.
void write_spokes(const disc_mark &disc, int step, std::ostream &out) {
    for (int az = -180 + step; az <= 180; az += step) {
        const double a = az * PI / 180.0;
        const svg_point rim{disc.cx - RADIUS * std::sin(a), disc.cy - RADIUS * std::cos(a)};
        out << "<line " << paint::GRID << " x1=\"" << num(disc.cx) << "\" y1=\"" << num(disc.cy) << "\" x2=\""
            << num(rim.x) << "\" y2=\"" << num(rim.y) << "\"/>\n";
        // Beside the rim dots: centred above and below, flush on the sides.
        const double sa = std::sin(a), ca = std::cos(a);
        const double lr = RADIUS + 12.0 + 6.0 * std::fabs(ca);
        const svg_point at{disc.cx - lr * sa, disc.cy - lr * ca + 4.0};
        const char *anchor = std::fabs(sa) < 0.3 ? "middle" : (sa > 0 ? "end" : "start");
        std::string text = std::to_string(az) + "\u00b0";
        if (az == 0) text += " front";
        if (az == 90) text = "left " + text;
        write_text(at.x, at.y, paint::LABEL, text, out, anchor);
    }
}

// The hole's size and where, and how r_E spreads over the covered
// directions: the report's later figures.
std::string size_caption(const decoded_matrices &view, const coverage_summary &c) {
    const std::string at = format_hole_at(c.hole);
    const std::string where = at.find(',') == std::string::npos ? "elevation " + at
                              : view.dimension == 2             ? "azimuth " + at.substr(0, at.find(','))
                                                                : "azimuth,elevation " + at;
    const std::string hole = c.has_hole ? "Hole: radius " + format_hole_radius(c.hole_radius) + "\u00b0, share " +
                                              format_fraction(c.hole_cap, c.tests) + ", at " + where + "."
                                        : std::string("No hole.");
    if (!c.has_energy) return hole;
    return hole + " Covered: r_E below 0.5 on " + format_fraction(c.below_poor_energy, c.covered) + ", below 0.7 on " +
           format_fraction(c.below_fair_energy, c.covered) + "; median r_E " +
           format_energy_units(c.median_energy_units) + ".";
}

// The figures of the report, one caption line each.
std::vector<std::string> caption_lines(const decoded_matrices &view, const coverage_summary &c) {
    const std::string region = view.dimension == 3 ? "triplet" : "pair";
    return {
        std::to_string(view.dimension) + "-D layout: " + std::to_string(view.loudspeakers) + " loudspeakers, " +
            std::to_string(view.regions.size()) + " " + region + "s, " + std::to_string(c.unused) +
            " loudspeakers in no " + region + ".",
        "Coverage " + format_fraction(c.covered, c.tests) + ", overlap " + format_fraction(c.overlapped, c.tests) +
            " (fractions of " + std::to_string(c.tests) + " test directions); largest hole: " +
            (c.has_hole ? "azimuth,elevation " + format_direction(c.hole) + " (marked \u00d7)" : std::string("none")) +
            ".",
        "Smallest energy vector r_E " +
            (c.has_energy
                 ? format_energy(c.energy) + " at azimuth,elevation " + format_direction(c.energy_at) + ", " + region +
                       " " + format_numbers(view.regions[static_cast<size_t>(c.weakest)]) + " (dashed)"
                 : std::string("none")) +
            ".",
        size_caption(view, c),
    };
}

constexpr double CAPTION_TOP = TOP + 2 * RADIUS + 60; // the first caption line
constexpr double LINE = 17.0;                         // caption line spacing
constexpr double LEGEND_SPACE = 4.0;                  // between the figures and the legend
constexpr double LEGEND_LINES = 2;
constexpr double BOTTOM_MARGIN = 30.0;

// The picture's height with `lines` caption lines.
double picture_height(size_t lines) {
    return CAPTION_TOP + LINE * (static_cast<double>(lines) - 1 + LEGEND_LINES) + LEGEND_SPACE + BOTTOM_MARGIN;
}

// The caption below the drawing: its lines of figures, then the legend on
// two lines of its own.
void write_caption(const decoded_matrices &view, const std::vector<std::string> &lines, std::ostream &out) {
    const bool sphere = view.dimension == 3;
    const std::string region = sphere ? "triplet" : "pair";
    out << "<g id=\"caption\">\n";
    double y = CAPTION_TOP;
    for (const std::string &line : lines) {
        write_text(20, y, paint::CAPTION, line, out);
        y += LINE;
    }
    const double scale = y + LEGEND_SPACE; // the legend set apart from the figures
    write_text(20, scale, paint::CAPTION, "r_E where covered:", out);
    for (int b = 0; b < ENERGY_BANDS; ++b) {
        const double x = 165 + 62 * b;
        write_swatch(x, scale, paint::ENERGY_COLOURS[b], out);
        const double from = ENERGY_LOW + ENERGY_STEP * b;
        write_text(x + 18, scale, paint::CAPTION,
                   b == 0 ? "&lt; " + one_decimal(from + ENERGY_STEP) : one_decimal(from) + "+", out);
    }
    const double keys = scale + LINE;
    write_swatch(20, keys, paint::HOLE, out);
    write_text(40, keys, paint::CAPTION, "no " + region + " covers", out);
    write_swatch(190, keys, paint::OVERLAP, out);
    write_text(210, keys, paint::CAPTION, "inside two or more " + region + "s", out);
    write_text(440, keys, paint::CAPTION, sphere ? "lines: triplet sides (great-circle arcs)" : "arcs: the pairs", out);
    out << "</g>\n";
}

void write_sphere(const decoded_matrices &view, const coverage_summary &c, std::ostream &out) {
    const double width = 2 * RADIUS + 80 + 2 * RADIUS + 120;
    const disc_mark discs[2] = {{60 + RADIUS, TOP + RADIUS, true}, {60 + 3 * RADIUS + 100, TOP + RADIUS, false}};
    const std::vector<std::string> lines = caption_lines(view, c);
    write_head(width, picture_height(lines.size()), "Loudspeaker layout: triplets and coverage", out);
    const auto sides = region_sides(view);
    const auto speakers = loudspeakers_of(view);
    for (const disc_mark &disc : discs) {
        write_text(disc.cx, 28, paint::HEADING,
                   disc.upper ? "Upper hemisphere, seen from above" : "Lower hemisphere, seen from below", out);
        write_text(disc.cx, 45, paint::LABEL,
                   disc.upper ? "rim: elevation 0\u00b0, centre: 90\u00b0"
                              : "rim: elevation 0\u00b0, centre: -90\u00b0 (left kept on the left)",
                   out, "middle");
        write_circle_shape(paint::DISC, disc.cx, disc.cy, RADIUS, out);
        write_disc_shading(view, disc, out);
        for (int el = 30; el < 90; el += 30) {
            const double r = RADIUS * (90 - el) / 90.0;
            write_circle_shape(paint::GRID, disc.cx, disc.cy, r, out);
            // Labelled at azimuth -165, where few layouts put a loudspeaker.
            const double a = -165.0 * PI / 180.0;
            write_text(disc.cx - r * std::sin(a) + 8, disc.cy - r * std::cos(a) + 12, paint::LABEL,
                       (disc.upper ? "" : "-") + std::to_string(el) + "\u00b0", out, "middle");
        }
        write_spokes(disc, 45, out);
        write_circle_shape(paint::RIM, disc.cx, disc.cy, RADIUS, out);
        std::vector<svg_polyline> edges;
        for (const auto &side : sides) append_arc(disc, arc_samples(side.first, side.second), edges);
        write_path(paint::EDGE, path_of(edges), out);
        if (c.has_energy) {
            const panning_region &w = view.regions[static_cast<size_t>(c.weakest)];
            std::vector<svg_polyline> weak;
            for (int k = 0; k < w.size; ++k)
                append_arc(disc, arc_samples(w.direction[k], w.direction[(k + 1) % w.size]), weak);
            write_dashed(paint::WEAK, weak, out);
        }
        if (c.has_hole && on_disc(disc, c.hole)) write_hole_mark(project(disc, c.hole), out);
        for (const auto &s : speakers)
            if (on_disc(disc, normalized(s.second))) write_dot(project(disc, normalized(s.second)), s.first, out);
    }
    write_caption(view, lines, out);
    write_tail(out);
}

// Sector of the circle between two azimuths (degrees, from < to), as a path.
std::string sector(const disc_mark &disc, double from, double to) {
    std::string path = "M" + num(disc.cx) + "," + num(disc.cy) + " ";
    const int steps = std::max(1, static_cast<int>(std::ceil((to - from) / 1.0)));
    for (int i = 0; i <= steps; ++i) {
        const double a = (from + (to - from) * i / steps) * PI / 180.0;
        path += "L" + num(disc.cx - RADIUS * std::sin(a)) + "," + num(disc.cy - RADIUS * std::cos(a)) + " ";
    }
    return path + "Z";
}

void write_circle(const decoded_matrices &view, const coverage_summary &c, std::ostream &out) {
    const double width = 2 * RADIUS + 460;
    const disc_mark disc{width / 2, TOP + RADIUS, true};
    const std::vector<std::string> lines = caption_lines(view, c);
    write_head(width, picture_height(lines.size()), "Loudspeaker layout: pairs and coverage", out);
    write_text(disc.cx, 28, paint::HEADING, "Horizontal circle, seen from above", out);
    write_circle_shape(paint::DISC, disc.cx, disc.cy, RADIUS, out);
    // Shade runs of test directions (one every 0.1 degree) of equal state.
    const std::vector<space_direction> tests = test_directions(2);
    const long n = static_cast<long>(tests.size());
    std::vector<shade> shades;
    for (const space_direction &d : tests) shades.push_back(shade_of(view, d));
    long start = 0; // a run boundary, so that no run wraps past it
    while (start < n && shades[static_cast<size_t>(start)] == shades[0]) ++start;
    if (start == n) start = 0;
    for (long i = 0; i < n;) {
        const shade s = shades[static_cast<size_t>((start + i) % n)];
        long j = i;
        while (j < n && shades[static_cast<size_t>((start + j) % n)] == s) ++j;
        if (s != PLAIN) {
            const double from = (static_cast<double>(start + i) - 0.5) * 0.1;
            const double to = (static_cast<double>(start + j) - 0.5) * 0.1;
            out << "<path fill=\"" << shade_fill(s) << "\" d=\"" << sector(disc, from, to) << "\"/>\n";
        }
        i = j;
    }
    write_spokes(disc, 30, out);
    // Neighbouring pairs in alternating colours, so that each arc is seen;
    // an odd ring gives its closing pair a third one.
    std::vector<svg_polyline> pairs[3];
    const auto sides = region_sides(view);
    const size_t count = sides.size();
    for (size_t i = 0; i < count; ++i)
        append_arc(disc, arc_samples(sides[i].first, sides[i].second),
                   pairs[count % 2 == 1 && count > 1 && i == count - 1 ? 2 : i % 2]);
    for (int i = 0; i < 3; ++i) write_path(paint::PAIRS[i], path_of(pairs[i]), out);
    if (c.has_energy) {
        const panning_region &w = view.regions[static_cast<size_t>(c.weakest)];
        std::vector<svg_polyline> weak;
        append_arc(disc, arc_samples(w.direction[0], w.direction[1]), weak);
        write_dashed(paint::WEAK, weak, out);
    }
    if (c.has_hole) write_hole_mark(project(disc, c.hole), out);
    for (const auto &s : loudspeakers_of(view)) write_dot(project(disc, normalized(s.second)), s.first, out);
    write_caption(view, lines, out);
    write_tail(out);
}

} // namespace

void write_svg(const decoded_matrices &view, std::ostream &out, const coverage_summary *coverage) {
    const coverage_summary c = coverage ? *coverage : compute_coverage(view);
    if (view.dimension == 3)
        write_sphere(view, c, out);
    else
        write_circle(view, c, out);
}

} // namespace layout_view
