// The incremental convex hull (see convex_hull.h).
#include "convex_hull.h"

namespace hull {

bool hull_work::insert(int q) {
    int visible_count = 0;
    for (int k = 0; k < face_count; ++k) {
        // A zero from side() means q lies in the face's plane; that face stays, so no flat
        // triangle is built on it.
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
    // The horizon is copied out first because new_face reuses these slots and overwrites their
    // corners and links.
    for (int k = 0; k < face_count; ++k) {
        if (f[k].visible) {
            f[k].alive = false;
            f[k].visible = false;
            free_faces[free_count++] = k;
        }
    }
    // The horizon is one cycle, so each of its corners starts one edge and ends one; other entries
    // stay unset and unread.
    int starts_at[SPEAKER_CAPACITY];
    int ends_at[SPEAKER_CAPACITY];
    int made[FACE_CAPACITY];
    for (int h = 0; h < horizon_count; ++h) {
        const edge &e = horizon[h];
        const int k = new_face(e.a, e.b, q);
        made[h] = k;
        f[k].nb[0] = e.outer;
        // The outer face runs the shared edge the other way, b to a, and still links to a freed
        // slot until this line.
        f[e.outer].nb[edge_of(e.outer, e.b, e.a)] = k;
        starts_at[e.a] = k;
        ends_at[e.b] = k;
    }
    for (int h = 0; h < horizon_count; ++h) {
        const int k = made[h];
        // With horizon edges 4-7 and 7-2, face (4, 7, q) meets face (7, 2, q) across 7-q.
        f[k].nb[1] = starts_at[f[k].v[1]];
        f[k].nb[2] = ends_at[f[k].v[0]];
    }
    return true;
}

void build_hull(hull_work &w, int third, int fourth, int orientation) {
    // The tetrahedron, every face counter-clockwise seen from outside.
    const int a = 0;
    // Swapping 1 and third flips the base so that fourth lies on its inner side.
    const int b = orientation > 0 ? 1 : third;
    const int c = orientation > 0 ? third : 1;
    const int d = fourth;
    w.new_face(a, b, c);
    w.new_face(b, a, d);
    w.new_face(c, b, d);
    w.new_face(a, c, d);
    w.link_all();
    for (int k = 1; k < w.m && !w.overflow; ++k) {
        // Point 1 is already a corner, so no face sees it and insert changes nothing.
        if (k != third && k != fourth) w.insert(k);
    }
}

} // namespace hull
