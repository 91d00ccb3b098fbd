// Hull triangulation: the faces of the convex hull of the loudspeaker
// directions, as far as they face the listener.
//
// The geometry is that of the float vectors themselves (not exactly of unit
// length), and every decision is exact: the signs of the 3 x 3 and 4 x 4
// determinants of float coordinates come from a double-precision estimate
// with a proven error bound and, when that cannot decide, from an exact sum
// of the products (expansion arithmetic). So coplanar faces are found
// exactly, and the result is a function of the set of directions alone:
// the points are processed in the order of their coordinates, never in the
// order in which they were listed.
//
// Steps:
// 1. Directions: loudspeakers that point the same way but for rounding
//    (less than SAME_DIRECTION apart, joined through any member) count once:
//    the one whose vector comes first in (x, y, z) order stays, the lowest
//    numbered among equal vectors. The others are left out; what stays is
//    sorted by (x, y, z).
// 2. The hull, incrementally in that order.
// 3. Adjacent hull faces in one plane are merged into one polygon. A
//    polygon is kept when the listener (the origin) lies strictly on its
//    inner side; one whose plane passes through the listener (or within
//    PLANE_DISTANCE_MIN of it) or has it on its outer side covers nothing of
//    its own.
// 4. The corners of a kept polygon (its strictly convex vertices) are
//    triangulated by the diagonal rule (split_polygon): a triangle face
//    stays as it is.
// 5. A loudspeaker that is not a corner of the hull (it lies on an edge or a
//    face, or just inside, which a vector a rounding short of unit length
//    can) is inserted into the triangle whose cone holds its direction,
//    splitting it in three, or the two triangles beside an edge it lies on
//    in two each. In coordinate order.
// 6. Indices ascending within a triplet, triplets in ascending
//    lexicographic order.
// Working tables are fixed-size locals; the heap holds only the nodes.
#include <math.h>
#include <stdint.h>

#include "triangulation.h"

namespace {

constexpr double UNIT_ROUNDOFF = 0x1p-53;
// The estimates below err by at most 9 (planes) or 7 (determinants) unit
// roundoffs of their magnitude sums; 16 leaves room for the rounding of the
// bound itself.
constexpr double ERROR_FACTOR = 16.0 * UNIT_ROUNDOFF;
// Diagonal lengths are compared after rounding their squares to multiples
// of 2^-20, so that diagonals equal but for rounding count as equal.
constexpr double CHORD_STEP = 1048576.0;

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

// Loudspeakers less than this angle apart (radians) point the same way but
// for rounding: the tops of several azimuths at elevation 90 lie 6e-8
// apart, and no single-precision inverse separates them.
constexpr double SAME_DIRECTION = 1e-6;

constexpr int FACE_CAPACITY = 2 * SPEAKER_CAPACITY + 4;
constexpr int TRIANGLE_CAPACITY = 2 * SPEAKER_CAPACITY;

// ------------------------------------------------------------ exact signs

// A nonoverlapping expansion: its components, smallest magnitude first, add
// up exactly to the value; its sign is that of the last component.
struct expansion {
    double part[64];
    int count = 0;

    // Adds b exactly (Shewchuk's grow-expansion, zero components dropped).
    void add(double b) {
        double q = b;
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const double sum = q + part[i];
            const double b_virtual = sum - q;
            const double a_virtual = sum - b_virtual;
            const double low = (q - a_virtual) + (part[i] - b_virtual);
            q = sum;
            if (low != 0.0) part[kept++] = low;
        }
        if (q != 0.0) part[kept++] = q;
        count = kept;
    }

    // Adds p * q * r exactly for three floats widened to double (negated
    // when `negate`): p * q is exact in double (48 bits), and splitting it in
    // two halves of 26 bits makes each half times r exact too.
    void add_product(double p, double q, double r, bool negate) {
        const double pq = negate ? -(p * q) : p * q;
        const double t = 134217729.0 * pq;
        const double high = t - (t - pq);
        const double low = pq - high;
        add(high * r);
        add(low * r);
    }

    int sign() const { return count == 0 ? 0 : (part[count - 1] > 0.0 ? 1 : -1); }
};

