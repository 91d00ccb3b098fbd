// Pd's entry of the rig_check external: the object's own class set-up,
// which makes the Pd class through the host operations. The Pd builds
// compile the plug-in's `main` as rig_check_main (RIG_CHECK_ENTRY).
extern "C" int rig_check_main(void);

extern "C" __attribute__((visibility("default"))) void rig_check_setup(void) { rig_check_main(); }
