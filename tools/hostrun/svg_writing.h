// The SVG elements the layout picture is made of, each written with its
// presentation attributes (svg_paint.h). Tool code, hostrun's picture only.
#ifndef RIG_TOOLS_SVG_WRITING_H
#define RIG_TOOLS_SVG_WRITING_H

#include <ostream>
#include <string>
#include <vector>

namespace layout_view {
namespace svg {

// SVG coordinates and lengths: one decimal.
std::string num(double v);

struct svg_point {
    double x, y;
};

// A line drawn on a map, in pixels.
using svg_polyline = std::vector<svg_point>;

// The path data of `parts`, each a run of straight lines.
std::string path_of(const std::vector<svg_polyline> &parts);

// A path with `attributes`; nothing when `data` is empty.
void write_path(const char *attributes, const std::string &data, std::ostream &out);
// `parts` as dashes of paint::DASH with gaps of paint::DASH_GAP, the
// pattern started anew on each part; each dash a path of its own, since a
// renderer may stretch the ends of the subpaths of one path over the gaps.
void write_dashed(const char *attributes, const std::vector<svg_polyline> &parts, std::ostream &out);
void write_circle_shape(const char *attributes, double cx, double cy, double r, std::ostream &out);
// A loudspeaker: a dot with its number.
void write_dot(const svg_point &p, long long number, std::ostream &out);
// The largest hole: a cross.
void write_hole_mark(const svg_point &p, std::ostream &out);
// A legend's colour swatch beside text on `baseline`.
void write_swatch(double x, double baseline, const char *fill, std::ostream &out);
// `text` (XML-escaped already) with `style`; `anchor` empty for the start.
void write_text(double x, double y, const char *style, const std::string &text, std::ostream &out,
                const char *anchor = "");

// The document around the drawing: the head with its white background,
// and the tail.
void write_head(double width, double height, const std::string &title, std::ostream &out);
void write_tail(std::ostream &out);

} // namespace svg
} // namespace layout_view

#endif
