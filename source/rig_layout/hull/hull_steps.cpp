// The hull triangulation: the faces of the convex hull of the loudspeaker
// directions, as far as they face the listener (see hull_steps.h), and the
// steps around the hull that make them triplets.
#include "hull_steps.h"

#include <stdint.h>

#include "convex_hull.h"

namespace hull {
namespace {

// Whether the face (a, b, c), counter-clockwise seen from outside, faces
// the listener: the origin strictly on its inner side (exactly), and the
// plane farther from it than rounding could account for (PLANE_DISTANCE_MIN).
bool faces_listener(const point &a, const point &b, const point &c) {
    if (det3_sign(a, b, c) <= 0) return false;
    const double bc_x = b.y * c.z - b.z * c.y, bc_y = b.z * c.x - b.x * c.z, bc_z = b.x * c.y - b.y * c.x;
    const double ca_x = c.y * a.z - c.z * a.y, ca_y = c.z * a.x - c.x * a.z, ca_z = c.x * a.y - c.y * a.x;
    const double ab_x = a.y * b.z - a.z * b.y, ab_y = a.z * b.x - a.x * b.z, ab_z = a.x * b.y - a.y * b.x;
    const double d = a.x * bc_x + a.y * bc_y + a.z * bc_z;
    const double reach = sqrt(bc_x * bc_x + bc_y * bc_y + bc_z * bc_z) + sqrt(ca_x * ca_x + ca_y * ca_y + ca_z * ca_z) +
                         sqrt(ab_x * ab_x + ab_y * ab_y + ab_z * ab_z);
    return d > PLANE_DISTANCE_MIN * reach;
}

// The representative of k's group in a union-find table (`group[k] == k`
// for a representative), halving the path on the way.
int group_root(int *group, int k) {
    while (group[k] != k) k = group[k] = group[group[k]];
    return k;
}

// The lexicographic order of coordinates.
bool before(const point &a, const point &b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

// Whether two float vectors point the same way but for rounding: less than
// SAME_DIRECTION apart (exactly equal vectors always are).
bool same_direction(const point &a, const point &b) {
    const double cx = a.y * b.z - a.z * b.y;
    const double cy = a.z * b.x - a.x * b.z;
    const double cz = a.x * b.y - a.y * b.x;
    const double d = (a.x * b.x + a.y * b.y) + a.z * b.z;
    const double aa = (a.x * a.x + a.y * a.y) + a.z * a.z;
    const double bb = (b.x * b.x + b.y * b.y) + b.z * b.z;
    return d > 0.0 && (cx * cx + cy * cy) + cz * cz <= SAME_DIRECTION * SAME_DIRECTION * aa * bb;
}

// Triangulates the convex polygon of `count` corners (indices into w.p,
// counter-clockwise seen from outside, no three on a line) into w.t.
// The rule: the shortest diagonal first, then the shortest that crosses
// none taken, and so on; lengths are those of the chords between the
// direction vectors, compared after rounding their squares to multiples of
// 2^-20, and among equally long diagonals the one whose endpoints come
// first in the order of coordinates (the smaller endpoint, then the
// larger) is taken first. No loudspeaker number takes part.
void split_polygon(hull_work &w, const int *corner, int count) {
    if (count < 3) return;
    if (count == 3) {
        w.add_triangle(corner[0], corner[1], corner[2]);
        return;
    }
    // Edges and taken diagonals by polygon position, one bit per position.
    uint64_t joined[SPEAKER_CAPACITY] = {};
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        joined[i] |= uint64_t{1} << j;
        joined[j] |= uint64_t{1} << i;
    }
    // blocked[i] bit j: the diagonal (i, j) crosses a taken one.
    uint64_t blocked[SPEAKER_CAPACITY] = {};
    for (int taken = 0; taken < count - 3; ++taken) {
        uint64_t best_key = UINT64_MAX;
        int best_i = -1;
        int best_j = -1;
        for (int i = 0; i < count; ++i) {
            for (int j = i + 2; j < count; ++j) {
                if (i == 0 && j == count - 1) continue;
                if (((joined[i] | blocked[i]) >> j) & 1u) continue;
                const point &a = w.p[corner[i]];
                const point &b = w.p[corner[j]];
                const double dx = a.x - b.x;
                const double dy = a.y - b.y;
                const double dz = a.z - b.z;
                const double chord = (dx * dx + dy * dy) + dz * dz;
                const uint64_t length = static_cast<uint64_t>(chord * CHORD_STEP + 0.5);
                // Point indices follow the order of coordinates.
                const int low = corner[i] < corner[j] ? corner[i] : corner[j];
                const int high = corner[i] < corner[j] ? corner[j] : corner[i];
                const uint64_t key = (length << 16) | (static_cast<uint64_t>(low) << 8) | static_cast<uint64_t>(high);
                if (key < best_key) {
                    best_key = key;
                    best_i = i;
                    best_j = j;
                }
            }
        }
        if (best_i < 0) break;
        joined[best_i] |= uint64_t{1} << best_j;
        joined[best_j] |= uint64_t{1} << best_i;
        // Diagonals with one end strictly inside (best_i, best_j) and the
        // other strictly outside cross it.
        for (int i = best_i + 1; i < best_j; ++i) {
            for (int j = 0; j < count; ++j) {
                if (j > best_i && j < best_j) continue;
                if (j == best_i || j == best_j) continue;
                blocked[i] |= uint64_t{1} << j;
                blocked[j] |= uint64_t{1} << i;
            }
        }
    }
    // In a triangulated convex polygon every three mutually joined corners
    // bound a triangle; taken in position order they keep the orientation.
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (!((joined[i] >> j) & 1u)) continue;
            for (int l = j + 1; l < count; ++l) {
                if (((joined[i] >> l) & 1u) && ((joined[j] >> l) & 1u)) w.add_triangle(corner[i], corner[j], corner[l]);
            }
        }
    }
}

