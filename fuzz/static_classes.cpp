// Class registration from the linked object routines, for the fuzz target
// and the tests that build the objects into the program itself.
#include "harness.h"

extern "C" int rig_layout_main(void);
extern "C" int rig_check_main(void);
extern "C" int rig_pan_main(void);
extern "C" void ext_main(void *r);

namespace fuzz {

void register_classes() {
    static bool done = false;
    if (done) return;
    done = true;
    rig_layout_main();
    ext_main(nullptr);
    rig_check_main();
    rig_pan_main();
}

} // namespace fuzz