struct point {
    double x, y, z;
};

// Adds det(a, b, c) = a · (b × c) exactly, negated when `negate`.
void add_det3(expansion &e, const point &a, const point &b, const point &c, bool negate) {
    e.add_product(a.x, b.y, c.z, negate);
    e.add_product(a.x, b.z, c.y, !negate);
    e.add_product(a.y, b.z, c.x, negate);
    e.add_product(a.y, b.x, c.z, !negate);
    e.add_product(a.z, b.x, c.y, negate);
    e.add_product(a.z, b.y, c.x, !negate);
}

// Sign of det(a, b, c): positive when c lies on the left of the great
// circle from a to b (seen from outside the sphere), 0 when the three
// directions lie in one plane through the listener.
int det3_sign(const point &a, const point &b, const point &c) {
    const double t[6] = {a.x * b.y * c.z, a.x * b.z * c.y, a.y * b.z * c.x,
                         a.y * b.x * c.z, a.z * b.x * c.y, a.z * b.y * c.x};
    const double value = ((t[0] - t[1]) + (t[2] - t[3])) + (t[4] - t[5]);
    const double magnitude = ((fabs(t[0]) + fabs(t[1])) + (fabs(t[2]) + fabs(t[3]))) + (fabs(t[4]) + fabs(t[5]));
    const double bound = ERROR_FACTOR * magnitude;
    if (value > bound) return 1;
    if (value < -bound) return -1;
    expansion e;
    add_det3(e, a, b, c, false);
    return e.sign();
}

// Sign of det[a - d, b - d, c - d] = det(a,b,c) - det(a,b,d) + det(a,c,d) -
// det(b,c,d), exactly: positive when d lies on the inner side of the face
// (a, b, c) that turns counter-clockwise seen from outside.
int orient_exact(const point &a, const point &b, const point &c, const point &d) {
    expansion e;
    add_det3(e, a, b, c, false);
    add_det3(e, a, b, d, true);
    add_det3(e, a, c, d, false);
    add_det3(e, b, c, d, true);
    return e.sign();
}

// Whether three points lie on one line: then det[a - p, b - p, c - p] is 0
// for every p, that is the normal a × b + b × c + c × a and det(a, b, c) are
// both exactly 0.
bool collinear(const point &a, const point &b, const point &c) {
    // Each component is a sum of six products of two floats, exact in double.
    const auto zero = [](double p0, double p1, double p2, double p3, double p4, double p5) {
        expansion e;
        e.add(p0);
        e.add(-p1);
        e.add(p2);
        e.add(-p3);
        e.add(p4);
        e.add(-p5);
        return e.sign() == 0;
    };
    if (!zero(a.y * b.z, a.z * b.y, b.y * c.z, b.z * c.y, c.y * a.z, c.z * a.y)) return false;
    if (!zero(a.z * b.x, a.x * b.z, b.z * c.x, b.x * c.z, c.z * a.x, c.x * a.z)) return false;
    if (!zero(a.x * b.y, a.y * b.x, b.x * c.y, b.y * c.x, c.x * a.y, c.y * a.x)) return false;
    expansion d;
    add_det3(d, a, b, c, false);
    return d.sign() == 0;
}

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

// ------------------------------------------------------------ the hull

// A hull face (v0, v1, v2), counter-clockwise seen from outside. Edge i runs
// from v[i] to v[i + 1]; nb[i] is the face across it. The plane is kept as
// f(p) = d - n · p = det[v0 - p, v1 - p, v2 - p], with the magnitude sums
// that bound its rounding error.
struct face {
    int v[3];
    int nb[3];
    double nx, ny, nz, d;
    double mx, my, mz, md;
    bool alive;
    bool visible;
};

// A kept triangle, counter-clockwise seen from outside: det(a, b, c) > 0.
struct triangle {
    int v[3];
};

struct hull_work {
    int m = 0;                       // distinct directions
    point p[SPEAKER_CAPACITY];       // in coordinate order
    int label[SPEAKER_CAPACITY];     // their loudspeaker indices
    bool corner[SPEAKER_CAPACITY];   // a corner of a kept polygon
    face f[FACE_CAPACITY];
    int face_count = 0;
    int free_faces[FACE_CAPACITY];
    int free_count = 0;
    triangle t[TRIANGLE_CAPACITY];
    int triangle_count = 0;

