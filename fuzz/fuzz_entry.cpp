// libFuzzer entry over the fuzz target FUZZ_TARGET_NAME of targets.def:
// every input is one of its programs; a broken promise aborts with the
// program as text, so that libFuzzer keeps the input as a finding.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "harness.h"
#include "targets.h"

namespace {

const fuzz::fuzz_target *target = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::register_classes();
    target = fuzz::find_target(FUZZ_TARGET_NAME);
    if (!target) {
        fprintf(stderr, "no fuzz target %s in targets.def\n", FUZZ_TARGET_NAME);
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (target->run(data, size, nullptr).empty()) return 0;
    // Run again for the transcript: every run starts from fresh instances.
    std::string transcript;
    const std::string fault = target->run(data, size, &transcript);
    fprintf(stderr, "== program\n%s== broken promise\n%s\n", transcript.c_str(), fault.c_str());
    abort();
}
