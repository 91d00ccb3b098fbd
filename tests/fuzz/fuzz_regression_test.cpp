// The robustness harness outside the fuzzer: for every fuzz target
// (fuzz/targets.def), the programs kept from fuzzing it (tests/fuzz/cases
// for the objects: every finding, once fixed, and the smallest corpus
// program that reaches each console text and each kind of output) and its
// seed programs; then the example and test scripts as programs of the
// objects, and random programs of rig_check and rig_pan, all run through the checks of
// the objects' promises.
#include <dirent.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "standin.h"
#include "targets.h"
#include "test_files.h"

namespace {

// Runs one program of a target; on a broken promise the failure shows it
// as messages.
void expect_kept(const fuzz::fuzz_target &target, const std::vector<uint8_t> &program, const std::string &name) {
    std::string transcript;
    const std::string fault = target.run(program.data(), program.size(), &transcript);
    EXPECT_EQ(fault, "") << target.name << ": " << name << "\n" << transcript;
}

void expect_kept(const std::vector<uint8_t> &program, const std::string &name) {
    expect_kept(*fuzz::find_target("rig"), program, name);
}

bool folder_exists(const std::string &path) {
    DIR *const d = opendir(path.c_str());
    if (d) closedir(d);
    return d != nullptr;
}

class EveryTarget : public testing::TestWithParam<size_t> {
protected:
    const fuzz::fuzz_target &target() const { return fuzz::FUZZ_TARGETS[GetParam()]; }
};

// A target's folder of kept programs may not be there yet; once it is, it
// holds programs.
TEST_P(EveryTarget, KeptProgramsKeepEveryPromise) {
    const std::string folder = std::string(RIG_SOURCE_DIR "/tests/fuzz/") + target().kept;
    const std::vector<std::string> cases = files_in(folder, ".bin");
    if (folder_exists(folder)) {
        ASSERT_FALSE(cases.empty()) << folder;
    }
    for (const std::string &path : cases) {
        const std::string bytes = read_file(path);
        expect_kept(target(), std::vector<uint8_t>(bytes.begin(), bytes.end()), path);
    }
}

TEST_P(EveryTarget, SeedProgramsKeepEveryPromise) {
    const std::vector<std::vector<uint8_t>> seeds = target().seeds();
    ASSERT_FALSE(seeds.empty());
    for (size_t i = 0; i < seeds.size(); ++i) expect_kept(target(), seeds[i], "seed " + std::to_string(i));
}

INSTANTIATE_TEST_SUITE_P(FuzzRegression, EveryTarget, testing::Range<size_t>(0, fuzz::FUZZ_TARGET_COUNT),
                         [](const testing::TestParamInfo<size_t> &each) {
                             return std::string(fuzz::FUZZ_TARGETS[each.param].name);
                         });

TEST(FuzzRegression, TheObjectsProgramsAreKept) {
    EXPECT_FALSE(files_in(RIG_SOURCE_DIR "/tests/fuzz/cases", ".bin").empty());
}

TEST(FuzzRegression, ScriptsKeepEveryPromise) {
    std::vector<std::string> scripts = files_in(RIG_SOURCE_DIR "/examples", ".txt");
    const std::vector<std::string> more = files_in(RIG_SOURCE_DIR "/tests/cross/scripts", ".txt");
    scripts.insert(scripts.end(), more.begin(), more.end());
    ASSERT_FALSE(scripts.empty());
    for (const std::string &path : scripts) expect_kept(fuzz::encode_script_text(read_file(path)), path);
}

// `count` programs of seeded random bytes of a target, 64 to 255 bytes.
void expect_random_programs_kept(const char *name, uint64_t state, int count) {
    const fuzz::fuzz_target &target = *fuzz::find_target(name);
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> program(64 + i % 192);
        for (uint8_t &b : program) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            b = static_cast<uint8_t>(state >> 56);
        }
        expect_kept(target, program, "random program " + std::to_string(i));
    }
}

TEST(FuzzRegression, CheckRandomProgramsKeepEveryPromise) { expect_random_programs_kept("check", 22, 200); }

TEST(FuzzRegression, PanRandomProgramsKeepEveryPromise) { expect_random_programs_kept("pan", 31, 300); }

} // namespace

// Built with FUZZ_PLUGIN_FILES the classes come from the real plug-in files,
// loaded as the host loads them; otherwise from the linked routines.
int main(int argc, char **argv) {
#ifdef FUZZ_PLUGIN_FILES
    for (const char *path : {RIG_LAYOUT_PLUGIN, PATHPOINT_PLUGIN, RIG_CHECK_PLUGIN, RIG_PAN_PLUGIN}) {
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