    // Sign of f(q) for face k: positive inside, negative outside (visible).
    int side(int k, const point &q) const {
        const face &g = f[k];
        const double value = g.d - ((g.nx * q.x + g.ny * q.y) + g.nz * q.z);
        const double bound = ERROR_FACTOR * (g.md + ((fabs(q.x) * g.mx + fabs(q.y) * g.my) + fabs(q.z) * g.mz));
        if (value > bound) return 1;
        if (value < -bound) return -1;
        return orient_exact(p[g.v[0]], p[g.v[1]], p[g.v[2]], q);
    }

    int new_face(int a, int b, int c) {
        const int k = free_count > 0 ? free_faces[--free_count] : face_count++;
        face &g = f[k];
        g.v[0] = a;
        g.v[1] = b;
        g.v[2] = c;
        g.nb[0] = g.nb[1] = g.nb[2] = -1;
        g.alive = true;
        g.visible = false;
        const point &pa = p[a];
        const point &pb = p[b];
        const point &pc = p[c];
        // n = a × b + b × c + c × a, each product of two floats exact.
        g.nx = ((pa.y * pb.z - pa.z * pb.y) + (pb.y * pc.z - pb.z * pc.y)) + (pc.y * pa.z - pc.z * pa.y);
        g.ny = ((pa.z * pb.x - pa.x * pb.z) + (pb.z * pc.x - pb.x * pc.z)) + (pc.z * pa.x - pc.x * pa.z);
        g.nz = ((pa.x * pb.y - pa.y * pb.x) + (pb.x * pc.y - pb.y * pc.x)) + (pc.x * pa.y - pc.y * pa.x);
        g.mx = ((fabs(pa.y * pb.z) + fabs(pa.z * pb.y)) + (fabs(pb.y * pc.z) + fabs(pb.z * pc.y))) +
               (fabs(pc.y * pa.z) + fabs(pc.z * pa.y));
        g.my = ((fabs(pa.z * pb.x) + fabs(pa.x * pb.z)) + (fabs(pb.z * pc.x) + fabs(pb.x * pc.z))) +
               (fabs(pc.z * pa.x) + fabs(pc.x * pa.z));
        g.mz = ((fabs(pa.x * pb.y) + fabs(pa.y * pb.x)) + (fabs(pb.x * pc.y) + fabs(pb.y * pc.x))) +
               (fabs(pc.x * pa.y) + fabs(pc.y * pa.x));
        const double bcx = pb.y * pc.z - pb.z * pc.y;
        const double bcy = pb.z * pc.x - pb.x * pc.z;
        const double bcz = pb.x * pc.y - pb.y * pc.x;
        g.d = (pa.x * bcx + pa.y * bcy) + pa.z * bcz;
        g.md = (fabs(pa.x) * (fabs(pb.y * pc.z) + fabs(pb.z * pc.y)) +
                fabs(pa.y) * (fabs(pb.z * pc.x) + fabs(pb.x * pc.z))) +
               fabs(pa.z) * (fabs(pb.x * pc.y) + fabs(pb.y * pc.x));
        return k;
    }

    // The edge of face k that runs from a to b, or -1.
    int edge_of(int k, int a, int b) const {
        for (int i = 0; i < 3; ++i) {
            if (f[k].v[i] == a && f[k].v[(i + 1) % 3] == b) return i;
        }
        return -1;
    }

    // Links the faces of a new tetrahedron to each other.
    void link_all() {
        for (int k = 0; k < face_count; ++k) {
            for (int i = 0; i < 3; ++i) {
                const int a = f[k].v[i];
                const int b = f[k].v[(i + 1) % 3];
                for (int l = 0; l < face_count; ++l) {
                    if (l != k && edge_of(l, b, a) >= 0) f[k].nb[i] = l;
                }
            }
        }
    }

