// The convex hull of the distinct loudspeaker directions, built
// incrementally with the exact predicates. Its tables are fixed-size, their
// capacities checked against SPEAKER_CAPACITY at compile time.
#ifndef RIG_TOOLS_HULL_CONVEX_HULL_H
#define RIG_TOOLS_HULL_CONVEX_HULL_H

#include "../layout_types.h"
#include "exact_predicates.h"

namespace hull {

// A hull of m points has at most 2m - 4 faces; the incremental build frees
// the faces a point sees before it makes the new ones, so no more are alive
// at once. The kept triangles cover part of the hull with its points as
// corners (a split adds as many as it removes, plus two), at most 2m - 4
// too. A horizon is a cycle of hull vertices.
constexpr int FACE_CAPACITY = 2 * SPEAKER_CAPACITY + 4;
constexpr int TRIANGLE_CAPACITY = 2 * SPEAKER_CAPACITY;
static_assert(FACE_CAPACITY >= 2 * SPEAKER_CAPACITY - 4, "a hull of SPEAKER_CAPACITY points has more faces");
static_assert(TRIANGLE_CAPACITY >= 2 * SPEAKER_CAPACITY - 4, "a triangulation of SPEAKER_CAPACITY points has more");
static_assert(SPEAKER_CAPACITY <= FACE_CAPACITY, "a horizon may hold every point");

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
    int m = 0;                     // distinct directions
    point p[SPEAKER_CAPACITY];     // in coordinate order
    int label[SPEAKER_CAPACITY];   // their loudspeaker indices
    bool corner[SPEAKER_CAPACITY]; // a corner of a kept polygon
    face f[FACE_CAPACITY];
    int face_count = 0;
    int free_faces[FACE_CAPACITY];
    int free_count = 0;
    triangle t[TRIANGLE_CAPACITY];
    int triangle_count = 0;
    bool overflow = false; // a table was too small: the result is void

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
        if (free_count == 0 && face_count == FACE_CAPACITY) {
            overflow = true;
            return 0;
        }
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
    bool insert(int q);

    // Keeps a triangle; a full table (which the capacities rule out) marks
    // the work overflowed instead of dropping it silently.
    void add_triangle(int a, int b, int c) {
        if (triangle_count < TRIANGLE_CAPACITY) {
            t[triangle_count++] = {{a, b, c}};
        } else {
            overflow = true;
        }
    }
};

// Builds the hull of w.p[0 .. w.m - 1] from the tetrahedron of the points
// 0, 1, third and fourth (fourth off the plane of the first three, on the
// side `orientation`), then every other point in order.
void build_hull(hull_work &w, int third, int fourth, int orientation);

} // namespace hull

#endif
