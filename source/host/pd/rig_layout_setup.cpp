// Pd's entry of the rig_layout external: the object's own class set-up,
// which makes the Pd class through the host operations. The Pd builds
// compile the plug-in's `main` as rig_layout_main (RIG_LAYOUT_ENTRY).
extern "C" int rig_layout_main(void);

extern "C" __attribute__((visibility("default"))) void rig_layout_setup(void) { rig_layout_main(); }
