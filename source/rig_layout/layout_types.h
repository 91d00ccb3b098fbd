// The loudspeaker table's capacities and entry, shared by the object and by
// the geometry (which knows nothing of the host).
#ifndef RIG_TOOLS_LAYOUT_TYPES_H
#define RIG_TOOLS_LAYOUT_TYPES_H

#include "../math/direction_vector.h"
#include "loudspeaker_matrices.h"

// SPEAKER_CAPACITY and TRIPLET_CAPACITY come with the message's layout.
constexpr int PAIR_CAPACITY = SPEAKER_CAPACITY * (SPEAKER_CAPACITY - 1) / 2;

// One loudspeaker: unit direction vector and the angles in degrees.
struct t_speaker {
    float x;
    float y;
    float z;
    float azimuth;
    float elevation;
};

// Sets the unit vector of `s` from its azimuth and elevation.
inline void set_unit_vector(t_speaker &s) {
    const vec3 v = direction_vector(s.azimuth, s.elevation);
    s.x = v.x;
    s.y = v.y;
    s.z = v.z;
}

#endif
