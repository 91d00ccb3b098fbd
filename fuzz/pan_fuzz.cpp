// libFuzzer entry over rig_pan: every input is a program of messages (see
// pan_harness.h); a broken promise aborts with the program as text, so that
// libFuzzer keeps the input as a finding.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "pan_harness.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::register_pan_classes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (fuzz::run_pan_program(data, size).empty()) return 0;
    std::string transcript;
    const std::string fault = fuzz::run_pan_program(data, size, &transcript);
    fprintf(stderr, "== program\n%s== broken promise\n%s\n", transcript.c_str(), fault.c_str());
    abort();
}
