// Pd's entry of the pathpointQX external: the object's own class set-up,
// which makes the Pd class through the host operations.
extern "C" void ext_main(void *);

extern "C" __attribute__((visibility("default"))) void pathpointQX_setup(void) { ext_main(nullptr); }
