// The dense layouts of the tests and the benchmark: clusters, loudspeakers
// just outside a triangle's sides, two rings close together, and
// loudspeakers on one great circle.
#include <cmath>

#include "layout_helpers.h"

using namespace layout_helpers;

namespace {

// The unit vector c of a direction off the poles, and two unit vectors
// across it.
struct frame {
    double c[3];
    double east[3];
    double north[3];
};

frame frame_at(direction centre) {
    frame f;
    unit_of(centre, f.c);
    const double *const c = f.c;
    const double across = std::hypot(c[0], c[1]);
    f.east[0] = -c[1] / across;
    f.east[1] = c[0] / across;
    f.east[2] = 0.0;
    f.north[0] = c[1] * f.east[2] - c[2] * f.east[1];
    f.north[1] = c[2] * f.east[0] - c[0] * f.east[2];
    f.north[2] = c[0] * f.east[1] - c[1] * f.east[0];
    return f;
}

} // namespace

layout cluster(int n, direction centre, double radius, uint64_t seed) {
    layout_random random(seed);
    const frame f = frame_at(centre);
    const double *const c = f.c;
    const double *const east = f.east;
    const double *const north = f.north;
    const double reach = std::tan(radius / DEGREES);
    layout out;
    while (static_cast<int>(out.size()) < n) {
        const double u = random.uniform(-1.0, 1.0);
        const double v = random.uniform(-1.0, 1.0);
        if (u * u + v * v > 1.0) continue;
        out.push_back(direction_of(c[0] + reach * (u * east[0] + v * north[0]),
                                   c[1] + reach * (u * east[1] + v * north[1]),
                                   c[2] + reach * (u * east[2] + v * north[2])));
    }
    return out;
}

layout off_sides(direction centre, double size) {
    const frame f = frame_at(centre);
    const double *const c = f.c;
    const double *const east = f.east;
    const double *const north = f.north;
    const double reach = std::tan(size / DEGREES);
    // The corners, then for each side points at gains from -0.0008 to
    // -0.0013 for the opposite corner, the others sharing the rest.
    const double plane[3][2] = {{0.0, 0.6}, {-0.5, -0.3}, {0.55, -0.35}};
    double corner[3][3];
    layout out;
    for (int k = 0; k < 3; ++k) {
        for (int a = 0; a < 3; ++a) corner[k][a] = c[a] + reach * (plane[k][0] * east[a] + plane[k][1] * north[a]);
        out.push_back(direction_of(corner[k][0], corner[k][1], corner[k][2]));
    }
    for (int k = 0; k < 3; ++k) {
        const int p = (k + 1) % 3;
        const int q = (k + 2) % 3;
        for (int step = 0; step <= 10; ++step) {
            const double g = -0.0008 - 0.00005 * step;
            const double along = 0.2 + 0.06 * step;
            double point[3];
            for (int a = 0; a < 3; ++a) {
                point[a] = g * corner[k][a] + (1.0 - g) * (along * corner[p][a] + (1.0 - along) * corner[q][a]);
            }
            out.push_back(direction_of(point[0], point[1], point[2]));
        }
    }
    return out;
}

layout twin_rings(int n, double elevation, double gap) {
    layout out;
    const int lower = n / 2;
    for (int s = 0; s < lower; ++s) {
        out.push_back({static_cast<float>(-180.0 + 360.0 * s / lower), static_cast<float>(elevation)});
    }
    const int upper = n - lower;
    for (int s = 0; s < upper; ++s) {
        out.push_back({static_cast<float>(-180.0 + 360.0 * (s + 0.5) / upper), static_cast<float>(elevation + gap)});
    }
    return out;
}

layout great_circle(int n, double tilt) {
    layout out;
    const double t = tilt / DEGREES;
    for (int s = 0; s < n; ++s) {
        const double a = 2.0 * 3.14159265358979323846 * s / n;
        if (tilt == 0.0) {
            out.push_back({static_cast<float>(a * DEGREES - (a * DEGREES > 180.0 ? 360.0 : 0.0)), 0.0f});
        } else {
            out.push_back(direction_of(std::cos(a), std::sin(a) * std::cos(t), std::sin(a) * std::sin(t)));
        }
    }
    return out;
}
