// Runs hostrun as a separate process, as a user does, in a fresh temporary
// folder per test: standard input from a file, both output streams and the
// exit status captured.
#ifndef RIG_TOOLS_TESTS_HOSTRUN_PROCESS_H
#define RIG_TOOLS_TESTS_HOSTRUN_PROCESS_H

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

struct hostrun_result {
    int status; // exit status; -1 when hostrun did not exit normally
    std::string out;
    std::string err;
};

inline std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fixture: `dir` is a temporary folder removed after the test.
class HostrunProcess : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/hostrun_process.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Writes `content` to a file of the temporary folder; returns its path.
    std::string file(const std::string &name, const std::string &content) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Runs hostrun with `args` (shell words, already quoted) and `input` on
    // standard input.
    hostrun_result run(const std::string &args, const std::string &input = "") {
        const std::string in = file("stdin.txt", input);
        const std::string command =
            std::string("'") + HOSTRUN + "' " + args + " <'" + in + "' >'" + dir + "/out.txt' 2>'" + dir + "/err.txt'";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir + "/out.txt"), slurp(dir + "/err.txt")};
    }

    std::string dir;
};

#endif
