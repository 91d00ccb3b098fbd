// Triplet selection (not yet built): leaves the list as it is.
#include "rig_layout.h"

void select_triplets(t_rig_layout *) {}
