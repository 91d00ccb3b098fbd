// Spherical geometry tests of the triangulation (not yet built).
#include "rig_layout.h"