// Steps 3 and 4 for the hull in w.f: merges coplanar faces into polygons,
// splits the kept ones into w.t and marks their corners.
void merge_coplanar_faces(hull_work &w) {
    int group[FACE_CAPACITY];
    for (int k = 0; k < w.face_count; ++k) group[k] = k;
    const auto root = [&group](int k) { return group_root(group, k); };
    for (int k = 0; k < w.face_count; ++k) {
        if (!w.f[k].alive) continue;
        for (int i = 0; i < 3; ++i) {
            const int other = w.f[k].nb[i];
            if (other < k) continue;
            // The vertex of the neighbour off the shared edge.
            const int e = w.edge_of(other, w.f[k].v[(i + 1) % 3], w.f[k].v[i]);
            const int apex = w.f[other].v[(e + 2) % 3];
            if (w.side(k, w.p[apex]) == 0) group[root(other)] = root(k);
        }
    }
    int members[FACE_CAPACITY] = {};
    for (int k = 0; k < w.face_count; ++k) {
        if (w.f[k].alive) ++members[root(k)];
    }
    bool done[FACE_CAPACITY] = {};
    for (int k = 0; k < w.face_count; ++k) {
        if (!w.f[k].alive || done[root(k)]) continue;
        const int g = root(k);
        done[g] = true;
        // Every face of the group lies in the group's plane.
        const face &first = w.f[k];
        if (!faces_listener(w.p[first.v[0]], w.p[first.v[1]], w.p[first.v[2]])) continue;
        if (members[g] == 1) {
            // A triangle face: its three vertices are its corners.
            for (const int v : first.v) w.corner[v] = true;
            w.add_triangle(first.v[0], first.v[1], first.v[2]);
            continue;
        }
        // The boundary of the group: edges to faces of other groups, chained
        // by their start vertex into one counter-clockwise cycle.
        int next_of[SPEAKER_CAPACITY];
        int start = -1;
        int boundary = 0;
        for (int l = 0; l < w.face_count; ++l) {
            if (!w.f[l].alive || root(l) != g) continue;
            for (int i = 0; i < 3; ++i) {
                if (root(w.f[l].nb[i]) == g) continue;
                next_of[w.f[l].v[i]] = w.f[l].v[(i + 1) % 3];
                start = w.f[l].v[i];
                ++boundary;
            }
        }
        int cycle[SPEAKER_CAPACITY];
        int length = 0;
        for (int v = start; length < boundary; v = next_of[v]) {
            cycle[length++] = v;
            if (next_of[v] == start) break;
        }
        int corners[SPEAKER_CAPACITY];
        int corner_count = 0;
        for (int c = 0; c < length; ++c) {
            const int prev = cycle[(c + length - 1) % length];
            const int next = cycle[(c + 1) % length];
            if (!collinear(w.p[prev], w.p[cycle[c]], w.p[next])) corners[corner_count++] = cycle[c];
        }
        for (int c = 0; c < corner_count; ++c) w.corner[corners[c]] = true;
        split_polygon(w, corners, corner_count);
    }
}

