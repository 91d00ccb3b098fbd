// hostrun's --svg, --report and --layout, run as a separate process on the
// real layout plug-in and on the shipped examples.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "hostrun_process.h"
#include "picture_checks.h"
#include "svg_paint.h"

namespace {

using run_result = hostrun_result;

// Returns the text after the last newline, once one trailing newline is dropped: "a\nb\n" gives
// "b". Without a newline find_last_of gives npos, and npos + 1 wraps to 0, so the whole text comes
// back; empty text stays empty.
std::string last_line(const std::string &text) {
    std::string t = text;
    if (!t.empty() && t.back() == '\n') t.pop_back();
    return t.substr(t.find_last_of('\n') + 1);
}

using picture_checks::count_of;

std::string example(const std::string &name) { return std::string(EXAMPLES_DIR) + "/" + name; }

class Picture : public HostrunProcess {
protected:
    // The picture hostrun wrote to `path`, checked as every picture is.
    std::string good_picture(const std::string &path) {
        const std::string svg = slurp(path);
        picture_checks::expect_good_picture(path, svg);
        return svg;
    }
};

const std::string DOT = std::string("<circle ") + layout_view::paint::DOT;

// Already quoted for the shell, since the tests paste it into a command line. After the dimension
// come azimuth and elevation pairs: loudspeakers 1 to 4 on the horizon, 5 above, 6 below. The
// eight triplets are four around 5 and four around 6. The bang stands last because it must find
// both messages in place.
constexpr const char *OCTAHEDRON_BY_HAND =
    "-e 'ls-directions 3 0 0 90 0 180 0 -90 0 0 90 0 -90' "
    "-e 'ls-triplets 1 2 5 2 3 5 3 4 5 4 1 5 2 1 6 3 2 6 4 3 6 1 4 6' -e bang";

TEST_F(Picture, ReportOnKnownLayouts) {
    const struct {
        std::string args;
        std::string report;
    } cases[] = {
        {OCTAHEDRON_BY_HAND, "report: dimension=3 loudspeakers=6 regions=8 unused=0 coverage=1 overlap=0 hole=none"},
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
        const run_result r = run("--report " + c.args + " rig_layout");
        EXPECT_EQ(r.status, 0) << c.args << r.err;
        EXPECT_EQ(last_line(r.out).rfind(c.report, 0), 0u) << c.args << "\n" << r.out;
    }
}

TEST_F(Picture, DomePictureShowsTrianglesAndTheLowerHole) {
    const std::string svg = dir + "/dome.svg";
    const run_result r = run("--svg '" + svg + "' --report -f '" + example("dome-8+4+1.txt") + "' rig_layout");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(last_line(r.out).find(" coverage=0.5 "), std::string::npos) << r.out;
    EXPECT_NE(last_line(r.out).find(",-89."), std::string::npos) << r.out; // the hole at the nadir
    const std::string text = good_picture(svg);
    EXPECT_GT(count_of(text, std::string("fill=\"") + layout_view::paint::HOLE + "\""), 100u);
    EXPECT_EQ(count_of(text, DOT), 13u + 8u); // the horizon ring on both discs
    EXPECT_EQ(count_of(text, layout_view::paint::EDGE), 2u);
}

TEST_F(Picture, FiftyFiveLoudspeakersAllNumbered) {
    const std::string svg = dir + "/big.svg";
    const run_result r = run("--svg '" + svg + "' -f '" + example("dome-24+16+10+4+1.txt") + "' rig_layout");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = good_picture(svg);
    EXPECT_EQ(count_of(text, DOT), 55u + 24u);
    EXPECT_NE(text.find(">55</text>"), std::string::npos);
}

TEST_F(Picture, WithoutMatricesNothingIsWritten) {
    const std::string svg = dir + "/none.svg";
    const run_result r = run("--svg '" + svg + "' -e 'ls-directions 2 0 90' rig_layout");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(svg));
    EXPECT_NE(r.err.find("loudspeaker-matrices"), std::string::npos) << r.err;
}

