// Triplet matrices: the inverse of every triplet's direction matrix, stored
// in its node and sent in one "loudspeaker-matrices" message.
#include <stdint.h>

#include "rig_layout.h"
#include "selection/lanes.h"

namespace {

// 1 when all nine entries of the stored inverse are finite, else 0 (a
// degenerate triplet: D = 0 gives infinities or NaN). A float is not finite
// when its exponent bits are all set, and exactly then adding 1 to its
// exponent field carries into the sign bit.
// The first eight are taken four at a time.
int inverse_is_finite(const t_triplet &node) {
    typedef uint32_t bits4 __attribute__((vector_size(16)));
    static_assert(sizeof node.inverse == 9 * sizeof(uint32_t), "nine floats of 32 bits");
    bits4 low;
    bits4 high;
    uint32_t last;
    __builtin_memcpy(&low, node.inverse, sizeof low);
    __builtin_memcpy(&high, node.inverse + 4, sizeof high);
    __builtin_memcpy(&last, node.inverse + 8, sizeof last);
    const bits4 carried4 = ((low & 0x7f800000u) + 0x00800000u) | ((high & 0x7f800000u) + 0x00800000u);
    const uint32_t carried =
        carried4[0] | carried4[1] | carried4[2] | carried4[3] | ((last & 0x7f800000u) + 0x00800000u);
    return (carried & 0x80000000u) ? 0 : 1;
}

using greedy::float4;
using greedy::packed_cross;

// A loudspeaker's x, y, z, and its azimuth in the fourth lane, which no
// result uses (each row's fourth lane is overwritten or left unstored).
inline float4 direction4(const t_speaker &s) { return float4{s.x, s.y, s.z, s.azimuth}; }

// The inverse of the matrix whose columns are the directions of the
// triplet's three loudspeakers, row by row, into node.inverse; no test of D.
// Rows (b × c) r, (c × a) r and (a × b) r, three lanes at a time: each entry
// is b_z c_x - b_x c_z and the like, the products' order within a product
// being of no consequence. D = (a_x m1 - a_y m2) + a_z m3 with m2 = b_x c_z
// - c_x b_z, taken as written (m1 and m3 are the first row's ends).
void compute_inverse(t_triplet &node, const t_speaker *speakers) {
    const t_speaker &a = speakers[node.indices[0]];
    const t_speaker &b = speakers[node.indices[1]];
    const t_speaker &c = speakers[node.indices[2]];
    const float4 bc = packed_cross(direction4(b), direction4(c));
    const float4 ca = packed_cross(direction4(c), direction4(a));
    const float4 ab = packed_cross(direction4(a), direction4(b));
    const float m1 = bc[0];
    const float m2 = b.x * c.z - c.x * b.z;
    const float m3 = bc[2];
    const float d = (a.x * m1 - a.y * m2) + a.z * m3;
    const float r = static_cast<float>(1.0 / static_cast<double>(d));
    const float4 rows[3] = {bc * r, ca * r, ab * r};
    // Each row's fourth lane is overwritten by the next row's first; the
    // last row's three alone, as the node's link follows.
    float *const inv = node.inverse;
    __builtin_memcpy(inv, &rows[0], sizeof(float4));
    __builtin_memcpy(inv + 3, &rows[1], sizeof(float4));
    __builtin_memcpy(inv + 6, &rows[2], 3 * sizeof(float));
}

// Writes the TRIPLET_ATOMS atoms of one triplet's record, its inverse
// already stored.
void write_record(t_atom *out, const t_triplet &node, const t_speaker *speakers) {
    const t_speaker &a = speakers[node.indices[0]];
    const t_speaker &b = speakers[node.indices[1]];
    const t_speaker &c = speakers[node.indices[2]];
    // Written out: the calls then take their values straight from the node
    // and the loudspeakers.
    atom_setlong(out, node.indices[0] + 1);
    atom_setlong(out + 1, node.indices[1] + 1);
    atom_setlong(out + 2, node.indices[2] + 1);
    const float *const inv = node.inverse;
    atom_setfloat(out + 3, inv[0]);
    atom_setfloat(out + 4, inv[1]);
    atom_setfloat(out + 5, inv[2]);
    atom_setfloat(out + 6, inv[3]);
    atom_setfloat(out + 7, inv[4]);
    atom_setfloat(out + 8, inv[5]);
    atom_setfloat(out + 9, inv[6]);
    atom_setfloat(out + 10, inv[7]);
    atom_setfloat(out + 11, inv[8]);
    atom_setfloat(out + 12, a.x);
    atom_setfloat(out + 13, b.x);
    atom_setfloat(out + 14, c.x);
    atom_setfloat(out + 15, a.y);
    atom_setfloat(out + 16, b.y);
    atom_setfloat(out + 17, c.y);
    atom_setfloat(out + 18, a.z);
    atom_setfloat(out + 19, b.z);
    atom_setfloat(out + 20, c.z);
}

} // namespace

// Computes and stores the inverse of every triplet of the list, then fills
// the message: the header and one record per triplet in list order. A
// triplet whose inverse is not finite is reported and left out of the
// message; with no triplet left (or none at all) there is nothing to send. Precondition: the list's
// indices name loudspeakers of the layout (the list's builders check them).
t_matrices_message triplet_matrices(t_rig_layout *x) {
    long kept = 0;
    long nodes = 0;
    for (t_triplet *node = x->triplets; node; node = node->next) {
        ++nodes;
        compute_inverse(*node, x->speakers);
        if (inverse_is_finite(*node) == 1) {
            ++kept;
        } else {
            object_error(&x->header, "rig-layout: Loudspeaker triplet %d %d %d is degenerate, left out",
                         node->indices[0] + 1, node->indices[1] + 1, node->indices[2] + 1);
        }
    }
    if (kept == 0) {
        object_error(&x->header, "rig-layout: Not valid 3-D configuration\n");
        return {nullptr, 0};
    }
    // More records would overflow the host's 16-bit atom count.
    if (kept > TRIPLET_CAPACITY) {
        object_error(&x->header, "rig-layout: Too many loudspeaker triplets! %d found, at most %d",
                     static_cast<int>(kept), TRIPLET_CAPACITY);
        return {nullptr, 0};
    }
    const long count = matrices_atom_count(3, kept);
    t_atom *const buffer = matrices_begin(x, count);
    if (!buffer) return {nullptr, 0};
    t_atom *out = buffer + MATRICES_HEADER_ATOMS;
    // Where every inverse is finite (the rule), none needs testing again.
    const bool all_finite = kept == nodes;
    for (const t_triplet *node = x->triplets; node; node = node->next) {
        if (!all_finite && inverse_is_finite(*node) != 1) continue;
        write_record(out, *node, x->speakers);
        out += TRIPLET_ATOMS;
    }
    return {buffer, count};
}
