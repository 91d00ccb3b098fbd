// Reading a layout, and the rivals of its regions.
//
// Every region's cone {d : M d >= 0} (M its inverse) lies inside a cap: the
// columns of M's inverse are the cone's edges, their normalised sum the
// cap's centre, the widest edge its radius. A direction whose computed
// gains in region R are all at least 0 lies inside R's cap but for
// rounding; a region whose cap (both widened by RIVAL_MARGIN_RADIANS) does
// not meet R's has a gain below 0 there, so it can never be the region
// whose smallest gain is largest while R's smallest gain is at least 0.
// The caps come from the inverses alone: the bound holds for any message,
// whatever its direction entries say.
#include "pan_layout.h"

#include "max_api.h"

#include <math.h>

namespace {

using ma::arithmetic::cross;
using ma::arithmetic::dot;
using ma::arithmetic::unit_or;

struct region_cap {
    bool fast; // the region is well conditioned and its cap small
    double centre[3];
    double cos_radius; // of the widened radius
    double sin_radius;
};

double dot3(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross3(const double *a, const double *b, double *out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

bool normalise(double *v) {
    const double length = sqrt(dot3(v, v));
    if (!(length > 0.0) || !(length < INFINITY)) return false;
    for (int k = 0; k < 3; ++k) v[k] /= length;
    return true;
}

// The edges of region r's cone: the columns of its inverse's inverse.
// False when the region is too close to degenerate.
bool cone_edges(const ma::panning_region &r, double edges[3][3]) {
    const double *m0 = r.inverse[0], *m1 = r.inverse[1], *m2 = r.inverse[2];
    double det, size;
    if (r.size == 3) {
        cross3(m1, m2, edges[0]);
        cross3(m2, m0, edges[1]);
        cross3(m0, m1, edges[2]);
        det = dot3(m0, edges[0]);
        size = sqrt(dot3(m0, m0)) * sqrt(dot3(m1, m1)) * sqrt(dot3(m2, m2));
    } else {
        det = m0[0] * m1[1] - m0[1] * m1[0];
        const double e[2][3] = {{m1[1], -m1[0], 0.0}, {-m0[1], m0[0], 0.0}};
        for (int k = 0; k < 2; ++k)
            for (int c = 0; c < 3; ++c) edges[k][c] = e[k][c];
        size = sqrt(m0[0] * m0[0] + m0[1] * m0[1]) * sqrt(m1[0] * m1[0] + m1[1] * m1[1]);
    }
    if (!(fabs(det) >= WELL_CONDITIONED_SHARE * size) || !(size < INFINITY)) return false;
    for (int k = 0; k < r.size; ++k) {
        for (int c = 0; c < 3; ++c) edges[k][c] /= det;
        if (!normalise(edges[k])) return false;
    }
    return true;
}

region_cap cap_of(const ma::panning_region &r) {
    region_cap cap{false, {0.0, 0.0, 0.0}, 0.0, 0.0};
    double edges[3][3];
    if (!cone_edges(r, edges)) return cap;
    for (int k = 0; k < r.size; ++k)
        for (int c = 0; c < 3; ++c) cap.centre[c] += edges[k][c];
    if (!normalise(cap.centre)) return cap;
    double least = 1.0;
    for (int k = 0; k < r.size; ++k) {
        const double c = dot3(cap.centre, edges[k]);
        least = c < least ? c : least;
    }
    if (!(least > SMALLEST_CAP_COSINE)) return cap;
    const double sin_r = sqrt(1.0 - least * least);
    // cos and sin of the margin, to double precision (no library call).
    const double sin_m = RIVAL_MARGIN_RADIANS, cos_m = 1.0 - 0.5 * sin_m * sin_m;
    cap.cos_radius = least * cos_m - sin_r * sin_m;
    cap.sin_radius = sin_r * cos_m + least * sin_m;
    cap.fast = true;
    return cap;
}

// Whether region b must be searched beside region a (a with a fast search).
bool rivals(const region_cap &a, const region_cap &b) {
    if (!b.fast) return true;
    // The caps meet when the angle between the centres is at most the sum
    // of the radii (both under 90 degrees).
    const double cos_sum = a.cos_radius * b.cos_radius - a.sin_radius * b.sin_radius;
    return dot3(a.centre, b.centre) >= cos_sum;
}

void note_neighbours(pan_layout &layout) {
    for (int i = 0; i < SPEAKER_CAPACITY; ++i) layout.neighbours[i] = 0;
    for (long i = 0; i < layout.region_count; ++i) {
        const ma::panning_region &r = layout.regions[i];
        for (int a = 0; a < r.size; ++a)
            for (int b = 0; b < r.size; ++b)
                if (r.numbers[a] != r.numbers[b]) layout.neighbours[r.numbers[a] - 1] |= 1ull << (r.numbers[b] - 1);
    }
}

// The rival lists; false without memory.
bool find_rivals(pan_layout &layout) {
    const long n = layout.region_count;
    region_cap *caps =
        n > 0 ? reinterpret_cast<region_cap *>(sysmem_newptr(static_cast<long>(sizeof(region_cap)) * n)) : nullptr;
    if (n > 0 && !caps) return false;
    for (long i = 0; i < n; ++i) caps[i] = cap_of(layout.regions[i]);
    long total = 0;
    for (long i = 0; i < n; ++i) {
        layout.rival_begin[i] = total;
        if (!caps[i].fast) continue;
        for (long j = 0; j < n; ++j) total += rivals(caps[i], caps[j]) ? 1 : 0;
    }
    layout.rival_begin[n] = total;
    layout.rivals =
        total > 0 ? reinterpret_cast<long *>(sysmem_newptr(static_cast<long>(sizeof(long)) * total)) : nullptr;
    if (total > 0 && !layout.rivals) {
        sysmem_freeptr(caps);
        return false;
    }
    long at = 0;
    for (long i = 0; i < n; ++i) {
        if (!caps[i].fast) continue;
        for (long j = 0; j < n; ++j)
            if (rivals(caps[i], caps[j])) layout.rivals[at++] = j;
    }
    sysmem_freeptr(caps);
    return true;
}

// The edges, each pair of loudspeaker numbers once; false without memory.
bool find_edges(pan_layout &layout) {
    const long most = 3 * layout.region_count;
    layout.edge_count = 0;
    layout.edges =
        most > 0 ? reinterpret_cast<pan_edge *>(sysmem_newptr(static_cast<long>(sizeof(pan_edge)) * most)) : nullptr;
    if (most > 0 && !layout.edges) return false;
    // Which pairs have an edge already: bit n - 1 of seen[m - 1].
    unsigned long long seen[SPEAKER_CAPACITY] = {};
    for (long i = 0; i < layout.region_count; ++i) {
        const ma::panning_region &r = layout.regions[i];
        for (int k = 0; k < (r.size == 2 ? 1 : 3); ++k) {
            const int l = (k + 1) % r.size;
            const int m = r.numbers[k] - 1, n = r.numbers[l] - 1;
            if (m == n || (seen[m] >> n & 1u)) continue;
            seen[m] |= 1ull << n;
            seen[n] |= 1ull << m;
            pan_edge &e = layout.edges[layout.edge_count++];
            // The reader checked every direction for unit length: none is 0.
            e.a = unit_or(r.direction[k], r.direction[k]);
            e.b = unit_or(r.direction[l], r.direction[l]);
            e.n = cross(e.a, e.b);
            e.na = cross(e.n, e.a);
            e.nb = cross(e.b, e.n);
            e.nn = dot(e.n, e.n);
            e.region = i;
        }
    }
    return true;
}

} // namespace

long nearest_edge(const pan_layout &layout, const ma::space_direction &d, ma::space_direction &at) {
    // Measured by the cosine to d times |d|: |q| for the projection q of d
    // onto an arc's plane when it falls on the arc, else a . d or b . d.
    long best = -1;
    double best_measure = 0.0;
    bool on_arc = false;
    const double dd = dot(d, d);
    for (long i = 0; i < layout.edge_count; ++i) {
        const pan_edge &e = layout.edges[i];
        const double ca = dot(e.a, d), cb = dot(e.b, d);
        double measure = ca >= cb ? ca : cb;
        bool arc = false;
        if (e.nn > 0.0 && dot(d, e.na) >= 0.0 && dot(d, e.nb) >= 0.0) {
            const double dn = dot(d, e.n);
            const double qq = dd - dn * dn / e.nn;
            if (qq > 0.0) {
                measure = sqrt(qq);
                arc = true;
            }
        }
        if (best < 0 || measure > best_measure) {
            best = i;
            best_measure = measure;
            on_arc = arc;
        }
    }
    if (best < 0) return -1;
    const pan_edge &e = layout.edges[best];
    if (on_arc) {
        const double t = dot(d, e.n) / e.nn;
        at = ma::space_direction{d.x - t * e.n.x, d.y - t * e.n.y, d.z - t * e.n.z};
    } else {
        at = dot(e.a, d) >= dot(e.b, d) ? e.a : e.b;
    }
    return e.region;
}

pan_layout *read_pan_layout(const ma::atom_source &source, layout_reading &result, ma::refusal &why) {
    ma::message_header header;
    result = LAYOUT_REFUSED;
    if (!ma::read_header(source, header, why)) return nullptr;
    result = LAYOUT_NO_MEMORY;
    // One block: the record, the regions, the rivals' starts.
    const long regions_at = static_cast<long>(sizeof(pan_layout));
    const long begins_at = regions_at + static_cast<long>(sizeof(ma::panning_region)) * header.regions;
    const long bytes = begins_at + static_cast<long>(sizeof(long)) * (header.regions + 1);
    char *const block = sysmem_newptr(bytes);
    if (!block) return nullptr;
    pan_layout *const layout = reinterpret_cast<pan_layout *>(block);
    layout->dimension = header.dimension;
    layout->loudspeakers = header.loudspeakers;
    layout->region_count = header.regions;
    layout->regions = reinterpret_cast<ma::panning_region *>(block + regions_at);
    layout->rival_begin = reinterpret_cast<long *>(block + begins_at);
    layout->rivals = nullptr;
    layout->edges = nullptr;
    layout->edge_count = 0;
    layout->users = 1;
    if (!ma::read_regions(source, header, layout->regions, why)) {
        result = LAYOUT_REFUSED;
        free_pan_layout(layout);
        return nullptr;
    }
    if (!find_rivals(*layout) || !find_edges(*layout)) {
        free_pan_layout(layout);
        return nullptr;
    }
    note_neighbours(*layout);
    result = LAYOUT_READ;
    return layout;
}

void free_pan_layout(pan_layout *layout) {
    if (!layout) return;
    sysmem_freeptr(layout->rivals);
    sysmem_freeptr(layout->edges);
    sysmem_freeptr(layout);
}

ma::regions_view view_of(const pan_layout &layout) {
    return ma::regions_view{layout.dimension, layout.loudspeakers, layout.regions, layout.region_count};
}

ma::region_choice choose_region(const pan_layout &layout, const ma::space_direction &d, long hint) {
    if (hint >= 0 && hint < layout.region_count && layout.rival_begin[hint] < layout.rival_begin[hint + 1]) {
        ma::region_choice best{hint, {0.0, 0.0, 0.0}, 0.0};
        best.smallest_gain = ma::region_gains(layout.regions[hint], d, best.gains);
        if (best.smallest_gain >= 0.0) {
            // Every other region has a gain below 0 at d: the first of
            // the largest smallest gains is among the rivals.
            for (long at = layout.rival_begin[hint]; at < layout.rival_begin[hint + 1]; ++at) {
                const long j = layout.rivals[at];
                if (j == hint) continue;
                double gains[3];
                const double least = ma::region_gains(layout.regions[j], d, gains);
                if (least > best.smallest_gain || (least == best.smallest_gain && j < best.region)) {
                    best.region = j;
                    best.smallest_gain = least;
                    for (int k = 0; k < 3; ++k) best.gains[k] = gains[k];
                }
            }
            return best;
        }
    }
    return ma::find_region(view_of(layout), d);
}