// All distinct directions in one plane (at least three not on a line): the
// polygon of their corners, wrapped counter-clockwise as seen from outside
// its kept side, split by the diagonal rule. Nothing when the plane passes
// through the listener.
void split_flat(hull_work &w) {
    int corners[SPEAKER_CAPACITY];
    int count = 0;
    // The first point in coordinate order is a corner of the hull.
    int current = 0;
    do {
        corners[count++] = current;
        int next = current == 0 ? 1 : 0;
        for (int k = 0; k < w.m; ++k) {
            if (k == current || k == next) continue;
            const int s = det3_sign(w.p[current], w.p[next], w.p[k]);
            // On the line beyond the candidate: the farther point is the
            // corner (along a line, coordinate order is position order).
            const bool beyond =
                s == 0 && (before(w.p[current], w.p[next]) ? before(w.p[next], w.p[k]) : before(w.p[k], w.p[next]));
            if (s < 0 || beyond) next = k;
        }
        current = next;
    } while (current != 0 && count < w.m);
    // The wrapping gives det > 0 unless the plane passes through the listener.
    if (count >= 3 && faces_listener(w.p[corners[0]], w.p[corners[1]], w.p[corners[2]])) {
        for (int c = 0; c < count; ++c) w.corner[corners[c]] = true;
        split_polygon(w, corners, count);
    }
}

// Step 5: a point that is no corner, into the triangle whose closed cone
// holds its direction.
void insert_off_corner(hull_work &w, int q) {
    const point &pq = w.p[q];
    for (int k = 0; k < w.triangle_count; ++k) {
        const int a = w.t[k].v[0];
        const int b = w.t[k].v[1];
        const int c = w.t[k].v[2];
        const int s[3] = {det3_sign(w.p[a], w.p[b], pq), det3_sign(w.p[b], w.p[c], pq), det3_sign(w.p[c], w.p[a], pq)};
        if (s[0] < 0 || s[1] < 0 || s[2] < 0) continue;
        const int zeros = (s[0] == 0) + (s[1] == 0) + (s[2] == 0);
        if (zeros == 0) {
            w.t[k] = {{a, b, q}};
            w.add_triangle(b, c, q);
            w.add_triangle(c, a, q);
            return;
        }
        if (zeros > 1) return; // the direction of a corner: not after step 1
        // On the edge (u, v) of this triangle: split it and the triangle on
        // the other side of that edge, if there is one.
        const int e = s[0] == 0 ? 0 : (s[1] == 0 ? 1 : 2);
        const int u = w.t[k].v[e];
        const int v = w.t[k].v[(e + 1) % 3];
        const int opposite = w.t[k].v[(e + 2) % 3];
        w.t[k] = {{u, q, opposite}};
        w.add_triangle(q, v, opposite);
        for (int l = 0; l < w.triangle_count; ++l) {
            for (int i = 0; i < 3; ++i) {
                if (w.t[l].v[i] == v && w.t[l].v[(i + 1) % 3] == u) {
                    const int far = w.t[l].v[(i + 2) % 3];
                    w.t[l] = {{v, q, far}};
                    w.add_triangle(q, u, far);
                    return;
                }
            }
        }
        return;
    }
}

