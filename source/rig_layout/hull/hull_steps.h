// Hull triangulation: the faces of the convex hull of the loudspeaker
// directions, as far as they face the listener.
//
// The geometry is that of the float vectors themselves (not exactly of unit
// length). The hull and every sign it rests on are exact (exact_predicates.h,
// convex_hull.h), so coplanar faces are found exactly, and the result is a
// function of the set of directions alone: the points are processed in the
// order of their coordinates, never in the order in which they were listed.
// Three tolerances sit on top of the exact signs, each below: one direction
// for loudspeakers a rounding apart (SAME_DIRECTION), the listener-plane test
// (PLANE_DISTANCE_MIN) and the step of the diagonals' lengths (CHORD_STEP).
//
// Steps (hull_steps.cpp), each a named function:
// 1. distinct_directions: loudspeakers that point the same way but for
//    rounding (less than SAME_DIRECTION apart, joined through any member)
//    count once: the one whose vector comes first in (x, y, z) order stays,
//    the lowest numbered among equal vectors. The others are left out; what
//    stays is sorted by (x, y, z).
// 2. build_hull: the hull, incrementally in that order.
// 3. merge_coplanar_faces: adjacent hull faces in one plane are merged into
//    one polygon. A polygon is kept when the listener (the origin) lies
//    strictly on its inner side; one whose plane passes through the listener
//    (or within PLANE_DISTANCE_MIN of it) or has it on its outer side covers
//    nothing of its own. (split_flat: all directions in one plane.)
// 4. split_polygon: the corners of a kept polygon (its strictly convex
//    vertices) are triangulated by the diagonal rule: a triangle face stays
//    as it is.
// 5. insert_off_corner: a loudspeaker that is not a corner of the hull (it
//    lies on an edge or a face, or just inside, which a vector a rounding
//    short of unit length can) is inserted into the triangle whose cone
//    holds its direction, splitting it in three, or the two triangles beside
//    an edge it lies on in two each. In coordinate order.
// 6. sorted_triples: indices ascending within a triplet, triplets in
//    ascending lexicographic order.
// Working tables are fixed-size locals.
#ifndef RIG_TOOLS_HULL_STEPS_H
#define RIG_TOOLS_HULL_STEPS_H

#include "../triangulation.h"

namespace hull {

// Loudspeakers less than this angle apart (radians) point the same way but
// for rounding: the tops of several azimuths at elevation 90 lie 6e-8
// apart, and no single-precision inverse separates them.
constexpr double SAME_DIRECTION = 1e-6;

// A face counts as passing through the listener when a·(b × c), the
// listener's distance from its plane times the normal's length, is at most
// this times |a × b| + |b × c| + |c × a|: moving each corner by r changes
// a·(b × c) by at most r times that sum, and rounding moves a unit vector of
// the parse by a few units in the last place of each coordinate (under 5e-7
// in length). Three loudspeakers on one great circle, each a rounding off
// it, must not make a face: close together on a tilted circle their plane
// can pass 1e-5 from the listener, which a bound on the distance alone
// would keep as a sliver with inverse entries near 1e8.
constexpr double PLANE_DISTANCE_MIN = 1e-6;

// Diagonal lengths are compared after rounding their squares to multiples
// of 2^-20 (1 / CHORD_STEP), so that diagonals equal but for rounding count
// as equal.
constexpr double CHORD_STEP = 1048576.0;

} // namespace hull

#endif
