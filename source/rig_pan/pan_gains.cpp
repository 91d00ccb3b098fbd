#include "pan_gains.h"

#include "../math/direction_vector.h"

#include <math.h>

namespace {

constexpr float TURN_DEGREES = 360.0f;

// The directions on the rings of a 3-D spread source: ring j (1-based)
// holds 6 j of them, from ring_start(j) on.
constexpr int RING_DIRECTIONS = SPREAD_DIRECTIONS_3D - 1;
float ring_cos[RING_DIRECTIONS];
float ring_sin[RING_DIRECTIONS];

constexpr int ring_start(int j) { return SPREAD_RING_STEP * (j - 1) * j / 2; }

// Where d lies within AT_LOUDSPEAKER_RADIANS of a loudspeaker of r: its
// row, else -1.
int loudspeaker_at(const ma::panning_region &r, const ma::space_direction &d) {
    // The chord c of two unit vectors and their cosine: 1 - cos = c^2 / 2.
    constexpr double COSINE_FLOOR = 1.0 - 0.5 * AT_LOUDSPEAKER_RADIANS * AT_LOUDSPEAKER_RADIANS;
    const double dd = d.x * d.x + d.y * d.y + d.z * d.z;
    for (int k = 0; k < r.size; ++k) {
        const ma::space_direction &v = r.direction[k];
        const double dv = d.x * v.x + d.y * v.y + d.z * v.z;
        const double vv = v.x * v.x + v.y * v.y + v.z * v.z;
        if (dv > 0.0 && dv >= COSINE_FLOOR * sqrt(dd * vv)) return k;
    }
    return -1;
}

// Adds the powers of a point source at d (summing to 1, or nothing when no
// region gives it a gain) to `power`; returns the region that holds d (the
// next search's start), -1 in a hole.
long add_point(const pan_layout &layout, const ma::space_direction &d, long hint, double *power) {
    const ma::region_choice c = choose_region(layout, d, hint);
    const long held = c.smallest_gain < 0.0 ? -1 : c.region;
    double g[3] = {c.gains[0], c.gains[1], c.gains[2]};
    ma::space_direction at = d;
    const long region = held < 0 && c.region >= 0 ? nearest_edge(layout, d, at) : c.region;
    if (region < 0) return held;
    const ma::panning_region &r = layout.regions[region];
    if (held < 0) ma::region_gains(r, at, g);
    const int alone = loudspeaker_at(r, at);
    double largest = 0.0;
    for (int k = 0; k < r.size; ++k) {
        g[k] = alone >= 0 ? (k == alone ? 1.0 : 0.0) : (g[k] > 0.0 ? g[k] : 0.0);
        largest = g[k] > largest ? g[k] : largest;
    }
    if (!(largest > 0.0)) return held;
    // Scaled by the largest first, so that no square overflows.
    double sum = 0.0;
    for (int k = 0; k < r.size; ++k) {
        g[k] = largest < INFINITY ? g[k] / largest : (g[k] == INFINITY ? 1.0 : 0.0);
        sum += g[k] * g[k];
    }
    for (int k = 0; k < r.size; ++k) power[r.numbers[k] - 1] += g[k] * g[k] / sum;
    return held;
}

ma::space_direction vector_of(float cos_a, float sin_a, float cos_e, float sin_e) {
    return ma::space_direction{static_cast<double>(cos_a * cos_e), static_cast<double>(sin_a * cos_e),
                               static_cast<double>(sin_e)};
}

// The rings around the source in 3-D; returns the source's own region.
long add_spread_3d(const pan_layout &layout, const pan_source &source, float spread, long hint, double *power) {
    const float a = source.azimuth * DEG_TO_RAD, e = source.elevation * DEG_TO_RAD;
    const float ca = rounded_cosf(a), sa = rounded_sinf(a), ce = rounded_cosf(e), se = rounded_sinf(e);
    const ma::space_direction d = vector_of(ca, sa, ce, se);
    // Towards greater azimuth and towards greater elevation.
    const ma::space_direction east{-static_cast<double>(sa), static_cast<double>(ca), 0.0};
    const ma::space_direction north{-static_cast<double>(ca * se), -static_cast<double>(sa * se),
                                    static_cast<double>(ce)};
    const long own = add_point(layout, d, hint, power);
    long previous = hint == PLAIN_SEARCH ? hint : own;
    for (int j = 1; j <= SPREAD_RINGS; ++j) {
        const float radius = spread * (static_cast<float>(j) / static_cast<float>(2 * SPREAD_RINGS)) * DEG_TO_RAD;
        const double cr = rounded_cosf(radius), sr = rounded_sinf(radius);
        for (int m = 0; m < SPREAD_RING_STEP * j; ++m) {
            const double cp = ring_cos[ring_start(j) + m], sp = ring_sin[ring_start(j) + m];
            const double ex = cp * east.x + sp * north.x, ey = cp * east.y + sp * north.y, ez = sp * north.z;
            const ma::space_direction p{cr * d.x + sr * ex, cr * d.y + sr * ey, cr * d.z + sr * ez};
            const long region = add_point(layout, p, previous, power);
            previous = previous == PLAIN_SEARCH ? PLAIN_SEARCH : region;
        }
    }
    return own;
}

// The directions along the circle in 2-D; returns the source's own region.
long add_spread_2d(const pan_layout &layout, const pan_source &source, float spread, long hint, double *power) {
    const long own = add_point(layout, source_vector(2, source), hint, power);
    long previous = hint == PLAIN_SEARCH ? hint : own;
    for (int j = 1; j <= SPREAD_STEPS; ++j) {
        const float offset = spread * (static_cast<float>(j) / static_cast<float>(2 * SPREAD_STEPS));
        for (int side = -1; side <= 1; side += 2) {
            const pan_source s{source.azimuth + static_cast<float>(side) * offset, 0.0f};
            const long region = add_point(layout, source_vector(2, s), previous, power);
            previous = previous == PLAIN_SEARCH ? PLAIN_SEARCH : region;
        }
    }
    return own;
}

// Hands the power of the imaginary loudspeakers to their recipients.
void share_out(const pan_settings &settings, int count, double *power) {
    for (int n = 0; n < count; ++n) {
        if (!(settings.imaginary >> n & 1u)) continue;
        const speaker_bits to = settings.recipients[n];
        const double lost = power[n];
        power[n] = 0.0;
        if (to == 0) continue;
        int shares = 0;
        for (speaker_bits rest = to; rest; rest &= rest - 1) ++shares;
        const double share = lost / static_cast<double>(shares);
        for (int m = 0; m < count; ++m)
            if (to >> m & 1u) power[m] += share;
    }
}

} // namespace

