// The paints of the layout picture, written as SVG presentation attributes
// on the elements themselves. The picture carries no style sheet, so that a
// renderer without CSS (ImageMagick's own) draws what the others draw. Every
// shape states its fill and stroke: such a renderer strokes a shape that says
// nothing. Tool code, shared with the picture's tests.
#ifndef RIG_TOOLS_SVG_PAINT_H
#define RIG_TOOLS_SVG_PAINT_H

namespace layout_view {
namespace paint {

// DejaVu Sans where it is installed, else the viewer's sans-serif. The
// space before the comma lets ImageMagick's own renderer split the list.
constexpr const char *FONT_FAMILY = "'DejaVu Sans' , sans-serif";

// Fills of the shaded directions and their legend swatches.
constexpr const char *HOLE = "#eaa4a4";
constexpr const char *OVERLAP = "#f3c56b";
// r_E bands from below 0.6 (deep blue) to 0.9 and above (nearly white).
constexpr int ENERGY_BANDS = 5;
constexpr const char *ENERGY_COLOURS[ENERGY_BANDS] = {"#3b4cc0", "#7b9ff9", "#c0d4f5", "#f2cbb7", "#fbeee6"};

// Attributes of each kind of shape. Lines that bend join round: ImageMagick
// draws a thick polyline with mitred joins as a closed one.
constexpr const char *GRID = "fill=\"none\" stroke=\"#cfcfcf\" stroke-width=\"0.7\"";
constexpr const char *DISC = "fill=\"#fff\" stroke=\"#999\" stroke-width=\"1\"";
constexpr const char *RIM = "fill=\"none\" stroke=\"#999\" stroke-width=\"1\"";
constexpr const char *WEAK = "fill=\"none\" stroke=\"#111\" stroke-width=\"3\" stroke-linejoin=\"round\"";
constexpr const char *EDGE = "fill=\"none\" stroke=\"#2b5d9c\" stroke-width=\"1.4\" stroke-linejoin=\"round\"";
// Neighbouring pairs alternate the first two; an odd ring's closing pair
// takes the third.
constexpr const char *PAIRS[3] = {"fill=\"none\" stroke=\"#2b5d9c\" stroke-width=\"4\" stroke-linejoin=\"round\"",
                                  "fill=\"none\" stroke=\"#4fa08f\" stroke-width=\"4\" stroke-linejoin=\"round\"",
                                  "fill=\"none\" stroke=\"#8a6bb0\" stroke-width=\"4\" stroke-linejoin=\"round\""};
constexpr const char *DOT = "fill=\"#1b3a66\" stroke=\"#fff\" stroke-width=\"1\"";
constexpr const char *MARK = "fill=\"none\" stroke=\"#a00\" stroke-width=\"2\"";
// White over the shading cells that reach past a disc's rim.
constexpr const char *MASK = "fill=\"none\" stroke=\"#fff\"";

// Attributes of each kind of text (the family comes from the document).
constexpr const char *NUMBER = "font-size=\"9\" font-weight=\"bold\" fill=\"#fff\" text-anchor=\"middle\"";
constexpr const char *LABEL = "font-size=\"11\" fill=\"#555\"";
constexpr const char *HEADING = "font-size=\"14\" font-weight=\"bold\" fill=\"#222\" text-anchor=\"middle\"";
constexpr const char *CAPTION = "font-size=\"12\" fill=\"#222\"";

// The weakest region's outline: dashes drawn as separate strokes, since
// not every renderer reads stroke-dasharray.
constexpr double DASH = 6.0;
constexpr double DASH_GAP = 3.0;

} // namespace paint
} // namespace layout_view

#endif
