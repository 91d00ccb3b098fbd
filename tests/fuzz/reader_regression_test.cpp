// hostrun's readers outside the fuzzer: the inputs kept from fuzzing them
// (tests/fuzz/readers, each named after the fault it found), the hand-made
// seeds and the shipped layout files and scripts, all through the checks of
// what hostrun promises for any input.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "reader_checks.h"
#include "test_files.h"

namespace {

// Every file of the folders, through one check; the folders must not all
// be empty (a wrong path would pass silently).
void expect_all_kept(const std::vector<std::pair<std::string, std::string>> &folders,
                     std::string (*check)(const std::string &)) {
    size_t seen = 0;
    for (const auto &folder : folders)
        for (const std::string &path : files_in(RIG_SOURCE_DIR "/" + folder.first, folder.second)) {
            ++seen;
            EXPECT_EQ(check(read_file(path)), "") << path;
        }
    EXPECT_GT(seen, 0u);
}

TEST(ReaderRegression, LayoutFilesKeepEveryPromise) {
    expect_all_kept({{"tests/fuzz/readers/layout", ""}, {"fuzz/seeds/layout", ""}, {"examples", ".json"}},
                    fuzz::check_layout_file);
}

TEST(ReaderRegression, MessageScriptsKeepEveryPromise) {
    expect_all_kept({{"tests/fuzz/readers/scripts", ""},
                     {"fuzz/seeds/scripts", ""},
                     {"examples", ".txt"},
                     {"tests/cross/scripts", ".txt"}},
                    fuzz::check_message_script);
}

} // namespace

int main(int argc, char **argv) {
    fuzz::register_classes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