TEST_F(Picture, LayoutFileGivesTheSameOutputAsItsMessage) {
    const struct {
        const char *json, *messages, *extra;
    } cases[] = {{"ring5.json", "ring5.txt", ""},
                 {"bs2051-4+7+0.json", "bs2051-4+7+0.txt", ""},
                 // The dome file's imaginary nadir comes after the 13 real ones.
                 {"dome-8+4+1.json", "dome-8+4+1.txt", " 0 -90"}};
    for (const auto &c : cases) {
        const run_result from_file = run("--layout '" + example(c.json) + "' -e bang rig_layout");
        std::string directions;
        std::ifstream script(example(c.messages));
        for (std::string line; std::getline(script, line);)
            if (line.rfind("ls-directions", 0) == 0) directions = line;
        const run_result from_message = run("-e '" + directions + c.extra + "' -e bang rig_layout");
        EXPECT_EQ(from_file.status, 0) << from_file.err;
        EXPECT_EQ(from_file.out, from_message.out) << c.json;
        EXPECT_NE(from_file.out.find("loudspeaker-matrices"), std::string::npos);
    }
    const run_result r = run("--layout '" + example("dome-8+4+1.json") + "' -e bang rig_layout");
    EXPECT_NE(r.err.find("is imaginary: loudspeaker 14"), std::string::npos) << r.err;
}

// The dome with an imaginary nadir end to end: no hole in the report, and
// rig_check, which hostrun tells which loudspeaker is imaginary, gives the
// report's share of power on it.
TEST_F(Picture, ImaginaryLoudspeakersReachTheReportAndRigCheck) {
    const std::string dome = "--layout '" + example("dome-8+4+1.json") + "'";
    const run_result layout = run("--report " + dome + " -e bang rig_layout");
    ASSERT_EQ(layout.status, 0) << layout.err;
    const std::string report = last_line(layout.out);
    EXPECT_NE(report.find(" hole=none "), std::string::npos) << report;
    const size_t at = report.find(" imaginary_power=");
    ASSERT_NE(at, std::string::npos) << report;
    std::string power = report.substr(at + 17);
    power[power.find(',')] = ' ';
    EXPECT_NE(power, "0 0");
    const std::string matrices = layout.out.substr(0, layout.out.find('\n'));
    const std::string script = file("m.txt", matrices + "\n");
    const run_result check = run(dome + " -f '" + script + "' rig_check");
    EXPECT_NE(check.out.find("\nimaginary-power " + power + "\n"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("\nhole none\n"), std::string::npos) << check.out;
    // Without the file, the same message has no loudspeaker marked.
    const run_result plain = run("-f '" + script + "' rig_check");
    EXPECT_NE(plain.out.find("\nimaginary-power 0. 0.\n"), std::string::npos) << plain.out;
}

TEST_F(Picture, LayoutFileComesBeforeEveryOtherMessage) {
    const std::string layout =
        file("l.json",
             "{\"LoudspeakerLayout\": {\"Loudspeakers\": [{\"Azimuth\": 0, \"Elevation\": 0, \"Channel\": 1},"
             " {\"Azimuth\": 90, \"Elevation\": 0, \"Channel\": 2}]}}");
    // The -e message redefines the layout after the file's message.
    const run_result r = run("--report -e 'ls-directions 2 0 90 -90' -e bang --layout '" + layout + "' rig_layout");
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
        const run_result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << "\n" << r.err;
    }
}

// One loudspeaker entry of a layout file, with the given members.
std::string entry(const std::string &members) { return "{" + members + "}"; }

// The entries must already be joined by commas; an empty string gives a valid file with an empty
// list.
std::string layout_of(const std::string &entries) {
    return "{\"LoudspeakerLayout\": {\"Loudspeakers\": [" + entries + "]}}";
}