// Step 1: the distinct directions of the first n loudspeakers (0 to
// SPEAKER_CAPACITY) into w.p, in coordinate order, with their loudspeakers
// in w.label; none a corner yet.
void distinct_directions(hull_work &w, const t_speaker *speakers, int n) {
    // Every loudspeaker with a direction, in the order of (coordinates,
    // index).
    point all[SPEAKER_CAPACITY];
    int index[SPEAKER_CAPACITY];
    int count = 0;
    for (int s = 0; s < n; ++s) {
        const point q = {speakers[s].x, speakers[s].y, speakers[s].z};
        if (q.x == 0.0 && q.y == 0.0 && q.z == 0.0) continue; // no direction at all
        int at = count++;
        while (at > 0 && before(q, all[at - 1])) {
            all[at] = all[at - 1];
            index[at] = index[at - 1];
            --at;
        }
        all[at] = q;
        index[at] = s;
    }
    // Groups of the same direction (joined through any member); the first
    // of each group in that order stands for it.
    int group[SPEAKER_CAPACITY];
    for (int k = 0; k < count; ++k) group[k] = k;
    const auto root = [&group](int k) { return group_root(group, k); };
    for (int k = 0; k < count; ++k) {
        for (int l = k + 1; l < count; ++l) {
            if (same_direction(all[k], all[l])) {
                const int a = root(k);
                const int b = root(l);
                group[a > b ? a : b] = a < b ? a : b;
            }
        }
    }
    for (int k = 0; k < count; ++k) {
        if (root(k) != k) continue;
        w.p[w.m] = all[k];
        w.label[w.m] = index[k];
        ++w.m;
    }
    for (int k = 0; k < w.m; ++k) w.corner[k] = false;
}

// Steps 1 to 5 on the first n loudspeakers.
void triangulate(hull_work &w, const t_speaker *speakers, int n) {
    distinct_directions(w, speakers, n);
    if (w.m < 3) return;

    int third = -1;
    for (int k = 2; k < w.m && third < 0; ++k) {
        if (!collinear(w.p[0], w.p[1], w.p[k])) third = k;
    }
    if (third < 0) return; // all on one line: in one plane through the listener
    int fourth = -1;
    int orientation = 0;
    for (int k = third + 1; k < w.m && fourth < 0; ++k) {
        orientation = orient_exact(w.p[0], w.p[1], w.p[third], w.p[k]);
        if (orientation != 0) fourth = k;
    }
    if (fourth < 0) {
        split_flat(w);
    } else {
        build_hull(w, third, fourth, orientation);
        if (w.overflow) return;
        merge_coplanar_faces(w);
    }
    for (int k = 0; k < w.m; ++k) {
        if (!w.corner[k]) insert_off_corner(w, k);
    }
}

// Loudspeaker indices of a triangle (a record, so that copies stay plain
// moves: the sort below moves them often).
struct triple {
    int v[3];
};

// Ascending lexicographic order of index triples.
bool triple_before(const int *a, const int *b) {
    if (a[0] != b[0]) return a[0] < b[0];
    if (a[1] != b[1]) return a[1] < b[1];
    return a[2] < b[2];
}

// Step 6: the triangles as loudspeaker indices, ascending within each, in
// ascending lexicographic order. Returns their number.
int sorted_triples(const hull_work &w, triple *triples) {
    int found = 0;
    for (int k = 0; k < w.triangle_count; ++k) {
        int v[3] = {w.label[w.t[k].v[0]], w.label[w.t[k].v[1]], w.label[w.t[k].v[2]]};
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2 - i; ++j) {
                if (v[j] > v[j + 1]) {
                    const int swap = v[j];
                    v[j] = v[j + 1];
                    v[j + 1] = swap;
                }
            }
        }
        int at = found++;
        while (at > 0 && triple_before(v, triples[at - 1].v)) {
            triples[at] = triples[at - 1];
            --at;
        }
        triples[at] = {{v[0], v[1], v[2]}};
    }
    return found;
}

} // namespace
} // namespace hull

using namespace hull;

// Triangulates the first `count` loudspeakers by the convex hull of their
// directions (see triangulation.h).
int hull_triplets(const t_speaker *speakers, int count, triple_sink sink, void *context) {
    hull_work w;
    triangulate(w, speakers, count);
    if (w.overflow) return HULL_OVERFLOW;

    triple triples[TRIANGLE_CAPACITY];
    const int found = sorted_triples(w, triples);
    for (int k = 0; k < found; ++k) {
        if (sink(context, triples[k].v[0], triples[k].v[1], triples[k].v[2]) != 1) return 0;
    }
    return 1;
}
