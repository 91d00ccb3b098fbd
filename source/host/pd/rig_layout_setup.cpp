// Pd's entry of rig_layout.pd_linux: the object's own class set-up, which
// makes the Pd class through the host operations. The set-up is the
// plug-in's `main`, reached by its symbol name: C++ does not call `main`.
extern "C" int rig_layout_class_setup(void) __asm__("main");

extern "C" __attribute__((visibility("default"))) void rig_layout_setup(void) { rig_layout_class_setup(); }
