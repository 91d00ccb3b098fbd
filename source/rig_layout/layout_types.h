// The loudspeaker table's capacities and entry, shared by the object and by
// the geometry (which knows nothing of the host).
#ifndef RIG_TOOLS_LAYOUT_TYPES_H
#define RIG_TOOLS_LAYOUT_TYPES_H

#include "loudspeaker_matrices.h"

// SPEAKER_CAPACITY and TRIPLET_CAPACITY come with the message's layout.
constexpr int PAIR_CAPACITY = SPEAKER_CAPACITY * (SPEAKER_CAPACITY - 1) / 2;

// Single-precision factors nearest to pi/180 and 180/pi.
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float RAD_TO_DEG = 57.29578f;

// One loudspeaker: unit direction vector and the angles in degrees.
struct t_speaker {
    float x;
    float y;
    float z;
    float azimuth;
    float elevation;
};

#endif
