// hostrun's --svg, --report and --layout, run as a separate process on the
// real layout plug-in and on the shipped examples.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "hostrun_process.h"

namespace {

using Result = HostrunResult;

std::string last_line(const std::string &text) {
    std::string t = text;
    if (!t.empty() && t.back() == '\n') t.pop_back();
    return t.substr(t.find_last_of('\n') + 1);
}

size_t count_of(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string example(const std::string &name) { return std::string(EXAMPLES_DIR) + "/" + name; }

class Picture : public HostrunProcess {
protected:
    bool xmllint_accepts(const std::string &path) {
        return std::system(("xmllint --noout '" + path + "'").c_str()) == 0;
    }
};

constexpr const char *OCTAHEDRON_BY_HAND =
    "-e 'ls-directions 3 0 0 90 0 180 0 -90 0 0 90 0 -90' "
    "-e 'ls-triplets 1 2 5 2 3 5 3 4 5 4 1 5 2 1 6 3 2 6 4 3 6 1 4 6' -e bang";

TEST_F(Picture, ReportOnKnownLayouts) {
    const struct {
        std::string args;
        std::string report;
    } cases[] = {
        {OCTAHEDRON_BY_HAND,
         "report: dimension=3 loudspeakers=6 regions=8 unused=0 coverage=1 overlap=0 hole=none"},
        {"-f '" + example("octahedron.txt") + "'",
         "report: dimension=3 loudspeakers=6 regions=8 unused=0 coverage=1 overlap=0 hole=none"},
        {"-f '" + example("ring5.txt") + "'",
         "report: dimension=2 loudspeakers=5 regions=5 unused=0 coverage=1 overlap=0 hole=none"},
        // The pair across the back would span 180 degrees: no pair there.
        {"-e 'ls-directions 2 0 90 -90' -e bang",
         "report: dimension=2 loudspeakers=3 regions=2 unused=0 coverage=0.5003 overlap=0 "
         "hole=180.0,0.0"},
        // Only the upper half of the octahedron, by hand: loudspeaker 6 unused.
        {"-e 'ls-directions 3 0 0 90 0 180 0 -90 0 0 90 0 -90' -e 'ls-triplets 1 2 5 2 3 5 3 4 5 4 1 5' "
         "-e bang",
         "report: dimension=3 loudspeakers=6 regions=4 unused=1 coverage=0.5 overlap=0 hole="},
        {"-e 'ls-directions 2 0 90'", "report: none"},
    };
    for (const auto &c : cases) {
        const Result r = run("--report " + c.args + " rig_layout");
        EXPECT_EQ(r.status, 0) << c.args << r.err;
        EXPECT_EQ(last_line(r.out).rfind(c.report, 0), 0u) << c.args << "\n" << r.out;
    }
}

TEST_F(Picture, DomePictureShowsTrianglesAndTheLowerHole) {
    const std::string svg = dir + "/dome.svg";
    const Result r = run("--svg '" + svg + "' --report -f '" + example("dome-8+4+1.txt") + "' rig_layout");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(last_line(r.out).find(" coverage=0.5 "), std::string::npos) << r.out;
    EXPECT_NE(last_line(r.out).find(",-89."), std::string::npos) << r.out; // the hole at the nadir
    ASSERT_TRUE(xmllint_accepts(svg));
    const std::string text = slurp(svg);
    EXPECT_GT(count_of(text, "class=\"hole\""), 100u);
    EXPECT_EQ(count_of(text, "class=\"dot\""), 13u + 8u); // the horizon ring on both discs
    EXPECT_EQ(count_of(text, "class=\"edge\""), 2u);
}

TEST_F(Picture, FiftyFiveLoudspeakersAllNumbered) {
    const std::string svg = dir + "/big.svg";
    const Result r = run("--svg '" + svg + "' -f '" + example("dome-24+16+10+4+1.txt") + "' rig_layout");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(xmllint_accepts(svg));
    const std::string text = slurp(svg);
    EXPECT_EQ(count_of(text, "class=\"dot\""), 55u + 24u);
    EXPECT_NE(text.find(">55</text>"), std::string::npos);
}

TEST_F(Picture, WithoutMatricesNothingIsWritten) {
    const std::string svg = dir + "/none.svg";
    const Result r = run("--svg '" + svg + "' -e 'ls-directions 2 0 90' rig_layout");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(svg));
    EXPECT_NE(r.err.find("loudspeaker-matrices"), std::string::npos) << r.err;
}

TEST_F(Picture, LayoutFileGivesTheSameOutputAsItsMessage) {
    const struct {
        const char *json, *messages;
    } cases[] = {{"ring5.json", "ring5.txt"},
                 {"bs2051-4+7+0.json", "bs2051-4+7+0.txt"},
                 {"dome-8+4+1.json", "dome-8+4+1.txt"}};
    for (const auto &c : cases) {
        const Result from_file = run("--layout '" + example(c.json) + "' -e bang rig_layout");
        const Result from_message = run("-f '" + example(c.messages) + "' rig_layout");
        EXPECT_EQ(from_file.status, 0) << from_file.err;
        EXPECT_EQ(from_file.out, from_message.out) << c.json;
        EXPECT_NE(from_file.out.find("loudspeaker-matrices"), std::string::npos);
    }
    // The imaginary nadir of the dome file is left out, with a note.
    const Result r = run("--layout '" + example("dome-8+4+1.json") + "' -e bang rig_layout");
    EXPECT_NE(r.err.find("imaginary"), std::string::npos) << r.err;
}

TEST_F(Picture, LayoutFileComesBeforeEveryOtherMessage) {
    const std::string layout = file("l.json",
        "{\"LoudspeakerLayout\": {\"Loudspeakers\": [{\"Azimuth\": 0, \"Elevation\": 0, \"Channel\": 1},"
        " {\"Azimuth\": 90, \"Elevation\": 0, \"Channel\": 2}]}}");
    // The -e message redefines the layout after the file's message.
    const Result r = run("--report -e 'ls-directions 2 0 90 -90' -e bang --layout '" + layout + "' rig_layout");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(last_line(r.out).find("loudspeakers=3"), std::string::npos) << r.out;
}

TEST_F(Picture, RefusalsExitWithTwo) {
    const std::string bad = file("bad.json", "{\"LoudspeakerLayout\": {\"Loudspeakers\": [\n{\"Azimuth\": ]}}");
    const std::string no_azimuth =
        file("noaz.json", "{\"LoudspeakerLayout\": {\"Loudspeakers\": [{\"Elevation\": 0, \"Channel\": 1}]}}");
    const struct {
        std::string args;
        const char *reason;
    } cases[] = {
        {"--layout '" + bad + "' rig_layout", "line 2"},
        {"--layout '" + no_azimuth + "' rig_layout", "Loudspeakers[0]"},
        {"--layout '" + dir + "/missing.json' rig_layout", "missing.json"},
        {"--layout", "--layout"},
        {"--svg", "--svg"},
        {"--svg '" + dir + "/no/such/dir/x.svg' " + OCTAHEDRON_BY_HAND + " rig_layout", "x.svg"},
    };
    for (const auto &c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << "\n" << r.err;
    }
}

// Every shipped layout script runs without an error and gives a report.
TEST_F(Picture, EveryExampleLayoutRuns) {
    int seen = 0;
    for (const auto &entry : std::filesystem::directory_iterator(EXAMPLES_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".txt" || name == "bezier.txt") continue;
        ++seen;
        const Result r = run("--report -f '" + entry.path().string() + "' rig_layout");
        EXPECT_EQ(r.status, 0) << name << r.err;
        EXPECT_EQ(r.out.find("error:"), std::string::npos) << name << "\n" << r.out;
        EXPECT_EQ(last_line(r.out).rfind("report: dimension=", 0), 0u) << name << "\n" << r.out;
        EXPECT_NE(last_line(r.out).find(" unused=0 "), std::string::npos) << name << "\n" << r.out;
    }
    EXPECT_GT(seen, 0); // the folder was found
    const Result bezier = run("-f '" + example("bezier.txt") + "' pathpointQX");
    EXPECT_EQ(bezier.status, 0);
    EXPECT_EQ(count_of(bezier.out, "list "), 5u) << bezier.out;
}

} // namespace
