#include "pan_reference.h"

#include <cmath>

namespace pan_reference {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double AT_SPEAKER = 1e-5;

double dot(const double3 &a, const double3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Solves sum_k g_k v_k = d for the region's loudspeaker vectors (Cramer).
std::vector<double> solve(const speaker_layout &layout, const std::vector<int> &region, const double3 &d) {
    if (region.size() == 2) {
        const double3 &a = layout.speakers[region[0] - 1], &b = layout.speakers[region[1] - 1];
        const double det = a[0] * b[1] - a[1] * b[0];
        return {(d[0] * b[1] - d[1] * b[0]) / det, (a[0] * d[1] - a[1] * d[0]) / det};
    }
    const double3 &a = layout.speakers[region[0] - 1], &b = layout.speakers[region[1] - 1],
                  &c = layout.speakers[region[2] - 1];
    auto det3 = [](const double3 &p, const double3 &q, const double3 &r) {
        return p[0] * (q[1] * r[2] - q[2] * r[1]) - q[0] * (p[1] * r[2] - p[2] * r[1]) +
               r[0] * (p[1] * q[2] - p[2] * q[1]);
    };
    const double det = det3(a, b, c);
    return {det3(d, b, c) / det, det3(a, d, c) / det, det3(a, b, d) / det};
}

// Powers (summing to 1, or all 0) of a point source at d.
std::vector<double> point_powers(const speaker_layout &layout, const double3 &d, double *best_out, double *second_out) {
    std::vector<double> power(layout.speakers.size(), 0.0);
    int chosen = -1;
    double best = -INFINITY, second = -INFINITY;
    std::vector<double> chosen_gains;
    for (size_t i = 0; i < layout.regions.size(); ++i) {
        std::vector<double> g = solve(layout, layout.regions[i], d);
        double least = INFINITY;
        for (double v : g) least = std::fmin(least, v);
        if (least > best) {
            second = best;
            best = least;
            chosen = static_cast<int>(i);
            chosen_gains = g;
        } else if (least > second) {
            second = least;
        }
    }
    double3 at = d;
    if (best < 0) {
        // A hole: the gains at the nearest point of any region's edges
        // (arcs between two of its loudspeakers), searched on a fine grid
        // of each arc and then refined.
        double nearest = -INFINITY;
        second = -INFINITY;
        chosen = -1;
        std::vector<std::pair<double, double3>> candidates;
        for (size_t i = 0; i < layout.regions.size(); ++i) {
            const std::vector<int> &r = layout.regions[i];
            double here = -INFINITY;
            double3 best_point{};
            for (size_t k = 0; k < r.size(); ++k) {
                if (r.size() == 2 && k == 1) break;
                const double3 &a = layout.speakers[r[k] - 1], &b = layout.speakers[r[(k + 1) % r.size()] - 1];
                // The great circle's point nearest d, if it lies on the
                // arc (its angles to a and b add up to the arc's), else
                // the nearer end.
                auto angle = [](const double3 &u, const double3 &v) {
                    return std::acos(std::fmax(-1.0, std::fmin(1.0, dot(u, v) / std::sqrt(dot(u, u) * dot(v, v)))));
                };
                const double3 n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
                const double t = dot(d, n) / dot(n, n);
                double3 p{d[0] - t * n[0], d[1] - t * n[1], d[2] - t * n[2]};
                const double lp = std::sqrt(dot(p, p));
                if (lp > 1e-12 && std::fabs(angle(a, p) + angle(p, b) - angle(a, b)) < 1e-9) {
                    for (double &c : p) c /= lp;
                } else {
                    p = dot(a, d) >= dot(b, d) ? a : b;
                }
                if (dot(p, d) > here) here = dot(p, d), best_point = p;
            }
            candidates.push_back({here, best_point});
            if (here > nearest) {
                nearest = here;
                chosen = static_cast<int>(i);
                at = best_point;
            }
        }
        // Regions that share the nearest point agree on its gains: the
        // runner-up is the nearest of the other points.
        for (const std::pair<double, double3> &c : candidates) {
            const double3 &p = c.second;
            if (std::fabs(p[0] - at[0]) + std::fabs(p[1] - at[1]) + std::fabs(p[2] - at[2]) > 1e-6)
                second = std::fmax(second, c.first);
        }
        best = nearest;
        if (chosen >= 0) {
            chosen_gains = solve(layout, layout.regions[static_cast<size_t>(chosen)], at);
        }
    }
    if (best_out) *best_out = best;
    if (second_out) *second_out = second;
    if (chosen < 0) return power;
    const std::vector<int> &region = layout.regions[static_cast<size_t>(chosen)];
    double sum = 0;
    for (size_t k = 0; k < region.size(); ++k) {
        const double3 &v = layout.speakers[region[k] - 1];
        if (std::acos(std::fmin(1.0, dot(v, at) / std::sqrt(dot(v, v) * dot(at, at)))) < AT_SPEAKER) {
            for (double &g : chosen_gains) g = 0;
            chosen_gains[k] = 1;
            break;
        }
    }
    for (double &g : chosen_gains) {
        g = std::fmax(g, 0.0);
        sum += g * g;
    }
    if (sum == 0) return power;
    for (size_t k = 0; k < region.size(); ++k) power[region[k] - 1] += chosen_gains[k] * chosen_gains[k] / sum;
    return power;
}

void add(std::vector<double> &to, const std::vector<double> &from) {
    for (size_t i = 0; i < to.size(); ++i) to[i] += from[i];
}

// The point directions of a source: the source itself, then rings (3-D: 4
// rings of 6, 12, 18, 24 at 1/8 ... 4/8 of the spread from it) or steps
// along the circle (2-D: 8 each side, up to half the spread).
std::vector<double3> directions(const speaker_layout &layout, const source_settings &s) {
    if (layout.dimension == 2) {
        std::vector<double3> out{unit(s.azimuth, 0)};
        if (s.spread == 0) return out;
        for (int j = 1; j <= 8; ++j)
            for (int side : {-1, 1}) out.push_back(unit(s.azimuth + side * s.spread * j / 16.0, 0));
        return out;
    }
    const double3 d = unit(s.azimuth, s.elevation);
    std::vector<double3> out{d};
    if (s.spread == 0) return out;
    const double a = s.azimuth * PI / 180, e = s.elevation * PI / 180;
    const double3 east{-std::sin(a), std::cos(a), 0};
    const double3 north{-std::cos(a) * std::sin(e), -std::sin(a) * std::sin(e), std::cos(e)};
    for (int j = 1; j <= 4; ++j) {
        const double radius = s.spread * j / 8.0 * PI / 180;
        for (int m = 0; m < 6 * j; ++m) {
            const double phi = 2 * PI * m / (6 * j);
            double3 p;
            for (int c = 0; c < 3; ++c)
                p[c] =
                    std::cos(radius) * d[c] + std::sin(radius) * (std::cos(phi) * east[c] + std::sin(phi) * north[c]);
            out.push_back(p);
        }
    }
    return out;
}

// The real loudspeakers an imaginary one hands its power to.
std::set<int> recipients(const speaker_layout &layout, int n, const std::set<int> &imaginary) {
    std::set<int> seen{n}, out;
    std::vector<int> todo{n};
    while (!todo.empty()) {
        const int m = todo.back();
        todo.pop_back();
        for (const std::vector<int> &r : layout.regions) {
            bool has = false;
            for (int v : r) has = has || v == m;
            if (!has) continue;
            for (int v : r) {
                if (!seen.insert(v).second) continue;
                if (imaginary.count(v))
                    todo.push_back(v);
                else
                    out.insert(v);
            }
        }
    }
    return out;
}

} // namespace

double3 unit(double azimuth, double elevation) {
    const double a = azimuth * PI / 180, e = elevation * PI / 180;
    return {std::cos(a) * std::cos(e), std::sin(a) * std::cos(e), std::sin(e)};
}

gains_result gains(const speaker_layout &layout, const source_settings &source) {
    gains_result result;
    std::vector<double> power(layout.speakers.size(), 0.0);
    const std::vector<double3> dirs = directions(layout, source);
    result.closest = INFINITY;
    for (const double3 &d : dirs) {
        double best, runner_up;
        add(power, point_powers(layout, d, &best, &runner_up));
        result.closest = std::fmin(result.closest, best - runner_up);
    }
    for (int n : source.imaginary) {
        const std::set<int> to = recipients(layout, n, source.imaginary);
        for (int m : to) power[m - 1] += power[n - 1] / static_cast<double>(to.size());
        power[n - 1] = 0;
    }
    double total = 0;
    for (double &p : power) {
        if (source.amplitude) p = std::sqrt(p);
        total += p;
    }
    for (double p : power)
        result.gains.push_back(total > 0 ? (source.amplitude ? p / total : std::sqrt(p / total)) : 0.0);
    return result;
}

} // namespace pan_reference
