// Triplet matrices (not yet built): three-dimensional layouts are refused.
#include "rig_layout.h"

void emit_triplet_matrices(t_rig_layout *x) {
    object_error(&x->header, "rig-layout: 3-D layouts are not supported in this build");
}
