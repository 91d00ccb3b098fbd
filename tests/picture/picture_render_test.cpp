// The comparison of two renderers' pictures at its bounds, the faults it
// is there to catch, and the pictures of docs/.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "picture_checks.h"
#include "test_files.h"
#include "two_renderers.h"

namespace {

using namespace two_renderers;

// A white picture of 4 x 2 blocks.
rendered_image white() {
    rendered_image image;
    image.width = 4 * BLOCK;
    image.height = 2 * BLOCK;
    image.rgb.assign(static_cast<size_t>(image.width * image.height * 3), 255);
    return image;
}

// Lowers the red channel of block `n` (row by row) by `by` in every pixel.
void darken_block(rendered_image &image, int n, int by) {
    const int bx = n % 4 * BLOCK, by0 = n / 4 * BLOCK;
    for (int y = by0; y < by0 + BLOCK; ++y)
        for (int x = bx; x < bx + BLOCK; ++x)
            image.rgb[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3] =
                static_cast<unsigned char>(255 - by);
}

TEST(TwoRenderers, ComparisonAtItsBounds) {
    const rendered_image base = white();
    EXPECT_TRUE(alike(compare(base, base)));
    EXPECT_EQ(compare(base, base).differing, 0);

    const int level = static_cast<int>(BLOCK_LEVEL);
    ASSERT_EQ(level, BLOCK_LEVEL); // the bound is a whole level
    rendered_image at_level = white(), past_level = white();
    darken_block(at_level, 0, level);
    darken_block(past_level, 0, level + 1);
    EXPECT_EQ(compare(base, at_level).differing, 0);
    EXPECT_EQ(compare(base, past_level).differing, 1);

    rendered_image most = white(), too_many = white();
    for (int n = 0; n < DIFFERING_BLOCKS; ++n) darken_block(most, n, 255);
    for (int n = 0; n <= DIFFERING_BLOCKS; ++n) darken_block(too_many, n, 255);
    EXPECT_TRUE(alike(compare(base, most)));
    EXPECT_FALSE(alike(compare(base, too_many)));
    EXPECT_EQ(compare(base, too_many).differing, DIFFERING_BLOCKS + 1);

    rendered_image smaller = white();
    smaller.height -= 1;
    smaller.rgb.resize(static_cast<size_t>(smaller.width * smaller.height * 3));
    EXPECT_FALSE(compare(base, smaller).failure.empty());
}

// Fixture: the renderers write into `dir`, a temporary folder.
class RenderedPictures : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rendered_pictures.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string dir;
};

// What a picture must not lean on, each shown by a small picture that
// the two renderers draw differently.
TEST_F(RenderedPictures, FaultsTheComparisonCatches) {
    for (const char *name : {"style_sheet.svg", "mitred_polyline.svg"}) {
        const comparison c = render_and_compare(std::string(FIXTURES_DIR) + "/" + name, dir + "/" + name);
        EXPECT_TRUE(c.failure.empty()) << name << ": " << c.failure;
        EXPECT_FALSE(alike(c)) << name << ": " << describe(c);
    }
    // Text in a font neither renderer finds is a complaint of ImageMagick's.
    const std::string missing_font = dir + "/font.svg";
    std::ofstream(missing_font) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                                   "<text font-family=\"no such font\" x=\"2\" y=\"15\">x</text></svg>";
    EXPECT_FALSE(render_and_compare(missing_font, missing_font).failure.empty());
}

// The pictures the README shows.
TEST_F(RenderedPictures, DocsPictures) {
    const std::vector<std::string> pictures = files_in(DOCS_DIR, ".svg");
    EXPECT_GE(pictures.size(), 3u);
    for (const std::string &picture : pictures) {
        // The renderers write beside a copy, not into the source tree.
        const std::string copy = dir + "/" + std::filesystem::path(picture).filename().string();
        std::filesystem::copy_file(picture, copy);
        picture_checks::expect_good_picture(copy, read_file(copy));
    }
}

// The caption check finds a legend drawn over a caption line, as the
// picture once drew it, and text run past the picture's edge.
TEST(CaptionCheck, FindsOverlapsAndTextOutside) {
    const std::string head =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300.0\" height=\"100.0\">\n<g id=\"caption\">\n";
    const std::string line =
        "<text font-size=\"12\" fill=\"#222\" x=\"20.0\" y=\"30.0\">Smallest r_E 0.5; r_E:</text>\n";
    const std::string swatch = "<rect fill=\"#3b4cc0\" x=\"%X\" y=\"20.0\" width=\"14\" height=\"12\"/>\n";
    const auto with_swatch_at = [&](const std::string &x) {
        std::string s = swatch;
        s.replace(s.find("%X"), 2, x);
        return head + line + s + "</g>\n</svg>\n";
    };
    EXPECT_EQ(picture_checks::caption_faults(with_swatch_at("200.0")), std::vector<std::string>{});
    const auto over = picture_checks::caption_faults(with_swatch_at("100.0"));
    ASSERT_EQ(over.size(), 1u);
    EXPECT_NE(over[0].find("overlaps swatch"), std::string::npos) << over[0];
    const auto outside = picture_checks::caption_faults(with_swatch_at("290.0"));
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_NE(outside[0].find("leaves the picture"), std::string::npos) << outside[0];
}

} // namespace
