// An SVG picture rendered by two renderers that share no code, rsvg
// (librsvg's rsvg-convert) and ImageMagick's own MSVG coder, and the two
// results compared: a picture that leans on what one of them lacks (a style
// sheet, a clip path, dash patterns) comes out different in the other. The
// renderers' paths come from the build (RSVG_CONVERT, IMAGEMAGICK_CONVERT).
#ifndef RIG_TOOLS_TESTS_TWO_RENDERERS_H
#define RIG_TOOLS_TESTS_TWO_RENDERERS_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace two_renderers {

// The two renderers place glyphs and smooth edges each its own way: text
// drifts by up to a few pixels along a caption line, a line's edge moves by
// a pixel. So the pictures are compared in blocks of BLOCK x BLOCK pixels,
// by each block's mean colour.
constexpr int BLOCK = 16;
// A block differs when the mean of a colour channel moves by more than
// this (of 255): drifting glyphs and edges move a block by under 20, a
// shape of 30 square pixels drawn black instead of white by more.
constexpr double BLOCK_LEVEL = 24.0;
// Blocks that may differ in one picture: none did on any picture drawn
// here; a thick line drawn closed, or a colour a renderer cannot read,
// changes dozens.
constexpr long DIFFERING_BLOCKS = 2;

// An 8-bit RGB raster.
struct rendered_image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// Reads a binary PPM (P6, maxval 255) as ImageMagick writes it.
inline bool read_ppm(const std::string &path, rendered_image &image) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> image.width >> image.height >> maxval) || magic != "P6" || maxval != 255) return false;
    in.get(); // the one white space before the samples
    image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    in.read(reinterpret_cast<char *>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return in.gcount() == static_cast<std::streamsize>(image.rgb.size());
}

struct comparison {
    std::string failure;          // a renderer failed, or the sizes differ; else empty
    long differing = 0;           // blocks that differ
    int worst_x = 0, worst_y = 0; // where the largest difference is, in pixels
    double worst = 0.0;           // that difference (of 255)
};

inline comparison compare(const rendered_image &a, const rendered_image &b) {
    comparison c;
    if (a.width != b.width || a.height != b.height || a.width == 0 || a.height == 0) {
        c.failure = "sizes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
                    std::to_string(b.width) + "x" + std::to_string(b.height);
        return c;
    }
    for (int by = 0; by < a.height; by += BLOCK)
        for (int bx = 0; bx < a.width; bx += BLOCK) {
            double sum[3] = {0, 0, 0};
            int pixels = 0;
            for (int y = by; y < std::min(by + BLOCK, a.height); ++y)
                for (int x = bx; x < std::min(bx + BLOCK, a.width); ++x, ++pixels)
                    for (int k = 0; k < 3; ++k) {
                        const size_t at =
                            (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 3 +
                            static_cast<size_t>(k);
                        sum[k] += static_cast<double>(a.rgb[at]) - static_cast<double>(b.rgb[at]);
                    }
            double block_difference = 0.0;
            for (double s : sum) block_difference = std::max(block_difference, std::fabs(s) / pixels);
            if (block_difference > BLOCK_LEVEL) ++c.differing;
            if (block_difference > c.worst) {
                c.worst = block_difference;
                c.worst_x = bx;
                c.worst_y = by;
            }
        }
    return c;
}

// Renders `svg` with both renderers and compares the results. The renderers
// write to `work` + ".rsvg.ppm", ".msvg.ppm" and ".err".
inline comparison render_and_compare(const std::string &svg, const std::string &work) {
    comparison c;
    const std::string by_rsvg = work + ".rsvg.ppm", by_msvg = work + ".msvg.ppm";
    const std::string quoted = "'" + svg + "'";
    // rsvg writes PNG only; ImageMagick turns it into PPM without drawing.
    const std::string rsvg = std::string("'") + RSVG_CONVERT + "' -b white " + quoted + " | '" + IMAGEMAGICK_CONVERT +
                             "' png:- -depth 8 'ppm:" + by_rsvg + "'";
    const std::string msvg = std::string("'") + IMAGEMAGICK_CONVERT + "' -background white 'msvg:" + svg +
                             "' -flatten -depth 8 'ppm:" + by_msvg + "'";
    for (const std::string &command : {rsvg, msvg}) {
        // Any complaint on standard error (a font or element it cannot
        // read) fails the picture too.
        const std::string errors = work + ".err";
        if (std::system((command + " 2>'" + errors + "'").c_str()) != 0) {
            c.failure = "failed: " + command;
            return c;
        }
        std::ifstream in(errors);
        std::stringstream text;
        text << in.rdbuf();
        if (!text.str().empty()) {
            c.failure = command + ": " + text.str();
            return c;
        }
    }
    rendered_image a, b;
    if (!read_ppm(by_rsvg, a) || !read_ppm(by_msvg, b)) {
        c.failure = "cannot read the rendered pictures " + by_rsvg + ", " + by_msvg;
        return c;
    }
    return compare(a, b);
}

// A text for a test's failure message.
inline std::string describe(const comparison &c) {
    if (!c.failure.empty()) return c.failure;
    std::ostringstream s;
    s << c.differing << " blocks of " << BLOCK << "x" << BLOCK << " pixels differ (at most " << DIFFERING_BLOCKS
      << "), the largest difference " << c.worst << " at " << c.worst_x << "," << c.worst_y;
    return s.str();
}

inline bool alike(const comparison &c) { return c.failure.empty() && c.differing <= DIFFERING_BLOCKS; }

} // namespace two_renderers

#endif
