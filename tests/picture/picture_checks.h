// Checks every layout picture the tests draw passes: well-formed XML, the
// same picture from two renderers, and a caption whose lines, legend and
// swatches keep clear of each other and inside the picture.
#ifndef RIG_TOOLS_TESTS_PICTURE_CHECKS_H
#define RIG_TOOLS_TESTS_PICTURE_CHECKS_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "two_renderers.h"

namespace picture_checks {

inline size_t count_of(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A text's extent from its font size, in DejaVu Sans (the picture's font):
// an upper bound of each character's advance, in em, by class (narrow
// letters and punctuation at most 0.42, other lower-case letters and digits
// 0.64, capitals 0.79, the widest letters and signs 1.0), the ascent of
// accented capitals and the descent below the baseline.
constexpr double NARROW_EM = 0.42, COMMON_EM = 0.64, CAPITAL_EM = 0.79, WIDE_EM = 1.0;
constexpr double ASCENT_EM = 0.93;
constexpr double DESCENT_EM = 0.24;

inline double advance_em(unsigned char c) {
    if (c >= 0x80) return WIDE_EM; // a character beyond ASCII: bounded by the widest
    if (std::string(" ijlt.,;:'!|()[]-frI").find(static_cast<char>(c)) != std::string::npos) return NARROW_EM;
    if (std::string("mwMW+<>=%&").find(static_cast<char>(c)) != std::string::npos) return WIDE_EM;
    if (c >= 'A' && c <= 'Z') return CAPITAL_EM;
    return COMMON_EM;
}

// The width of XML text in em: an entity or a UTF-8 sequence is one
// character.
inline double width_em(const std::string &text) {
    std::string plain = text;
    for (const auto &entity : {std::pair<const char *, const char *>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
        for (size_t at = plain.find(entity.first); at != std::string::npos; at = plain.find(entity.first, at))
            plain.replace(at, std::string(entity.first).size(), entity.second);
    double em = 0.0;
    for (unsigned char c : plain)
        if ((c & 0xC0) != 0x80) em += advance_em(c);
    return em;
}

struct box {
    double left, top, right, bottom;
    std::string what;
};

inline double attribute(const std::string &attributes, const std::string &name, double otherwise) {
    std::smatch m;
    if (std::regex_search(attributes, m, std::regex("(^| )" + name + "=\"([^\"]*)\""))) return std::stod(m[2]);
    return otherwise;
}

// The boxes of the texts and swatches in the picture's caption group.
inline std::vector<box> caption_boxes(const std::string &svg) {
    std::vector<box> boxes;
    const size_t start = svg.find("<g id=\"caption\">");
    if (start == std::string::npos) return boxes;
    const std::string caption = svg.substr(start, svg.find("</g>", start) - start);
    const std::regex element("<(text|rect) ([^>]*?)/?>(([^<]*)</text>)?");
    for (auto it = std::sregex_iterator(caption.begin(), caption.end(), element); it != std::sregex_iterator(); ++it) {
        const std::string attributes = (*it)[2];
        const double x = attribute(attributes, "x", 0), y = attribute(attributes, "y", 0);
        if ((*it)[1] == "rect") {
            boxes.push_back({x, y, x + attribute(attributes, "width", 0), y + attribute(attributes, "height", 0),
                             "swatch at " + std::to_string(x) + "," + std::to_string(y)});
            continue;
        }
        const std::string text = (*it)[4];
        const double size = attribute(attributes, "font-size", 0);
        const double width = width_em(text) * size;
        boxes.push_back({x, y - ASCENT_EM * size, x + width, y + DESCENT_EM * size, "\"" + text + "\""});
    }
    return boxes;
}

// Where the caption's boxes overlap or leave the picture; empty when
// nowhere.
inline std::vector<std::string> caption_faults(const std::string &svg) {
    const std::vector<box> boxes = caption_boxes(svg);
    if (boxes.empty()) return {"no caption"};
    const std::string head = svg.substr(svg.find("<svg "));
    const double width = attribute(head, "width", 0), height = attribute(head, "height", 0);
    std::vector<std::string> faults;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const box &a = boxes[i];
        if (a.left < 0 || a.right > width || a.top < 0 || a.bottom > height)
            faults.push_back(a.what + " leaves the picture");
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const box &b = boxes[j];
            if (a.right > b.left && b.right > a.left && a.bottom > b.top && b.bottom > a.top)
                faults.push_back(a.what + " overlaps " + b.what);
        }
    }
    return faults;
}

// Every check of a picture file; the renderers write beside it.
inline void expect_good_picture(const std::string &path, const std::string &svg) {
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << path;
    EXPECT_EQ(caption_faults(svg), std::vector<std::string>{}) << path;
    const two_renderers::comparison c = two_renderers::render_and_compare(path, path);
    EXPECT_TRUE(two_renderers::alike(c)) << path << ": " << two_renderers::describe(c);
}

} // namespace picture_checks

#endif
