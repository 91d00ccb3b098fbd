// Writing the layout picture's SVG elements: paths and their dashes,
// shapes, texts and the document around them.
#include "svg_writing.h"

#include <algorithm>
#include <cmath>

#include "layout_view.h"
#include "svg_paint.h"

namespace layout_view {
namespace svg {

std::string num(double v) { return one_decimal(v); }

namespace {

std::string move_or_line(char command, const svg_point &p) { return command + num(p.x) + "," + num(p.y) + " "; }

} // namespace

std::string path_of(const std::vector<svg_polyline> &parts) {
    std::string path;
    for (const svg_polyline &line : parts)
        for (size_t i = 0; i < line.size(); ++i) path += move_or_line(i == 0 ? 'M' : 'L', line[i]);
    return path;
}

void write_dashed(const char *attributes, const std::vector<svg_polyline> &parts, std::ostream &out) {
    const double period = paint::DASH + paint::DASH_GAP;
    std::string dashes;
    for (const svg_polyline &line : parts) {
        double phase = 0.0; // how far into the current dash and gap
        std::string dash;   // the path data of the dash being drawn
        for (size_t i = 1; i < line.size(); ++i) {
            const svg_point a = line[i - 1], b = line[i];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            const auto at = [&](double s) {
                return svg_point{a.x + (b.x - a.x) * s / length, a.y + (b.y - a.y) * s / length};
            };
            for (double done = 0.0; length > 0.0;) {
                const bool in_dash = phase < paint::DASH;
                const double left = (in_dash ? paint::DASH : period) - phase; // of this dash or gap
                const bool segment_ends = length - done <= left;
                const double to = segment_ends ? length : done + left;
                if (in_dash) {
                    if (dash.empty()) dash = move_or_line('M', at(done));
                    dash += move_or_line('L', at(to));
                } else if (!dash.empty()) {
                    dashes += "<path d=\"" + dash + "\"/>";
                    dash.clear();
                }
                phase += to - done;
                if (phase >= period) phase -= period;
                done = to;
                if (segment_ends) break;
            }
        }
        if (!dash.empty()) dashes += "<path d=\"" + dash + "\"/>";
    }
    if (!dashes.empty()) out << "<g " << attributes << ">" << dashes << "</g>\n";
}

void write_dot(const svg_point &p, long long number, std::ostream &out) {
    out << "<circle " << paint::DOT << " cx=\"" << num(p.x) << "\" cy=\"" << num(p.y) << "\" r=\"8\"/>"
        << "<text " << paint::NUMBER << " x=\"" << num(p.x) << "\" y=\"" << num(p.y + 3.2) << "\">" << number
        << "</text>\n";
}

void write_hole_mark(const svg_point &p, std::ostream &out) {
    out << "<path " << paint::MARK << " d=\"M" << num(p.x - 5) << "," << num(p.y - 5) << " L" << num(p.x + 5) << ","
        << num(p.y + 5) << " M" << num(p.x - 5) << "," << num(p.y + 5) << " L" << num(p.x + 5) << "," << num(p.y - 5)
        << "\"/>\n";
}

void write_path(const char *attributes, const std::string &data, std::ostream &out) {
    if (!data.empty()) out << "<path " << attributes << " d=\"" << data << "\"/>\n";
}

void write_circle_shape(const char *attributes, double cx, double cy, double r, std::ostream &out) {
    out << "<circle " << attributes << " cx=\"" << num(cx) << "\" cy=\"" << num(cy) << "\" r=\"" << num(r) << "\"/>\n";
}

void write_text(double x, double y, const char *style, const std::string &text, std::ostream &out, const char *anchor) {
    out << "<text " << style;
    if (*anchor) out << " text-anchor=\"" << anchor << "\"";
    out << " x=\"" << num(x) << "\" y=\"" << num(y) << "\">" << text << "</text>\n";
}

// The document's start: one group gives every element the font family and
// no stroke, which the shapes that have one override.
void write_head(double width, double height, const std::string &title, std::ostream &out) {
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << num(width) << "\" height=\""
        << num(height) << "\" viewBox=\"0 0 " << num(width) << " " << num(height) << "\">\n<title>" << title
        << "</title>\n"
        << "<g stroke=\"none\" font-family=\"" << paint::FONT_FAMILY << "\">\n"
        << "<rect fill=\"#fff\" x=\"0\" y=\"0\" width=\"" << num(width) << "\" height=\"" << num(height) << "\"/>\n";
}

void write_tail(std::ostream &out) { out << "</g>\n</svg>\n"; }

void write_swatch(double x, double baseline, const char *fill, std::ostream &out) {
    out << "<rect fill=\"" << fill << "\" x=\"" << num(x) << "\" y=\"" << num(baseline - 10)
        << "\" width=\"14\" height=\"12\"/>\n";
}

} // namespace svg
} // namespace layout_view
