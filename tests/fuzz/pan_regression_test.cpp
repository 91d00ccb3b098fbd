// rig_pan's fuzz harness in the ordinary build: the programs kept from
// fuzzing (tests/fuzz/pan/*.bin), the seeds and programs of seeded random
// bytes, checked against the object's promises.
#include <gtest/gtest.h>

#include "pan_harness.h"
#include "test_files.h"

namespace {

void expect_kept(const std::vector<uint8_t> &program, const std::string &name) {
    std::string transcript;
    const std::string fault = fuzz::run_pan_program(program.data(), program.size(), &transcript);
    EXPECT_EQ(fault, "") << name << "\n" << transcript;
}

TEST(PanFuzzRegression, ProgramsKeepEveryPromise) {
    fuzz::register_pan_classes();
    for (const std::string &path : files_in(RIG_SOURCE_DIR "/tests/fuzz/pan", ".bin")) {
        const std::string bytes = read_file(path);
        expect_kept(std::vector<uint8_t>(bytes.begin(), bytes.end()), path);
    }
    const std::vector<std::vector<uint8_t>> seeds = fuzz::pan_seeds();
    for (size_t i = 0; i < seeds.size(); ++i) expect_kept(seeds[i], "seed " + std::to_string(i));
    uint64_t state = 31;
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> program(64 + i % 192);
        for (uint8_t &b : program) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            b = static_cast<uint8_t>(state >> 56);
        }
        expect_kept(program, "random program " + std::to_string(i));
    }
}

} // namespace
