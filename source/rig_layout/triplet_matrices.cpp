// Triplet matrices: the inverse of every triplet's direction matrix, stored
// in its node and sent in one "loudspeaker-matrices" message.
#include "rig_layout.h"

namespace {

constexpr long TRIPLET_ATOMS = 21;

// 1 when all nine entries of the stored inverse are finite, else 0 (a
// degenerate triplet: D = 0 gives infinities or NaN). v - v is +0 for a
// finite v and NaN for an infinity or NaN, so the sum of the nine is 0
// exactly when all are finite.
int inverse_is_finite(const t_triplet &node) {
    float sum = 0.0f;
    for (const float v : node.inverse) sum += v - v;
    return sum == 0.0f ? 1 : 0;
}

// The inverse of the matrix whose columns are the directions of the
// triplet's three loudspeakers, row by row, into node.inverse; no test of D.
void compute_inverse(t_triplet &node, const t_speaker *speakers) {
    const t_speaker &a = speakers[node.indices[0]];
    const t_speaker &b = speakers[node.indices[1]];
    const t_speaker &c = speakers[node.indices[2]];
    const float m1 = b.y * c.z - b.z * c.y;
    const float m2 = b.x * c.z - c.x * b.z;
    const float m3 = b.x * c.y - c.x * b.y;
    const float d = (a.x * m1 - a.y * m2) + a.z * m3;
    const float r = static_cast<float>(1.0 / static_cast<double>(d));
    float *const inv = node.inverse;
    inv[0] = m1 * r;
    inv[1] = (b.z * c.x - b.x * c.z) * r;
    inv[2] = (b.x * c.y - b.y * c.x) * r;
    inv[3] = (c.y * a.z - c.z * a.y) * r;
    inv[4] = (c.z * a.x - c.x * a.z) * r;
    inv[5] = (c.x * a.y - c.y * a.x) * r;
    inv[6] = (a.y * b.z - a.z * b.y) * r;
    inv[7] = (a.z * b.x - a.x * b.z) * r;
    inv[8] = (a.x * b.y - a.y * b.x) * r;
}

// Writes the 21 atoms of one triplet's record, its inverse already stored.
void write_record(t_atom *out, const t_triplet &node, const t_speaker *speakers) {
    const t_speaker &a = speakers[node.indices[0]];
    const t_speaker &b = speakers[node.indices[1]];
    const t_speaker &c = speakers[node.indices[2]];
    for (int k = 0; k < 3; ++k) atom_setlong(out++, node.indices[k] + 1);
    for (int e = 0; e < 9; ++e) atom_setfloat(out++, node.inverse[e]);
    const float directions[9] = {a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z};
    for (const float v : directions) atom_setfloat(out++, v);
}

} // namespace

// Computes and stores the inverse of every triplet of the list, then sends
// the header and one record per triplet in list order. A triplet whose
// inverse is not finite is reported and left out of the message; with no
// triplet left (or none at all) nothing is sent. Precondition: the list's
// indices name loudspeakers of the layout (the list's builders check them).
void emit_triplet_matrices(t_rig_layout *x) {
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
        return;
    }
    // More records would overflow the host's 16-bit atom count.
    if (kept > TRIPLET_CAPACITY) {
        object_error(&x->header, "rig-layout: Too many loudspeaker triplets! %d found, at most %d",
                     static_cast<int>(kept), TRIPLET_CAPACITY);
        return;
    }
    const long count = 2 + TRIPLET_ATOMS * kept;
    t_atom *const buffer = matrices_begin(x, count);
    if (!buffer) return;
    t_atom *out = buffer + 2;
    // Where every inverse is finite (the rule), none needs testing again.
    const bool all_finite = kept == nodes;
    for (const t_triplet *node = x->triplets; node; node = node->next) {
        if (!all_finite && inverse_is_finite(*node) != 1) continue;
        write_record(out, *node, x->speakers);
        out += TRIPLET_ATOMS;
    }
    matrices_send(x, buffer, count);
}
