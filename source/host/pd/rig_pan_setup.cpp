// Pd's entry of the rig_pan external: the object's own class set-up, which
// makes the Pd class through the host operations. The Pd builds compile the
// plug-in's `main` as rig_pan_main (RIG_PAN_ENTRY).
extern "C" int rig_pan_main(void);

extern "C" __attribute__((visibility("default"))) void rig_pan_setup(void) { rig_pan_main(); }
