// rig_layout: records, constants and the routines its source files share.
// One instance holds the geometry of one loudspeaker array; "bang" turns it
// into the "loudspeaker-matrices" message for a panner downstream.
#ifndef RIG_TOOLS_RIG_LAYOUT_H
#define RIG_TOOLS_RIG_LAYOUT_H

#include "layout_types.h"
#include "max_api.h"

// How "bang" triangulates a three-dimensional layout.
constexpr int TRIANGULATION_GREEDY = 0; // the greedy selection (the default)
constexpr int TRIANGULATION_HULL = 1;   // the faces of the convex hull

// One node of the triplet list: 0-based loudspeaker indices in the
// triplet's own order, the inverse of its direction matrix row by row.
struct t_triplet {
    int indices[3];
    float inverse[9];
    t_triplet *next;
};

// The instance record; the host allocates it and does not clear it. Every
// field but `header`, `outlet` and `lock` is read and written under `lock`
// only: the host may deliver two messages at once.
struct t_rig_layout {
    t_object header;
    int directions_ok;  // 1 when the last direction list parsed completely
    int triplets_ready; // 1 when `triplets` holds the current triangulation
    t_speaker speakers[SPEAKER_CAPACITY];
    t_triplet *triplets; // head of the list; null when empty
    void *outlet;
    int speaker_count;
    int dimension;             // 2, 3, or 0 after a dimension that was neither
    int triangulation;         // TRIANGULATION_GREEDY or TRIANGULATION_HULL ("ls-triangulation")
    unsigned directions_count; // "ls-directions" messages so far: a given triangulation checks it
    t_systhread_mutex lock;
};

// A filled "loudspeaker-matrices" message, sent once the lock is released;
// `buffer` null when there is nothing to send.
struct t_matrices_message {
    t_atom *buffer;
    long count;
};

// Object and messages (rig_layout.cpp).
// Appends one node (0-based indices) at the tail of the list. Returns 1, or
// 0 after reporting an allocation failure (the list is then unchanged).
int append_triplet(int first, int second, int third, t_rig_layout *x);
// Links one new node (0-based indices) at `tail`, the null link that ends
// the list. Returns the node's `next` link, or null after reporting an
// allocation failure (the list is then unchanged).
t_triplet **link_triplet(t_triplet **tail, int first, int second, int third, t_rig_layout *x);
// Releases every node of the list and empties it.
void release_triplets(t_rig_layout *x);

// Panning-data message (panning_message.cpp).
// Takes a buffer of `count` atoms from the host and writes the two header
// atoms; null after reporting an allocation failure.
t_atom *matrices_begin(t_rig_layout *x, long count);
// Sends a filled message through the outlet and releases its buffer.
void matrices_send(t_rig_layout *x, t_matrices_message message);

// Horizontal pairs (horizontal_pairs.cpp).
t_matrices_message pair_matrices(t_rig_layout *x);
// Rewrites the first `count` speakers to signed azimuths and fills `order`
// with their indices in ascending signed azimuth.
void sort_by_azimuth(t_speaker *speakers, int *order, int count);
// Directions (x1, y1, x2, y2) and inverse of the pair at two azimuths in
// degrees; 1 when accepted, 0 (zero inverse) when |D| <= 0.001.
int pair_inverse(float azimuth_first, float azimuth_second, float *inverse, float *direction);

// Triangulates the layout by its method (`triangulation`) into the triplet
// list and sets triplets_ready, also when no triplet is found. The greedy
// selection of no loudspeaker only posts a notice and changes nothing. After
// an allocation failure (reported) the list is empty and triplets_ready is
// 0. Precondition: the list is empty.
void triangulate_layout(t_rig_layout *x);

// Triplet matrices (triplet_matrices.cpp).
t_matrices_message triplet_matrices(t_rig_layout *x);

#endif