    // Adds point q to the hull when some face sees it; false when q lies
    // inside or on the hull (no face has it strictly outside).
    bool insert(int q) {
        int visible_count = 0;
        for (int k = 0; k < face_count; ++k) {
            f[k].visible = f[k].alive && side(k, p[q]) < 0;
            visible_count += f[k].visible;
        }
        if (visible_count == 0) return false;
        // The horizon: edges from a visible face to one that is not.
        struct edge {
            int a, b, outer;
        };
        edge horizon[FACE_CAPACITY];
        int horizon_count = 0;
        for (int k = 0; k < face_count; ++k) {
            if (!f[k].visible) continue;
            for (int i = 0; i < 3; ++i) {
                const int other = f[k].nb[i];
                if (!f[other].visible) horizon[horizon_count++] = {f[k].v[i], f[k].v[(i + 1) % 3], other};
            }
        }
        for (int k = 0; k < face_count; ++k) {
            if (f[k].visible) {
                f[k].alive = false;
                f[k].visible = false;
                free_faces[free_count++] = k;
            }
        }
        int starts_at[SPEAKER_CAPACITY];
        int ends_at[SPEAKER_CAPACITY];
        int made[FACE_CAPACITY];
        for (int h = 0; h < horizon_count; ++h) {
            const edge &e = horizon[h];
            const int k = new_face(e.a, e.b, q);
            made[h] = k;
            f[k].nb[0] = e.outer;
            f[e.outer].nb[edge_of(e.outer, e.b, e.a)] = k;
            starts_at[e.a] = k;
            ends_at[e.b] = k;
        }
        for (int h = 0; h < horizon_count; ++h) {
            const int k = made[h];
            f[k].nb[1] = starts_at[f[k].v[1]];
            f[k].nb[2] = ends_at[f[k].v[0]];
        }
        return true;
    }

    void add_triangle(int a, int b, int c) {
        if (triangle_count < TRIANGLE_CAPACITY) t[triangle_count++] = {{a, b, c}};
    }
};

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

// Step 3 and 4 for the hull in w.f: merges coplanar faces into polygons,
// splits the kept ones into w.t and marks their corners.
void split_faces(hull_work &w) {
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
            const bool beyond = s == 0 && (before(w.p[current], w.p[next]) ? before(w.p[next], w.p[k])
                                                                            : before(w.p[k], w.p[next]));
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
void insert_into_cones(hull_work &w, int q) {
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

// Steps 1 to 5 on the first n loudspeakers (0 to SPEAKER_CAPACITY).
void triangulate(hull_work &w, const t_speaker *speakers, int n) {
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
        // The tetrahedron, every face counter-clockwise seen from outside.
        const int a = 0;
        const int b = orientation > 0 ? 1 : third;
        const int c = orientation > 0 ? third : 1;
        const int d = fourth;
        w.new_face(a, b, c);
        w.new_face(b, a, d);
        w.new_face(c, b, d);
        w.new_face(a, c, d);
        w.link_all();
        for (int k = 1; k < w.m; ++k) {
            if (k != third && k != fourth) w.insert(k);
        }
        split_faces(w);
    }
    for (int k = 0; k < w.m; ++k) {
        if (!w.corner[k]) insert_into_cones(w, k);
    }
}

// Ascending lexicographic order of index triples.
bool triple_before(const int *a, const int *b) {
    if (a[0] != b[0]) return a[0] < b[0];
    if (a[1] != b[1]) return a[1] < b[1];
    return a[2] < b[2];
}

} // namespace

// Triangulates the first `count` loudspeakers by the convex hull of their
// directions (see triangulation.h).
int hull_triplets(const t_speaker *speakers, int count, triple_sink sink, void *context) {
    hull_work w;
    triangulate(w, speakers, count);

    int triples[TRIANGLE_CAPACITY][3];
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
        while (at > 0 && triple_before(v, triples[at - 1])) {
            for (int i = 0; i < 3; ++i) triples[at][i] = triples[at - 1][i];
            --at;
        }
        for (int i = 0; i < 3; ++i) triples[at][i] = v[i];
    }
    for (int k = 0; k < found; ++k) {
        if (sink(context, triples[k][0], triples[k][1], triples[k][2]) != 1) return 0;
    }
    return 1;
}
