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

namespace layout_view {

namespace {

constexpr double RADIUS = 200.0; // disc radius in pixels
constexpr double CELL = 3.0;     // size of a shading cell in pixels
constexpr double TOP = 70.0;     // top of the discs

// SVG coordinates and lengths: one decimal.
std::string num(double v) { return one_decimal(v); }

Direction normalized(const Direction &d) {
    const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return n > 0.0 ? Direction{d.x / n, d.y / n, d.z / n} : d;
}

// One map disc: its centre and which pole it is drawn around.
struct Disc {
    double cx, cy;
    bool upper;
};

struct Point {
    double x, y;
};

// Where `d` falls on `disc`: the distance from the pole in degrees, scaled
// so that the horizon is the rim; azimuth 0 up, positive azimuth to the left.
Point project(const Disc &disc, const Direction &d) {
    const double z = std::min(std::max(disc.upper ? d.z : -d.z, -1.0), 1.0);
    const double rho = std::acos(z) / (PI / 2.0) * RADIUS;
    const double h = std::sqrt(d.x * d.x + d.y * d.y);
    if (h < 1e-12) return {disc.cx, disc.cy};
    return {disc.cx - rho * d.y / h, disc.cy - rho * d.x / h};
}

// The direction shown at pixel (px, py) of `disc`; beyond the rim the
// horizon direction of the same azimuth.
Direction unproject(const Disc &disc, double px, double py) {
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
enum Shade : int { PLAIN, HOLE, OVERLAP, ENERGY_FIRST }; // fixed type: the bands lie beyond ENERGY_FIRST

// The r_E scale: bands of ENERGY_STEP from ENERGY_LOW up to 1, all below
// ENERGY_LOW in the first.
constexpr double ENERGY_LOW = 0.5;
constexpr double ENERGY_STEP = 0.1;
constexpr int ENERGY_BANDS = 5;
const char *const ENERGY_COLOURS[ENERGY_BANDS] = {"#3b4cc0", "#7b9ff9", "#c0d4f5", "#f2cbb7", "#fbeee6"};

int energy_band(double energy) {
    const int band = static_cast<int>(std::floor((energy - ENERGY_LOW) / ENERGY_STEP));
    return std::min(std::max(band, 0), ENERGY_BANDS - 1);
}

Shade shade_of(const MatricesView &view, const Direction &d) {
    const Cover c = classify(view, d);
    if (!c.covered) return HOLE;
    if (c.inside >= 2) return OVERLAP;
    return static_cast<Shade>(ENERGY_FIRST + energy_band(c.energy));
}

std::string shade_class(Shade s) {
    if (s == HOLE) return "hole";
    if (s == OVERLAP) return "overlap";
    return "e" + std::to_string(s - ENERGY_FIRST);
}

// Shaded cells of one disc, a rectangle per run of equal cells in a row.
void write_disc_shading(const MatricesView &view, const Disc &disc, const std::string &clip,
                        std::ostream &out) {
    out << "<g clip-path=\"url(#" << clip << ")\">\n";
    const int cells = static_cast<int>(std::ceil(2.0 * RADIUS / CELL));
    for (int row = 0; row < cells; ++row) {
        const double y = disc.cy - RADIUS + CELL * row;
        Shade run = PLAIN;
        int run_start = 0;
        for (int col = 0; col <= cells; ++col) {
            Shade s = PLAIN;
            if (col < cells) {
                const double x = disc.cx - RADIUS + CELL * col;
                const double dx = x + CELL / 2 - disc.cx, dy = y + CELL / 2 - disc.cy;
                if (dx * dx + dy * dy <= (RADIUS + CELL) * (RADIUS + CELL))
                    s = shade_of(view, unproject(disc, x + CELL / 2, y + CELL / 2));
            }
            if (s == run) continue;
            if (run != PLAIN)
                out << "<rect class=\"" << shade_class(run) << "\" x=\""
                    << num(disc.cx - RADIUS + CELL * run_start) << "\" y=\"" << num(y)
                    << "\" width=\"" << num(CELL * (col - run_start)) << "\" height=\"" << num(CELL)
                    << "\"/>\n";
            run = s;
            run_start = col;
        }
    }
    out << "</g>\n";
}

// The great-circle arc from a to b, sampled about every degree; empty when
// the two are (nearly) equal or opposite, where no single arc is defined.
std::vector<Direction> arc_samples(const Direction &a, const Direction &b) {
    const Direction ua = normalized(a), ub = normalized(b);
    const double c = std::min(std::max(ua.x * ub.x + ua.y * ub.y + ua.z * ub.z, -1.0), 1.0);
    const double angle = std::acos(c);
    const double s = std::sin(angle);
    if (s < 1e-6) return {};
    const int steps = std::max(2, static_cast<int>(std::ceil(angle * 180.0 / PI)));
    std::vector<Direction> out;
    for (int i = 0; i <= steps; ++i) {
        const double t = angle * i / steps;
        const double wa = std::sin(angle - t) / s, wb = std::sin(t) / s;
        out.push_back({wa * ua.x + wb * ub.x, wa * ua.y + wb * ub.y, wa * ua.z + wb * ub.z});
    }
    return out;
}

constexpr double HORIZON = 1e-4; // |z| below this lies on both discs

bool on_disc(const Disc &disc, const Direction &d) {
    return disc.upper ? d.z >= -HORIZON : d.z <= HORIZON;
}

// Appends to `path` the parts of the sampled arc that lie on `disc`, each
// part ended at the horizon where the arc crosses it.
void append_arc(const Disc &disc, const std::vector<Direction> &samples, std::string &path) {
    bool drawing = false;
    for (size_t i = 0; i < samples.size(); ++i) {
        const Direction &d = samples[i];
        const bool here = on_disc(disc, d);
        if (here != drawing && i > 0) {
            // The crossing lies on the arc's plane, between the two samples.
            const Direction &p = samples[i - 1];
            const double t = p.z / (p.z - d.z);
            const Direction cross = normalized({p.x + t * (d.x - p.x), p.y + t * (d.y - p.y), 0.0});
            const Point q = project(disc, cross);
            path += (here ? "M" : "L") + num(q.x) + "," + num(q.y) + " ";
        }
        if (here) {
            const Point q = project(disc, d);
            path += (drawing || i > 0 ? "L" : "M") + num(q.x) + "," + num(q.y) + " ";
        }
        drawing = here;
    }
}

// Every side of every region once, with the directions of its two ends.
std::vector<std::pair<Direction, Direction>> region_sides(const MatricesView &view) {
    std::set<std::pair<long long, long long>> seen;
    std::vector<std::pair<Direction, Direction>> out;
    for (const Region &r : view.regions)
        for (int k = 0; k < r.size; ++k) {
            const int j = (k + 1) % r.size;
            if (r.size == 2 && k == 1) break; // a pair has one side
            const auto key = std::minmax(r.numbers[k], r.numbers[j]);
            if (!seen.insert(key).second) continue;
            out.push_back({r.direction[k], r.direction[j]});
        }
    return out;
}

void write_dot(const Point &p, long long number, std::ostream &out) {
    out << "<circle class=\"dot\" cx=\"" << num(p.x) << "\" cy=\"" << num(p.y) << "\" r=\"8\"/>"
        << "<text class=\"num\" x=\"" << num(p.x) << "\" y=\"" << num(p.y + 3.2) << "\">" << number
        << "</text>\n";
}

void write_hole_mark(const Point &p, std::ostream &out) {
    out << "<path class=\"mark\" d=\"M" << num(p.x - 5) << "," << num(p.y - 5) << " L" << num(p.x + 5)
        << "," << num(p.y + 5) << " M" << num(p.x - 5) << "," << num(p.y + 5) << " L" << num(p.x + 5)
        << "," << num(p.y - 5) << "\"/>\n";
}

// Azimuth spokes and labels around a disc, every `step` degrees.
void write_spokes(const Disc &disc, int step, std::ostream &out) {
    for (int az = -180 + step; az <= 180; az += step) {
        const double a = az * PI / 180.0;
        const Point rim{disc.cx - RADIUS * std::sin(a), disc.cy - RADIUS * std::cos(a)};
        out << "<line class=\"grid\" x1=\"" << num(disc.cx) << "\" y1=\"" << num(disc.cy) << "\" x2=\""
            << num(rim.x) << "\" y2=\"" << num(rim.y) << "\"/>\n";
        // Beside the rim dots: centred above and below, flush on the sides.
        const double sa = std::sin(a), ca = std::cos(a);
        const double lr = RADIUS + 12.0 + 6.0 * std::fabs(ca);
        const Point at{disc.cx - lr * sa, disc.cy - lr * ca + 4.0};
        const char *anchor = std::fabs(sa) < 0.3 ? "middle" : (sa > 0 ? "end" : "start");
        std::string text = std::to_string(az) + "\u00b0";
        if (az == 0) text += " front";
        if (az == 90) text = "left " + text;
        out << "<text class=\"lab\" style=\"text-anchor:" << anchor << "\" x=\"" << num(at.x)
            << "\" y=\"" << num(at.y) << "\">" << text
            << "</text>\n";
    }
}

void write_style(std::ostream &out) {
    out << "<style type=\"text/css\"><![CDATA[\n"
           ".grid{fill:none;stroke:#cfcfcf;stroke-width:0.7}\n"
           ".rim{fill:#fff;stroke:#999;stroke-width:1}\n"
           ".hole{fill:#eaa4a4}\n"
           ".overlap{fill:#f3c56b}\n"
           ".e0{fill:#3b4cc0}.e1{fill:#7b9ff9}.e2{fill:#c0d4f5}.e3{fill:#f2cbb7}.e4{fill:#fbeee6}\n"
           ".weak{fill:none;stroke:#111;stroke-width:3;stroke-dasharray:6 3}\n"
           ".edge{fill:none;stroke:#2b5d9c;stroke-width:1.4;stroke-linejoin:round}\n"
           ".pair0{fill:none;stroke:#2b5d9c;stroke-width:4}\n"
           ".pair1{fill:none;stroke:#4fa08f;stroke-width:4}\n"
           ".pair2{fill:none;stroke:#8a6bb0;stroke-width:4}\n"
           ".dot{fill:#1b3a66;stroke:#fff;stroke-width:1}\n"
           ".num{font-family:sans-serif;font-size:9px;font-weight:bold;fill:#fff;text-anchor:middle}\n"
           ".lab{font-family:sans-serif;font-size:11px;fill:#555;text-anchor:middle}\n"
           ".head{font-family:sans-serif;font-size:14px;font-weight:bold;fill:#222;text-anchor:middle}\n"
           ".cap{font-family:sans-serif;font-size:12px;fill:#222}\n"
           ".mark{fill:none;stroke:#a00;stroke-width:2}\n"
           "]]></style>\n";
}

void write_head(double width, double height, const std::string &title, std::ostream &out) {
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << num(width)
        << "\" height=\"" << num(height) << "\" viewBox=\"0 0 " << num(width) << " " << num(height)
        << "\">\n<title>" << title << "</title>\n";
    write_style(out);
    out << "<rect x=\"0\" y=\"0\" width=\"" << num(width) << "\" height=\"" << num(height)
        << "\" fill=\"#fff\"/>\n";
}

void write_text(double x, double y, const char *cls, const std::string &text, std::ostream &out) {
    out << "<text class=\"" << cls << "\" x=\"" << num(x) << "\" y=\"" << num(y) << "\">" << text
        << "</text>\n";
}

// The hole's size and where, and how r_E spreads over the covered
// directions: the report's later figures.
std::string size_caption(const MatricesView &view, const Coverage &c) {
    const std::string at = format_hole_at(c.hole);
    const std::string where = at.find(',') == std::string::npos ? "elevation " + at
                              : view.dimension == 2       ? "azimuth " + at.substr(0, at.find(','))
                                                          : "azimuth,elevation " + at;
    const std::string hole = c.has_hole ? "Hole: radius " + format_hole_radius(c.hole_radius) + "\u00b0, share " +
                                              format_fraction(c.hole_cap, c.tests) + ", at " + where + "."
                                        : std::string("No hole.");
    if (!c.has_energy) return hole;
    return hole + " Covered: r_E below 0.5 on " + format_fraction(c.below_poor_energy, c.covered) + ", below 0.7 on " +
           format_fraction(c.below_fair_energy, c.covered) + "; median r_E " +
           format_energy_units(c.median_energy_units) + ".";
}

// The figures of the report and the legend, below the drawing.
void write_caption(const MatricesView &view, const Coverage &c, double y, std::ostream &out) {
    const bool sphere = view.dimension == 3;
    const std::string region = sphere ? "triplet" : "pair";
    write_text(20, y, "cap",
               std::to_string(view.dimension) + "-D layout: " + std::to_string(view.loudspeakers) +
                   " loudspeakers, " + std::to_string(view.regions.size()) + " " + region + "s, " +
                   std::to_string(c.unused) + " loudspeakers in no " + region + ".",
               out);
    write_text(20, y + 17, "cap",
               "Coverage " + format_fraction(c.covered, c.tests) + ", overlap " +
                   format_fraction(c.overlapped, c.tests) + " (fractions of " + std::to_string(c.tests) +
                   " test directions); largest hole: " +
                   (c.has_hole ? "azimuth,elevation " + format_direction(c.hole) + " (marked \u00d7)"
                               : std::string("none")) + ".",
               out);
    write_text(20, y + 34, "cap",
               "Smallest energy vector r_E " +
                   (c.has_energy ? format_energy(c.energy) + " at azimuth,elevation " + format_direction(c.energy_at) +
                                       ", " + region + " " +
                                       format_numbers(view.regions[static_cast<size_t>(c.weakest)]) +
                                       " (dashed)"
                                 : std::string("none")) + "; r_E:",
               out);
    for (int b = 0; b < ENERGY_BANDS; ++b) {
        const double x = 460 + 62 * b;
        out << "<rect class=\"e" << b << "\" x=\"" << num(x) << "\" y=\"" << num(y + 24) << "\" width=\"14\" height=\"12\"/>\n";
        const double from = ENERGY_LOW + ENERGY_STEP * b;
        write_text(x + 18, y + 34, "cap", b == 0 ? "&lt; " + one_decimal(from + ENERGY_STEP) : one_decimal(from) + "+", out);
    }
    const double sy = y + 44;
    out << "<rect class=\"hole\" x=\"20\" y=\"" << num(sy) << "\" width=\"14\" height=\"12\"/>\n";
    write_text(40, sy + 10, "cap", "no " + region + " covers", out);
    out << "<rect class=\"overlap\" x=\"160\" y=\"" << num(sy) << "\" width=\"14\" height=\"12\"/>\n";
    write_text(180, sy + 10, "cap", "inside two or more " + region + "s", out);
    write_text(380, sy + 10, "cap",
               sphere ? "lines: triplet sides (great-circle arcs)" : "arcs: the pairs", out);
    write_text(20, y + 74, "cap", size_caption(view, c), out);
}

void write_sphere(const MatricesView &view, const Coverage &c, std::ostream &out) {
    const double width = 2 * RADIUS + 80 + 2 * RADIUS + 120;
    const double height = TOP + 2 * RADIUS + 145;
    const Disc discs[2] = {{60 + RADIUS, TOP + RADIUS, true},
                           {60 + 3 * RADIUS + 100, TOP + RADIUS, false}};
    write_head(width, height, "Loudspeaker layout: triplets and coverage", out);
    out << "<defs>\n";
    for (int i = 0; i < 2; ++i)
        out << "<clipPath id=\"disc" << i << "\"><circle cx=\"" << num(discs[i].cx) << "\" cy=\""
            << num(discs[i].cy) << "\" r=\"" << num(RADIUS) << "\"/></clipPath>\n";
    out << "</defs>\n";
    const auto sides = region_sides(view);
    const auto speakers = loudspeakers_of(view);
    for (int i = 0; i < 2; ++i) {
        const Disc &disc = discs[i];
        write_text(disc.cx, 28, "head",
                   disc.upper ? "Upper hemisphere, seen from above"
                              : "Lower hemisphere, seen from below", out);
        write_text(disc.cx, 45, "lab",
                   disc.upper ? "rim: elevation 0\u00b0, centre: 90\u00b0"
                              : "rim: elevation 0\u00b0, centre: -90\u00b0 (left kept on the left)",
                   out);
        out << "<circle class=\"rim\" cx=\"" << num(disc.cx) << "\" cy=\"" << num(disc.cy) << "\" r=\""
            << num(RADIUS) << "\"/>\n";
        write_disc_shading(view, disc, "disc" + std::to_string(i), out);
        for (int el = 30; el < 90; el += 30) {
            const double r = RADIUS * (90 - el) / 90.0;
            out << "<circle class=\"grid\" cx=\"" << num(disc.cx) << "\" cy=\"" << num(disc.cy)
                << "\" r=\"" << num(r) << "\"/>\n";
            // Labelled at azimuth -165, where few layouts put a loudspeaker.
            const double a = -165.0 * PI / 180.0;
            write_text(disc.cx - r * std::sin(a) + 8, disc.cy - r * std::cos(a) + 12, "lab",
                       (disc.upper ? "" : "-") + std::to_string(el) + "\u00b0", out);
        }
        write_spokes(disc, 45, out);
        out << "<circle cx=\"" << num(disc.cx) << "\" cy=\"" << num(disc.cy) << "\" r=\""
            << num(RADIUS) << "\" fill=\"none\" stroke=\"#999\" stroke-width=\"1\"/>\n";
        std::string path;
        for (const auto &side : sides) append_arc(disc, arc_samples(side.first, side.second), path);
        if (!path.empty()) out << "<path class=\"edge\" d=\"" << path << "\"/>\n";
        if (c.has_energy) {
            const Region &w = view.regions[static_cast<size_t>(c.weakest)];
            std::string weak;
            for (int k = 0; k < w.size; ++k)
                append_arc(disc, arc_samples(w.direction[k], w.direction[(k + 1) % w.size]), weak);
            if (!weak.empty()) out << "<path class=\"weak\" d=\"" << weak << "\"/>\n";
        }
        if (c.has_hole && on_disc(disc, c.hole)) write_hole_mark(project(disc, c.hole), out);
        for (const auto &s : speakers)
            if (on_disc(disc, normalized(s.second)))
                write_dot(project(disc, normalized(s.second)), s.first, out);
    }
    write_caption(view, c, TOP + 2 * RADIUS + 60, out);
    out << "</svg>\n";
}

// Sector of the circle between two azimuths (degrees, from < to), as a path.
std::string sector(const Disc &disc, double from, double to) {
    std::string path = "M" + num(disc.cx) + "," + num(disc.cy) + " ";
    const int steps = std::max(1, static_cast<int>(std::ceil((to - from) / 1.0)));
    for (int i = 0; i <= steps; ++i) {
        const double a = (from + (to - from) * i / steps) * PI / 180.0;
        path += "L" + num(disc.cx - RADIUS * std::sin(a)) + "," + num(disc.cy - RADIUS * std::cos(a)) + " ";
    }
    return path + "Z";
}

void write_circle(const MatricesView &view, const Coverage &c, std::ostream &out) {
    const double width = 2 * RADIUS + 460;
    const double height = TOP + 2 * RADIUS + 145;
    const Disc disc{width / 2, TOP + RADIUS, true};
    write_head(width, height, "Loudspeaker layout: pairs and coverage", out);
    write_text(disc.cx, 28, "head", "Horizontal circle, seen from above", out);
    out << "<circle class=\"rim\" cx=\"" << num(disc.cx) << "\" cy=\"" << num(disc.cy) << "\" r=\""
        << num(RADIUS) << "\"/>\n";
    // Shade runs of test directions (one every 0.1 degree) of equal state.
    const std::vector<Direction> tests = test_directions(2);
    const long n = static_cast<long>(tests.size());
    std::vector<Shade> shades;
    for (const Direction &d : tests) shades.push_back(shade_of(view, d));
    long start = 0; // a run boundary, so that no run wraps past it
    while (start < n && shades[static_cast<size_t>(start)] == shades[0]) ++start;
    if (start == n) start = 0;
    for (long i = 0; i < n;) {
        const Shade s = shades[static_cast<size_t>((start + i) % n)];
        long j = i;
        while (j < n && shades[static_cast<size_t>((start + j) % n)] == s) ++j;
        if (s != PLAIN) {
            const double from = (static_cast<double>(start + i) - 0.5) * 0.1;
            const double to = (static_cast<double>(start + j) - 0.5) * 0.1;
            out << "<path class=\"" << shade_class(s) << "\" d=\"" << sector(disc, from, to) << "\"/>\n";
        }
        i = j;
    }
    write_spokes(disc, 30, out);
    // Neighbouring pairs in alternating colours, so that each arc is seen;
    // an odd ring gives its closing pair a third one.
    std::string paths[3];
    const auto sides = region_sides(view);
    const size_t count = sides.size();
    for (size_t i = 0; i < count; ++i)
        append_arc(disc, arc_samples(sides[i].first, sides[i].second),
                   paths[count % 2 == 1 && count > 1 && i == count - 1 ? 2 : i % 2]);
    for (int i = 0; i < 3; ++i)
        if (!paths[i].empty()) out << "<path class=\"pair" << i << "\" d=\"" << paths[i] << "\"/>\n";
    if (c.has_energy) {
        const Region &w = view.regions[static_cast<size_t>(c.weakest)];
        std::string weak;
        append_arc(disc, arc_samples(w.direction[0], w.direction[1]), weak);
        if (!weak.empty()) out << "<path class=\"weak\" d=\"" << weak << "\"/>\n";
    }
    if (c.has_hole) write_hole_mark(project(disc, c.hole), out);
    for (const auto &s : loudspeakers_of(view)) write_dot(project(disc, normalized(s.second)), s.first, out);
    write_caption(view, c, TOP + 2 * RADIUS + 60, out);
    out << "</svg>\n";
}

} // namespace

void write_svg(const MatricesView &view, std::ostream &out, const Coverage *coverage) {
    const Coverage c = coverage ? *coverage : compute_coverage(view);
    if (view.dimension == 3)
        write_sphere(view, c, out);
    else
        write_circle(view, c, out);
}

} // namespace layout_view
