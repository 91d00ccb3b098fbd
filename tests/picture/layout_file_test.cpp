// The layout files of hostrun's --layout: reading the JSON layout into the
// message for a plug-in, the order of the loudspeakers, the notes, and the
// refusals with the place they name.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout_view.h"

using namespace layout_view;

namespace {

std::string layout_json(const std::string &speakers) {
    return "{\"Name\": \"t\", \"LoudspeakerLayout\": {\"Name\": \"t\", \"Loudspeakers\": [" + speakers + "]}}";
}

std::string speaker(double az, double el, int channel, bool imaginary = false) {
    std::ostringstream s;
    s << "{\"Azimuth\": " << az << ", \"Elevation\": " << el
      << ", \"Radius\": 1.0, \"IsImaginary\": " << (imaginary ? "true" : "false") << ", \"Channel\": " << channel
      << ", \"Gain\": 1.0}";
    return s.str();
}

} // namespace

TEST(LayoutFile, SortsByChannelAndPutsImaginaryOnesLast) {
    layout_message m;
    const std::string text = layout_json(speaker(-30, 0, 2) + "," + speaker(0, -90, 0, true) + "," + speaker(30, 0, 1) +
                                         "," + speaker(0, 90, 9, true) + "," + speaker(0, 45.5, 3));
    ASSERT_EQ(read_layout_text(text, "dome.json", m), "");
    EXPECT_EQ(m.dimension, 3);
    // The real ones by channel, then the imaginary ones in the file's order.
    EXPECT_EQ(m.angles, (std::vector<double>{30, 0, -30, 0, 0, 45.5, 0, -90, 0, 90}));
    EXPECT_EQ(m.imaginary, (std::vector<int>{4, 5}));
    ASSERT_EQ(m.notes.size(), 2u);
    EXPECT_NE(m.notes[0].find("Loudspeakers[1] (entry 2) is imaginary: loudspeaker 4"), std::string::npos)
        << m.notes[0];
    EXPECT_NE(m.notes[1].find("Loudspeakers[3] (entry 4) is imaginary: loudspeaker 5"), std::string::npos)
        << m.notes[1];
    EXPECT_TRUE(takes_imaginary("rig_check"));
    EXPECT_TRUE(takes_imaginary("rig_pan"));
    EXPECT_FALSE(takes_imaginary("rig_layout"));

    // All elevations 0: a horizontal list; channels 3 and 7 are numbered 1 and 2.
    ASSERT_EQ(read_layout_text(layout_json(speaker(110, 0, 7) + "," + speaker(-110, 0, 3)), "r.json", m), "");
    EXPECT_EQ(m.dimension, 2);
    EXPECT_EQ(m.angles, (std::vector<double>{-110, 110}));
    ASSERT_EQ(m.notes.size(), 1u);
    EXPECT_NE(m.notes[0].find("1=3 2=7"), std::string::npos) << m.notes[0];
}

TEST(LayoutFile, RefusalsNameThePlace) {
    const struct {
        std::string text;
        const char *place;
    } cases[] = {
        {"{\"LoudspeakerLayout\": {\"Loudspeakers\": [\n  {\"Azimuth\": 30,}\n]}}", "line 2"},
        {layout_json(speaker(30, 0, 1) + ",{\"Elevation\": 0, \"Channel\": 2}"), "Loudspeakers[1]"},
        {layout_json(speaker(30, 0, 1) + ",{\"Azimuth\": \"30\", \"Channel\": 2}"), "Azimuth"},
        {layout_json("{\"Azimuth\": 30, \"Elevation\": null, \"Channel\": 1}"), "Elevation"},
        {layout_json("{\"Azimuth\": 30}"), "Channel"},
        {"{\"Loudspeakers\": []}", "LoudspeakerLayout"},
        {"[1, 2]", "LoudspeakerLayout"},
        {"", "line 1"},
        // Every error class of the JSON reader, with its line and column.
        {layout_json(speaker(0, 0, 1)) + " x",
         "syntax error while parsing value - invalid literal; last read: '1.0}]}} x'; expected end of input"},
        {"{\"a\": \"\\x\"}", "forbidden character after backslash"},
        {"{\"a\": \"\\ud800\"}", "surrogate U+D800..U+DBFF"},
        {"{\"a\": \"\xff\"}", "ill-formed UTF-8 byte"},
        {"{\"a\": \"\x01\"}", "control character U+0001"},
        {std::string("{\"a\": \0}", 8), "parse error at line 1, column 7"},
        {layout_json(speaker(0, 0, 1) + ",\n{\"Azimuth\": 0, \"Elevation\": -1e400}"),
         "parse error at line 2, column 34: number overflow parsing '-1e400'"},
        {"{\"a\": 1E+999999999999999999999}", "number overflow parsing '1E+999999999999999999999'"},
        // Wrong types at the keys not above.
        {"{\"LoudspeakerLayout\": \"5.1\"}", "no \"LoudspeakerLayout\" object"},
        {"{\"LoudspeakerLayout\": {\"Loudspeakers\": {}}}", "has no \"Loudspeakers\" array"},
        {layout_json(speaker(30, 0, 1) + ", 7"), "Loudspeakers[1] (entry 2) is not an object"},
        {layout_json("{\"Azimuth\": 0, \"IsImaginary\": 0, \"Channel\": 1}"), "IsImaginary is not true or false"},
        {layout_json("{\"Azimuth\": 0, \"Channel\": [1]}"), "has no numeric Channel"},
        {std::string(100000, '[') + std::string(100000, ']'), "no \"LoudspeakerLayout\" object"},
    };
    for (const auto &c : cases) {
        layout_message m;
        const std::string why = read_layout_text(c.text, "bad.json", m);
        EXPECT_EQ(why.rfind("bad.json: ", 0), 0u) << why;
        EXPECT_NE(why.find(c.place), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
    layout_message m;
    EXPECT_NE(read_layout_file("/nonexistent/layout.json", m).find("cannot be read"), std::string::npos);
}

// Files that are odd but readable give their message, with a note where a
// channel does not become the loudspeaker's number.
TEST(LayoutFile, OddFilesStillGiveTheirMessage) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    layout_message m;
    // Deep nesting in a member the layout does not use.
    ASSERT_EQ(
        read_layout_text(layout_json(speaker(0, 0, 1) + ",{\"Azimuth\": 90, \"Channel\": 2, \"Extra\": " + deep + "}"),
                         "l.json", m),
        "");
    EXPECT_EQ(m.angles, (std::vector<double>{0, 90}));
    EXPECT_TRUE(m.notes.empty());
    // Beyond the float range, below the double range: read as they are.
    ASSERT_EQ(
        read_layout_text(layout_json("{\"Azimuth\": 1e300, \"Channel\": 1},{\"Azimuth\": 1e-400, \"Channel\": 2}"),
                         "l.json", m),
        "");
    EXPECT_EQ(m.angles, (std::vector<double>{1e300, 0}));
    // A repeated channel keeps the file's order and is named once.
    ASSERT_EQ(read_layout_text(layout_json(speaker(0, 0, 1) + "," + speaker(90, 0, 1) + "," + speaker(-90, 0, 1)),
                               "l.json", m),
              "");
    EXPECT_EQ(m.angles, (std::vector<double>{0, 90, -90}));
    ASSERT_EQ(m.notes.size(), 2u);
    EXPECT_EQ(m.notes[0], "l.json: channel 1 is given to more than one loudspeaker; they keep the file's order");
    EXPECT_NE(m.notes[1].find("2=1 3=1"), std::string::npos) << m.notes[1];
}
