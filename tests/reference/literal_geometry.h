// The four spherical tests of the triangulation, each written out whole
// from the steps of sphere_geometry.h: the reference against which the
// tests check the selection's table-driven forms of them, bit for bit. The
// plug-ins compute the same steps from their tables and link none of these.
#ifndef RIG_TOOLS_TESTS_LITERAL_GEOMETRY_H
#define RIG_TOOLS_TESTS_LITERAL_GEOMETRY_H

#include "sphere_geometry.h"

// The opposite direction.
inline vec3 negated(vec3 u) { return {-u.x, -u.y, -u.z}; }

// Great-circle angle between two directions of any length, 0 to pi.
float arc_angle(vec3 a, vec3 b);

// Height of v_k above the great circle through v_i and v_j per unit of the
// triangle's perimeter: 0 or more, NaN when v_i and v_j are parallel.
// Indices must name loudspeakers of `speakers`.
float triplet_spread(int i, int j, int k, const t_speaker *speakers);

// 1 when the shorter arcs v_i–v_j and v_k–v_l cross away from their ends
// (within ARC_TOLERANCE), else 0.
int arcs_cross(int i, int j, int k, int l, const t_speaker *speakers);

// 1 when a loudspeaker other than i, j, k among the first `count` lies
// inside or on the spherical triangle (i, j, k), else 0.
int speaker_inside(int i, int j, int k, const t_speaker *speakers, int count);

#endif
