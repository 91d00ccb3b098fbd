// The fuzz targets of targets.def: the programs that a libFuzzer target and
// the regression tests run, by name.
#ifndef RIG_TOOLS_FUZZ_TARGETS_H
#define RIG_TOOLS_FUZZ_TARGETS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace fuzz {

struct fuzz_target {
    const char *name;
    std::string (*run)(const uint8_t *data, size_t size, std::string *transcript);
    std::vector<std::vector<uint8_t>> (*seeds)();
    const char *kept; // folder under tests/fuzz/
};

extern const fuzz_target FUZZ_TARGETS[];
extern const size_t FUZZ_TARGET_COUNT;

// The target of that name, or null.
const fuzz_target *find_target(const std::string &name);

} // namespace fuzz

#endif
