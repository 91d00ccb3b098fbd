// hostrun's command line, run as a separate process: options and their
// order, message lines, output lines and exit codes; mostly against the
// probe plug-in, and a few runs of the real plug-ins beside hostrun.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "hostrun_process.h"

namespace {

using run_result = hostrun_result;

class Hostrun : public HostrunProcess {
protected:
    // Same with the probe plug-in's folder.
    run_result probe(const std::string &args, const std::string &input = "") {
        return run("--path '" PROBE_DIR "' " + args, input);
    }
};

// A failure: status 2, nothing on standard output, one line on standard error.
void expect_refused(const run_result &r, const std::string &reason_part) {
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(reason_part), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST_F(Hostrun, SendsMessagesInCommandLineOrderAndFreesTheInstance) {
    std::string messages = file("m.txt", "echo two\n\n# a comment\n \t \n#\necho three\r\n  echo\tfour  ");
    std::string more = file("n.txt", "echo six");
    run_result r = probe("-e 'echo one' -f '" + messages + "' -e 'echo five\r' -f '" + more + "' probe");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "created\necho one\necho two\necho three\necho four\necho five\necho six\npost: freed\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Hostrun, FirstWordDecidesTheSelector) {
    run_result r = probe("-e 5 -e -2.5 -e '1 2' -e '1 x' -e 'bang 3' -e '1e999' -e inf -e '#5 bang' probe");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "created\nint 5\nfloat -2.5\nlist 1 2\nlist 1 x\nbang\nfloat inf\n"
              "error: probe: doesn't understand \"inf\"\npost: freed\n");
}

TEST_F(Hostrun, CreationArgumentsAreAtomsAfterTheClass) {
    run_result r = probe("probe -30 'a 2.50' -.5 '-1e3 -x' +3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "created -30 a 2.5 -0.5 -1000. -x 3\npost: freed\n");
    // After --, whatever follows the class is an argument.
    r = probe("-e bang -- probe -h -e --");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "created -h -e --\nbang\npost: freed\n");
}

// An option written after the class name is refused, not passed on as a
// creation argument that the object would take silently.
TEST_F(Hostrun, RefusesOptionsAfterTheClass) {
    for (const char *option : {"-e", "--path", "--report", "-h", "--", "-", "-inf", "-x3"}) {
        SCOPED_TRACE(option);
        const run_result r = probe(std::string("-e bang probe 1 '") + option + "' bang");
        expect_refused(r, std::string("hostrun: option ") + option +
                              " after the class name probe: options go before CLASS");
    }
    // The real objects, as a user writes it.
    expect_refused(run("rig_check -e bang"), "option -e after the class name rig_check");
}

TEST_F(Hostrun, ReadsStandardInputWithoutMessageOptions) {
    run_result r = probe("probe", "bang\r\n# no\n\n7\n1.5 2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "created\nbang\nint 7\nlist 1.5 2\npost: freed\n");
}

TEST_F(Hostrun, PrintsConsoleLinesAndRefusalsOfTheHost) {
    run_result r = probe("-e 'say a b' -e assist -e 'int x' -e nothing probe");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "created\nerror: probe: 2 words\npost: note\n"
              "error: probe: doesn't understand \"assist\"\n"
              "error: probe: bad arguments for message \"int\"\n"
              "error: probe: doesn't understand \"nothing\"\npost: freed\n");
}

TEST_F(Hostrun, HelpGoesToStandardOutput) {
    for (const char *option : {"-h", "--help"}) {
        run_result r = run(option);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("usage: hostrun", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

// The help names every field of a real report line, each on a line of its
// own, and fits a terminal of 80 columns.
TEST_F(Hostrun, HelpListsEveryFieldOfTheReport) {
    const run_result report = run("--report -e 'ls-directions 2 0 90 -90' -e bang rig_layout");
    ASSERT_EQ(report.status, 0) << report.err;
    const std::string line = report.out.substr(report.out.rfind("report: "));
    const std::string help = run("--help").out;
    int fields = 0;
    for (size_t at = line.find(' '); at != std::string::npos; at = line.find(' ', at + 1)) {
        const std::string key = line.substr(at + 1, line.find('=', at) - at - 1);
        ++fields;
        EXPECT_NE(help.find("\n    " + key + " "), std::string::npos) << key << "\n" << help;
    }
    EXPECT_GE(fields, 10) << line;
    for (size_t at = 0, end; (end = help.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LE(end - at, 79u) << help.substr(at, end - at);
}

TEST_F(Hostrun, RefusesUsageErrors) {
    expect_refused(run(""), "no CLASS");
    expect_refused(run("--path"), "--path");
    expect_refused(run("-e"), "-e");
    expect_refused(run("-x probe"), "unknown option -x");
    expect_refused(run("-30 probe"), "unknown option -30");
    expect_refused(run("--"), "no CLASS");
}

TEST_F(Hostrun, RefusesWhatCannotBeLoadedOrCreated) {
    // Files are read before anything is created: no "created" line.
    expect_refused(probe("-e bang -f '" + dir + "/missing.txt' probe"), "cannot read " + dir + "/missing.txt");
    expect_refused(probe("-f '" + dir + "' probe"), "cannot read");
    expect_refused(probe("nothing_here"), "unknown class nothing_here");
    file("junk.so", "not a plug-in");
    expect_refused(run("--path '" + dir + "' junk"), "junk.so");
    expect_refused(probe("probe_none"), "neither ext_main nor main");
    std::system(("cp '" PROBE_DIR "/probe.so' '" + dir + "/alias.so'").c_str());
    expect_refused(run("--path '" + dir + "' alias"), "cannot create alias");
    expect_refused(probe("probe fail"), "cannot create probe");
}

// A plug-in that writes into the host's object header is stopped at the
// first delivery: status 3, one line naming it, nothing delivered after.
TEST_F(Hostrun, StopsAnObjectThatWritesIntoItsHeader) {
    run_result r = probe("-e bang -e bang short_header");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "stand-in host: short_header wrote into its object header, word 4 of 4 (outlet list); stopped\n");
}

// Message text of every kind, from a script (-f) and from standard input:
// delivered word by word, or refused with one line naming the place.
TEST_F(Hostrun, MessageTextOfAnyBytes) {
    const std::string limit(1 << 20, 'x');
    const std::string long_word(200000, 'w');
    std::string many_words = "echo";
    for (int i = 0; i < 30000; ++i) many_words += " 7";
    const struct {
        const char *name;
        std::string text;
        std::string out;     // for an accepted text, its part between "created" and "post: freed"
        std::string refusal; // on standard error after "FILE: " or "standard input: "
    } cases[] = {
        {"invalid UTF-8 and control bytes", "echo \xff\xfe \xc3 a\x01b\n", "echo \xff\xfe \xc3 a\x01b\n", ""},
        {"CR LF, and a lone CR inside a line", "echo a\r\necho b\rc\r\n", "echo a\necho b\rc\n", ""},
        {"numbers beyond every range",
         "echo 99999999999999999999 -99999999999999999999 1e999 -1e999 1e-999 4e-320 +.5 1.2.3 0x10\n"
         "99999999999999999999\n-1e999\n",
         "echo 9223372036854775807 -9223372036854775808 inf -inf 0. 4e-320 0.5 1.2.3 0x10\n"
         "int 9223372036854775807\nfloat -inf\n",
         ""},
        {"a long word", "echo " + long_word, "echo " + long_word + "\n", ""},
        {"thirty thousand words", many_words + "\n", many_words + "\n", ""},
        {"lines of the longest length", "#" + limit.substr(1) + "\n#" + limit.substr(1) + "\r\necho end\n",
         "echo end\n", ""},
        {"a longer line", "echo first\n#" + limit + "\n", "", "line 2: longer than 1048576 bytes"},
        {"a NUL byte", std::string("echo first\necho a\0b\n", 20), "",
         "line 2: a NUL byte at column 7 (not a text file)"},
        {"a NUL byte in a last line without line feed", std::string(1, '\0'), "", "line 1: a NUL byte at column 1"},
    };
    // The accepted texts in one script, one after the other.
    std::string accepted, accepted_out;
    for (const auto &c : cases)
        if (c.refusal.empty()) {
            accepted += c.text + (c.text.back() == '\n' ? "" : "\n");
            accepted_out += c.out;
        }
    const run_result from_file = probe("-f '" + file("m.txt", accepted) + "' probe");
    const run_result from_input = probe("probe", accepted);
    for (const run_result *r : {&from_file, &from_input}) {
        EXPECT_EQ(r->status, 0) << r->err;
        EXPECT_EQ(r->out, "created\n" + accepted_out + "post: freed\n");
        EXPECT_EQ(r->err, "");
    }
    for (const auto &c : cases) {
        if (c.refusal.empty()) continue;
        SCOPED_TRACE(c.name);
        const std::string script = file("m.txt", c.text);
        const run_result refused_file = probe("-f '" + script + "' probe");
        const run_result refused_input = probe("probe", c.text);
        // A script is refused before anything is created; standard input
        // at the bad line, after the lines before it.
        expect_refused(refused_file, script + ": " + c.refusal);
        EXPECT_EQ(refused_input.status, 2);
        EXPECT_EQ(refused_input.out.rfind("created\n", 0), 0u) << refused_input.out;
        EXPECT_EQ(refused_input.out.find("echo a"), std::string::npos) << refused_input.out;
        EXPECT_NE(refused_input.err.find("standard input: " + c.refusal), std::string::npos) << refused_input.err;
        EXPECT_EQ(refused_input.err.find('\n'), refused_input.err.size() - 1) << refused_input.err;
    }
}

// -f reads regular files only: a folder, a fifo or a device could block or
// never end.
TEST_F(Hostrun, ScriptsAreRegularFiles) {
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char *reason;
    } cases[] = {
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {"/dev/null", "not a regular file"},
    };
    for (const auto &c : cases)
        expect_refused(probe("-e bang -f '" + c.path + "' probe"), "cannot read " + c.path + ": " + c.reason);
}

TEST_F(Hostrun, FindsPluginsBesideItself) {
    run_result r = run("-e 'list 0 0 0 1 1 1 2 2 2 3 3 3' -e 0.5 -e 1 -e assist pathpointQX");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "list 1.5 1.5 1.5\nlist 3. 3. 3.\nerror: pathpointQX: doesn't understand \"assist\"\n");
}

TEST_F(Hostrun, RunsTheLayoutObject) {
    run_result r = run("-e bang rig_layout 2 30 -30 110 -110");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("loudspeaker-matrices 2 4 ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
}

} // namespace
