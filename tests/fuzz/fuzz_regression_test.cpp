// The robustness harness outside the fuzzer: the programs kept from fuzzing
// (tests/fuzz/cases: every finding, once fixed, and the smallest corpus
// program that reaches each console text and each kind of output), the
// built-in seed programs, and the example and test scripts, all run through
// the checks of both objects' promises.
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check_harness.h"
#include "harness.h"
#include "standin.h"
#include "test_files.h"

namespace {

// Runs one program; on a broken promise the failure shows it as messages.
void expect_kept(const std::vector<uint8_t> &program, const std::string &name) {
    std::string transcript;
    const std::string fault = fuzz::run_program(program.data(), program.size(), &transcript);
    EXPECT_EQ(fault, "") << name << "\n" << transcript;
}

TEST(FuzzRegression, KeptProgramsKeepEveryPromise) {
    const std::vector<std::string> cases = files_in(RIG_SOURCE_DIR "/tests/fuzz/cases", ".bin");
    ASSERT_FALSE(cases.empty());
    for (const std::string &path : cases) {
        const std::string bytes = read_file(path);
        expect_kept(std::vector<uint8_t>(bytes.begin(), bytes.end()), path);
    }
}

TEST(FuzzRegression, SeedProgramsKeepEveryPromise) {
    const std::vector<std::vector<uint8_t>> seeds = fuzz::builtin_seeds();
    ASSERT_FALSE(seeds.empty());
    for (size_t i = 0; i < seeds.size(); ++i)
        expect_kept(seeds[i], "built-in seed " + std::to_string(i));
}

TEST(FuzzRegression, ScriptsKeepEveryPromise) {
    std::vector<std::string> scripts = files_in(RIG_SOURCE_DIR "/examples", ".txt");
    const std::vector<std::string> more = files_in(RIG_SOURCE_DIR "/tests/cross/scripts", ".txt");
    scripts.insert(scripts.end(), more.begin(), more.end());
    ASSERT_FALSE(scripts.empty());
    for (const std::string &path : scripts)
        expect_kept(fuzz::encode_script_text(read_file(path)), path);
}

// rig_check: the kept programs, the seeds, and programs of seeded random
// bytes.
void expect_check_kept(const std::vector<uint8_t> &program, const std::string &name) {
    std::string transcript;
    const std::string fault = fuzz::run_check_program(program.data(), program.size(), &transcript);
    EXPECT_EQ(fault, "") << name << "\n" << transcript;
}

TEST(FuzzRegression, CheckProgramsKeepEveryPromise) {
    for (const std::string &path : files_in(RIG_SOURCE_DIR "/tests/fuzz/check", ".bin")) {
        const std::string bytes = read_file(path);
        expect_check_kept(std::vector<uint8_t>(bytes.begin(), bytes.end()), path);
    }
    const std::vector<std::vector<uint8_t>> seeds = fuzz::check_seeds();
    for (size_t i = 0; i < seeds.size(); ++i) expect_check_kept(seeds[i], "check seed " + std::to_string(i));
    uint64_t state = 22;
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> program(64 + i % 192);
        for (uint8_t &b : program) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            b = static_cast<uint8_t>(state >> 56);
        }
        expect_check_kept(program, "random program " + std::to_string(i));
    }
}

} // namespace

// Built with FUZZ_PLUGIN_FILES the classes come from the real plug-in files,
// loaded as the host loads them; otherwise from the linked routines.
int main(int argc, char **argv) {
#ifdef FUZZ_PLUGIN_FILES
    for (const char *path : {RIG_LAYOUT_PLUGIN, PATHPOINT_PLUGIN, RIG_CHECK_PLUGIN}) {
        char reason[512];
        if (standin_load(path, reason, sizeof reason) != 1) {
            fprintf(stderr, "%s\n", reason);
            return 1;
        }
    }
#else
    fuzz::register_classes();
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