// --print gives the layout file's message as one line; that line, sent as
// a message, does what --layout does.
TEST_F(Picture, PrintGivesTheLayoutFilesMessage) {
    const run_result ring = run("--layout '" + example("ring5.json") + "' --print");
    EXPECT_EQ(ring.status, 0) << ring.err;
    EXPECT_EQ(ring.out, "ls-directions 2 30 -30 0 110 -110\n");
    EXPECT_EQ(ring.err, "");
    for (const char *json : {"ring5.json", "bs2051-4+7+0.json", "dome-8+4+1.json"}) {
        SCOPED_TRACE(json);
        const run_result printed = run("--layout '" + example(json) + "' --print");
        ASSERT_EQ(printed.status, 0) << printed.err;
        ASSERT_EQ(count_of(printed.out, "\n"), 1u) << printed.out;
        const std::string message = printed.out.substr(0, printed.out.size() - 1);
        const run_result sent = run("-e '" + message + "' -e bang rig_layout");
        const run_result from_file = run("--layout '" + example(json) + "' -e bang rig_layout");
        EXPECT_EQ(sent.out, from_file.out);
        EXPECT_NE(sent.out.find("loudspeaker-matrices"), std::string::npos);
    }
    // Whole angles print as integers up to 2^53, where every whole double
    // is one; beyond it, and fractions and negative zero, as floats.
    const std::string odd =
        file("odd.json", layout_of(entry("\"Azimuth\": 9007199254740992, \"Elevation\": -0.0, \"Channel\": 1") + "," +
                                   entry("\"Azimuth\": 18014398509481984, \"Elevation\": 30.25, \"Channel\": 2") + "," +
                                   entry("\"Azimuth\": -90, \"Elevation\": 1e-300, \"Channel\": 3")));
    const run_result r = run("--layout '" + odd + "' --print");
    EXPECT_EQ(r.out, "ls-directions 3 9007199254740992 -0. 1.8014399e+16 30.25 -90 1e-300\n") << r.err;
}

TEST_F(Picture, PrintRunsNoObject) {
    const std::string layout = "--layout '" + example("ring5.json") + "' ";
    const struct {
        std::string args;
        const char *reason;
    } cases[] = {
        {"--print", "--print needs --layout FILE.json"},
        {layout + "--print rig_layout", "--print runs no object: no CLASS after it"},
        {layout + "--print -e bang", "--print runs no object: no -e, -f, --svg or --report with it"},
        {layout + "--report --print", "--print runs no object"},
    };
    for (const auto &c : cases) {
        const run_result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(std::string("hostrun: ") + c.reason, 0), 0u) << c.args << "\n" << r.err;
    }
}

// A layout file of any bytes: the run goes on with the file's message, or
// stops with exit 2 and one line that names the file and the place (the
// reader's reasons one by one are the layout view's tests).
TEST_F(Picture, LayoutFilesOfAnyBytes) {
    const std::string front = entry("\"Azimuth\": 0, \"Elevation\": 0, \"Channel\": 1");
    const std::string left = entry("\"Azimuth\": 90, \"Elevation\": 0, \"Channel\": 2");
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += (i ? "," : "") +
                entry("\"Azimuth\": " + std::to_string(i % 360) + ", \"Channel\": " + std::to_string(i + 1));
    const struct {
        const char *name;
        std::string text;
        int status;
        std::string part; // of standard error (after "FILE: " when refused), else of standard output
    } cases[] = {
        {"beyond double range",
         "{\"LoudspeakerLayout\":{\"Loudspeakers\":[{\"Azimuth\":1e400,\"Elevation\":0,\"Channel\":1}]}}", 2,
         "parse error at line 1, column 54: number overflow parsing '1e400'"},
        {"invalid UTF-8", "{\"a\": \"\xff\"}", 2, "ill-formed UTF-8 byte"},
        {"wrong type", layout_of(front + ", 7"), 2, "Loudspeakers[1] (entry 2) is not an object"},
        {"deep nesting, top level", deep, 2, "no \"LoudspeakerLayout\" object"},
        {"deep nesting in a member",
         layout_of(front + "," + entry("\"Azimuth\": 90, \"Channel\": 2, \"Extra\": " + deep)), 0,
         "loudspeaker-matrices 2 2 "},
        {"duplicate channel", layout_of(front + "," + left + "," + entry("\"Azimuth\": -90, \"Channel\": 1")), 0,
         "hostrun: " + dir + "/layout.json: channel 1 is given to more than one loudspeaker"},
        {"huge array", layout_of(many), 0, "error: rig-layout: Too many loudspeakers! 20000 given, at most 55"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("layout.json", c.text);
        const run_result r = run("--layout '" + path + "' -e bang rig_layout");
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 2) {
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind("hostrun: " + path + ": ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.part), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        } else {
            EXPECT_NE((r.out + r.err).find(c.part), std::string::npos) << r.out << r.err;
        }
    }
}

// Neither the layout file nor the picture waits on a fifo or reads a device.
TEST_F(Picture, FilesThatAreNotRegular) {
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string draw = std::string(" ") + OCTAHEDRON_BY_HAND + " rig_layout";
    const struct {
        std::string args;
        std::string reason;
    } cases[] = {
        {"--layout '" + fifo + "' rig_layout", fifo + ": cannot be read: not a regular file"},
        {"--layout /dev/zero rig_layout", "/dev/zero: cannot be read: not a regular file"},
        {"--layout '" + dir + "' rig_layout", dir + ": cannot be read: a folder, not a file"},
        {"--svg '" + fifo + "'" + draw, "cannot write " + fifo + ": a fifo that nothing reads"},
        {"--svg /dev/full" + draw, "cannot write /dev/full: No space left on device"},
        {"--svg '" + dir + "'" + draw, "cannot write " + dir + ": Is a directory"},
    };
    for (const auto &c : cases) {
        const run_result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, "hostrun: " + c.reason + "\n") << c.args;
    }
}

