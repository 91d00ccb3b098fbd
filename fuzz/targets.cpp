// The table of fuzz targets, made from targets.def (targets.h).
#include "targets.h"

namespace fuzz {

// Each target's functions, as targets.def names them.
#define FUZZ_TARGET(name, run, seeds, kept)                                                                            \
  std::string run(const uint8_t *data, size_t size, std::string *transcript);                                          \
  std::vector<std::vector<uint8_t>> seeds();
#include "targets.def"
#undef FUZZ_TARGET

#define FUZZ_TARGET(name, run, seeds, kept) {#name, run, seeds, kept},
const fuzz_target FUZZ_TARGETS[] = {
#include "targets.def"
};
#undef FUZZ_TARGET

const size_t FUZZ_TARGET_COUNT = sizeof FUZZ_TARGETS / sizeof FUZZ_TARGETS[0];

const fuzz_target *find_target(const std::string &name) {
    for (const fuzz_target &target : FUZZ_TARGETS)
        if (name == target.name) return &target;
    return nullptr;
}

} // namespace fuzz