void pan_prepare() {
    for (int j = 1; j <= SPREAD_RINGS; ++j) {
        const float step = TURN_DEGREES / static_cast<float>(SPREAD_RING_STEP * j);
        for (int m = 0; m < SPREAD_RING_STEP * j; ++m) {
            const float phi = static_cast<float>(m) * step * DEG_TO_RAD;
            ring_cos[ring_start(j) + m] = rounded_cosf(phi);
            ring_sin[ring_start(j) + m] = rounded_sinf(phi);
        }
    }
}

// As rig_layout makes a loudspeaker's unit vector (direction_vector), so that
// a source at a loudspeaker's angles lies on it.
ma::space_direction source_vector(int dimension, const pan_source &source) {
    const vec3 v = direction_vector(source.azimuth, dimension == 2 ? 0.0f : source.elevation);
    return ma::space_direction{v.x, v.y, v.z};
}

void share_imaginary(const pan_layout &layout, speaker_bits imaginary, speaker_bits recipients[SPEAKER_CAPACITY]) {
    for (int n = 0; n < SPEAKER_CAPACITY; ++n) {
        recipients[n] = 0;
        if (!(imaginary >> n & 1u) || n >= layout.loudspeakers) continue;
        // Out through the regions, on through the imaginary loudspeakers met.
        speaker_bits seen = 1ull << n, frontier = seen;
        while (frontier) {
            int m = 0;
            while (!(frontier >> m & 1u)) ++m;
            frontier &= frontier - 1;
            const speaker_bits fresh = layout.neighbours[m] & ~seen;
            seen |= fresh;
            recipients[n] |= fresh & ~imaginary;
            frontier |= fresh & imaginary;
        }
    }
}

void pan_gains(const pan_layout &layout, const pan_settings &settings, const pan_source &source, long hint,
               speaker_gains &out) {
    double power[SPEAKER_CAPACITY];
    const int count = layout.loudspeakers;
    for (int n = 0; n < count; ++n) power[n] = 0.0;
    if (settings.spread == 0.0f)
        out.region = add_point(layout, source_vector(layout.dimension, source), hint, power);
    else if (layout.dimension == 2)
        out.region = add_spread_2d(layout, source, settings.spread, hint, power);
    else
        out.region = add_spread_3d(layout, source, settings.spread, hint, power);
    if (settings.imaginary) share_out(settings, count, power);
    out.count = count;
    double total = 0.0;
    for (int n = 0; n < count; ++n) {
        if (settings.normalisation == NORMALISE_AMPLITUDE && power[n] > 0.0) power[n] = sqrt(power[n]);
        total += power[n];
    }
    for (int n = 0; n < count; ++n) {
        double g = total > 0.0 && power[n] > 0.0 ? power[n] / total : 0.0;
        if (settings.normalisation == NORMALISE_POWER && g > 0.0) g = sqrt(g);
        out.gain[n] = static_cast<float>(g);
    }
}
