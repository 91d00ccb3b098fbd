// The two triangulations of a three-dimensional layout, as pure geometry:
// each takes the loudspeaker directions and hands its triangles, index
// triples in their order, to a sink. Neither knows the host: the object
// (rig_layout.cpp, triangulate_layout) turns the triples into its list.
#ifndef RIG_TOOLS_TRIANGULATION_H
#define RIG_TOOLS_TRIANGULATION_H

#include "layout_types.h"

// Takes one triangle (0-based indices). Returns 1 to go on, 0 to stop the
// triangulation (the sink could not keep it).
typedef int (*triple_sink)(void *context, int first, int second, int third);

// The greedy selection of the first `count` loudspeakers (1 to
// SPEAKER_CAPACITY): the triplets, each in ascending index order, in
// ascending lexicographic order. Returns 1 when every triplet was taken, 0
// when the sink stopped it.
int select_triplets(const t_speaker *speakers, int count, triple_sink sink, void *context);

// The faces of the convex hull of the first `count` loudspeakers (0 to
// SPEAKER_CAPACITY) that face the listener, split into triangles: each in
// ascending index order, in ascending lexicographic order (hull/). Returns
// 1 when every triangle was taken, 0 when the sink stopped it, and
// HULL_OVERFLOW, handing on nothing, when a table of the hull was too small
// (its capacities, checked at compile time, rule that out).
constexpr int HULL_OVERFLOW = -1;
int hull_triplets(const t_speaker *speakers, int count, triple_sink sink, void *context);

#endif