// Every kind of message the layout object sends is drawn and reported.
TEST_F(Picture, EveryKindOfMatricesMessage) {
    std::string most_triplets = "-e 'ls-triplets";
    for (int i = 0; i < 1560; ++i) most_triplets += " 1 2 5";
    most_triplets += "'";
    const std::string octahedron = "-e 'ls-directions 3 0 0 90 0 180 0 -90 0 0 90 0 -90' ";
    const struct {
        const char *name;
        std::string messages;
        std::string report;
        std::string output; // a part of the message
    } cases[] = {
        {"no pair", "-e 'ls-directions 2 0 180' -e bang",
         "report: dimension=2 loudspeakers=2 regions=0 unused=2 coverage=0 overlap=0 hole=0.0,0.0",
         "loudspeaker-matrices 2 2\n"},
        {"a near-degenerate pair", "-e 'ls-directions 2 0 0.06 120 -120' -e bang",
         "report: dimension=2 loudspeakers=4 regions=4 unused=0 coverage=1 overlap=0 hole=none", " -965.7755 "},
        {"the most triplets one message holds", octahedron + most_triplets + " -e bang",
         "report: dimension=3 loudspeakers=6 regions=1560 unused=3 coverage=0.125 overlap=0.1249 hole=", " 1 2 5 "},
        {"loudspeakers in no triplet", octahedron + "-e 'ls-triplets 1 2 5' -e bang",
         "report: dimension=3 loudspeakers=6 regions=1 unused=3 coverage=0.125 overlap=0 hole=", " 1 2 5 "},
        // The third loudspeaker 1e-7 above the horizon: inverse entries near 1e7.
        {"inverse entries near 1e7", "-e 'ls-directions 3 0 0 90 0 45 0.0000057' -e 'ls-triplets 1 2 3' -e bang",
         "report: dimension=3 loudspeakers=3 regions=1 unused=0 coverage=0 overlap=0 hole=", " 10051891. "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = dir + "/kind.svg";
        const run_result r = run("--svg '" + svg + "' --report " + c.messages + " rig_layout");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(last_line(r.out).rfind(c.report, 0), 0u) << last_line(r.out);
        EXPECT_NE(r.out.find(c.output), std::string::npos);
        EXPECT_EQ(count_of(good_picture(svg), "nan"), 0u);
    }
}

// Every shipped layout script runs without an error and gives a report.
TEST_F(Picture, EveryExampleLayoutRuns) {
    int seen = 0;
    for (const auto &entry : std::filesystem::directory_iterator(EXAMPLES_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".txt" || name == "bezier.txt") continue;
        ++seen;
        const run_result r = run("--report -f '" + entry.path().string() + "' rig_layout");
        EXPECT_EQ(r.status, 0) << name << r.err;
        EXPECT_EQ(r.out.find("error:"), std::string::npos) << name << "\n" << r.out;
        EXPECT_EQ(last_line(r.out).rfind("report: dimension=", 0), 0u) << name << "\n" << r.out;
        EXPECT_NE(last_line(r.out).find(" unused=0 "), std::string::npos) << name << "\n" << r.out;
    }
    EXPECT_GT(seen, 0); // the folder was found
    const run_result bezier = run("-f '" + example("bezier.txt") + "' pathpointQX");
    EXPECT_EQ(bezier.status, 0);
    EXPECT_EQ(count_of(bezier.out, "list "), 5u) << bezier.out;
}

} // namespace
