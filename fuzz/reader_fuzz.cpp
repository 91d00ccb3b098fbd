// libFuzzer entry over one of hostrun's readers, the check READER_CHECK of
// reader_checks.h (check_layout_file or check_message_script): every input
// is a file for that reader; a broken promise aborts with its description,
// so that libFuzzer keeps the input as a finding.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "harness.h"
#include "reader_checks.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::register_classes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string fault = fuzz::READER_CHECK(std::string(reinterpret_cast<const char *>(data), size));
    if (fault.empty()) return 0;
    fprintf(stderr, "== broken promise\n%s\n", fault.c_str());
    abort();
}
