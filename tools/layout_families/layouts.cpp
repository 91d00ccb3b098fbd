#include "layouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "layout_helpers.h"

using namespace layout_helpers;

t_speaker speaker_from(direction d) {
    t_speaker s;
    s.azimuth = d.azimuth;
    s.elevation = d.elevation;
    set_unit_vector(s);
    return s;
}

std::vector<t_speaker> speakers_from(const layout &directions) {
    std::vector<t_speaker> out;
    for (const direction &d : directions) out.push_back(speaker_from(d));
    return out;
}

uint64_t layout_random::next() {
    // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double layout_random::uniform(double low, double high) {
    return low + (high - low) * static_cast<double>(next() >> 11) * 0x1p-53;
}

int layout_random::below(int bound) { return static_cast<int>(next() % static_cast<uint64_t>(bound)); }

namespace {

// Whole degrees or halves, so that rings repeat exact distances.
float coarse(double degrees) { return static_cast<float>(std::round(degrees * 2.0) / 2.0); }

layout rings(int n, layout_random &random, double jitter) {
    layout out;
    const int ring_count = 1 + random.below(4);
    const bool poles = random.below(2) == 0;
    if (poles && n >= 5) {
        out.push_back({0.0f, 90.0f});
        if (random.below(2) == 0) out.push_back({0.0f, -90.0f});
    }
    int left = n - static_cast<int>(out.size());
    for (int r = 0; r < ring_count && left > 0; ++r) {
        const int m = r == ring_count - 1 ? left : std::max(3, left / (ring_count - r));
        const double elevation = ring_count == 1 ? 0.0 : -45.0 + 90.0 * r / (ring_count - 1);
        const double offset = random.below(2) == 0 ? 0.0 : 180.0 / m;
        for (int s = 0; s < m && left > 0; ++s, --left) {
            const double az = offset + 360.0 * s / m;
            out.push_back({static_cast<float>(az - (az > 180.0 ? 360.0 : 0.0) + random.uniform(-jitter, jitter)),
                           static_cast<float>(elevation + random.uniform(-jitter, jitter))});
        }
    }
    return out;
}

} // namespace

const char *family_name(family f) {
    switch (f) {
        case family::SPHERE:
            return "sphere";
        case family::DOME:
            return "dome";
        case family::CLUSTERS:
            return "clusters";
        case family::RINGS:
            return "rings";
        case family::JITTERED_RINGS:
            return "jittered rings";
        case family::NEAR_ARCS:
            return "near arcs";
        case family::REPEATS:
            return "repeats";
        case family::HAND_PLACED_RINGS:
            return "hand-placed rings";
        case family::EAR_LEVEL_DOME:
            return "ear-level dome";
        case family::EAR_RING_UPPER_HALF:
            return "ear ring and upper half";
    }
    return "?";
}

layout random_layout(family f, int n, layout_random &random) {
    layout out;
    switch (f) {
        case family::SPHERE:
            for (int s = 0; s < n; ++s) out.push_back(on_sphere(random, -1.0, 1.0));
            break;
        case family::DOME:
            for (int s = 0; s < n; ++s) out.push_back(on_sphere(random, random.below(4) == 0 ? -0.3 : 0.0, 1.0));
            break;
        case family::CLUSTERS: {
            const int centres = 1 + random.below(4);
            direction centre[4];
            for (int c = 0; c < centres; ++c) centre[c] = on_sphere(random, -1.0, 1.0);
            const double spread = random.uniform(0.5, 20.0);
            for (int s = 0; s < n; ++s) {
                const direction &c = centre[random.below(centres)];
                out.push_back({static_cast<float>(c.azimuth + random.uniform(-spread, spread)),
                               static_cast<float>(c.elevation + random.uniform(-spread, spread))});
            }
            break;
        }
        case family::RINGS:
            for (const direction &d : rings(n, random, 0.0)) out.push_back({coarse(d.azimuth), coarse(d.elevation)});
            break;
        case family::JITTERED_RINGS:
            out = rings(n, random, random.uniform(0.01, 1.5));
            break;
        case family::NEAR_ARCS: {
            // Loudspeakers within about 0.01 rad of the arc between two others.
            const int base = std::max(3, n / 2);
            for (int s = 0; s < base; ++s) out.push_back(on_sphere(random, -1.0, 1.0));
            while (static_cast<int>(out.size()) < n) {
                const t_speaker a = speaker_from(out[random.below(base)]);
                const t_speaker b = speaker_from(out[random.below(base)]);
                const double t = random.uniform(0.05, 0.95);
                const double x = a.x + t * (b.x - a.x) + random.uniform(-0.012, 0.012);
                const double y = a.y + t * (b.y - a.y) + random.uniform(-0.012, 0.012);
                const double z = a.z + t * (b.z - a.z) + random.uniform(-0.012, 0.012);
                const double r = std::sqrt(x * x + y * y + z * z);
                if (r < 1e-3) continue;
                out.push_back(
                    {static_cast<float>(std::atan2(y, x) * DEGREES), static_cast<float>(std::asin(z / r) * DEGREES)});
            }
            break;
        }
        case family::REPEATS:
            // Repeated and exactly opposite loudspeakers among coarse directions.
            for (int s = 0; s < n; ++s) {
                if (s >= 2 && random.below(4) == 0) {
                    const direction d = out[random.below(s)];
                    out.push_back(random.below(2) == 0 ? d : direction{d.azimuth + 180.0f, -d.elevation});
                } else {
                    out.push_back({coarse(random.uniform(-180.0, 180.0)), coarse(random.uniform(-90.0, 90.0))});
                }
            }
            break;
        case family::HAND_PLACED_RINGS:
            out = hand_placed_rings(n, random.next());
            break;
        case family::EAR_LEVEL_DOME:
            out = ear_level_dome(n, random.next());
            break;
        case family::EAR_RING_UPPER_HALF:
            out = ear_ring_upper_half(n, random);
            break;
    }
    return out;
}

layout fibonacci_sphere(int n) {
    layout out;
    const double golden = 3.14159265358979323846 * (3.0 - std::sqrt(5.0));
    for (int s = 0; s < n; ++s) {
        const double z = 1.0 - (2.0 * s + 1.0) / n;
        double az = std::fmod(golden * s * DEGREES, 360.0);
        if (az > 180.0) az -= 360.0;
        out.push_back({static_cast<float>(az), static_cast<float>(std::asin(z) * DEGREES)});
    }
    return out;
}

layout random_half_dome(int n, uint64_t seed) {
    layout_random random(seed);
    layout out;
    for (int s = 0; s < n; ++s) out.push_back(on_sphere(random, 0.0, 1.0));
    return out;
}

layout layout_22() {
    layout out;
    for (int s = 0; s < 9; ++s) out.push_back({static_cast<float>(-160 + 40 * s), 0.0f});
    for (int s = 0; s < 10; ++s) out.push_back({static_cast<float>(-180 + 36 * s), 35.0f});
    for (int s = 0; s < 3; ++s) out.push_back({static_cast<float>(-120 + 120 * s), 70.0f});
    return out;
}

std::vector<named_layout> regular_solids() {
    const float t = 35.26439f;   // elevation of a cube's corners
    const float ico = 26.56505f; // elevation of an icosahedron's rings
    const float d1 = 52.62263f;  // dodecahedron: the two ring heights
    const float d2 = 10.81232f;
    std::vector<named_layout> out;
    out.push_back({"tetrahedron", {{0, 90}, {0, -19.47f}, {120, -19.47f}, {-120, -19.47f}}});
    out.push_back({"octahedron", {{0, 0}, {90, 0}, {180, 0}, {-90, 0}, {0, 90}, {0, -90}}});
    layout cube;
    for (int s = 0; s < 4; ++s) cube.push_back({static_cast<float>(45 + 90 * s), t});
    for (int s = 0; s < 4; ++s) cube.push_back({static_cast<float>(45 + 90 * s), -t});
    out.push_back({"cube", cube});
    layout icosahedron = {{0, 90}, {0, -90}};
    for (int s = 0; s < 5; ++s) icosahedron.push_back({static_cast<float>(72 * s), ico});
    for (int s = 0; s < 5; ++s) icosahedron.push_back({static_cast<float>(36 + 72 * s), -ico});
    out.push_back({"icosahedron", icosahedron});
    layout dodecahedron;
    for (int s = 0; s < 5; ++s) dodecahedron.push_back({static_cast<float>(72 * s), d1});
    for (int s = 0; s < 5; ++s) dodecahedron.push_back({static_cast<float>(72 * s), d2});
    for (int s = 0; s < 5; ++s) dodecahedron.push_back({static_cast<float>(36 + 72 * s), -d2});
    for (int s = 0; s < 5; ++s) dodecahedron.push_back({static_cast<float>(36 + 72 * s), -d1});
    out.push_back({"dodecahedron", dodecahedron});
    layout cuboctahedron;
    for (int s = 0; s < 4; ++s) cuboctahedron.push_back({static_cast<float>(45 + 90 * s), 0});
    for (int s = 0; s < 4; ++s) cuboctahedron.push_back({static_cast<float>(90 * s), 45});
    for (int s = 0; s < 4; ++s) cuboctahedron.push_back({static_cast<float>(90 * s), -45});
    out.push_back({"cuboctahedron", cuboctahedron});
    out.push_back({"square patch", {{-45, -30}, {45, -30}, {45, 30}, {-45, 30}}});
    layout ring_dome;
    for (int s = 0; s < 8; ++s) ring_dome.push_back({static_cast<float>(45 * s), 0});
    for (int s = 0; s < 8; ++s) ring_dome.push_back({static_cast<float>(45 * s), 45});
    ring_dome.push_back({0, 90});
    out.push_back({"dome 8+8+1", ring_dome});
    out.push_back({"fibonacci 55", fibonacci_sphere(55)});
    return out;
}

layout turned(const layout &directions, float degrees) {
    layout out = directions;
    for (direction &d : out) d.azimuth += degrees;
    return out;
}

layout spaced_layout(int n, double min_sine, double separation, uint64_t seed) {
    layout_random random(seed);
    const double least_cosine = std::cos(separation / DEGREES);
    layout out;
    std::vector<std::vector<double>> units;
    while (static_cast<int>(out.size()) < n) {
        const direction d = on_sphere(random, min_sine, 1.0);
        std::vector<double> u(3);
        unit_of(d, u.data());
        bool clear = true;
        for (const std::vector<double> &v : units)
            clear = clear && u[0] * v[0] + u[1] * v[1] + u[2] * v[2] < least_cosine;
        if (!clear) continue;
        out.push_back(d);
        units.push_back(u);
    }
    return out;
}

layout spaced_rings(int n, uint64_t seed) {
    layout_random random(seed);
    const int ring_count = 3 + random.below(3);
    double elevation[5];
    double weight[5];
    double total = 0.0;
    for (int r = 0; r < ring_count; ++r) {
        elevation[r] = -30.0 + 110.0 * r / (ring_count - 1) + random.uniform(-5.0, 5.0);
        if (elevation[r] > 80.0) elevation[r] = 80.0;
        weight[r] = std::cos(elevation[r] / DEGREES);
        total += weight[r];
    }
    layout out;
    int left = n;
    for (int r = 0; r < ring_count; ++r) {
        const int m = r == ring_count - 1 ? left : std::max(3, static_cast<int>(std::lround(n * weight[r] / total)));
        const double offset = random.uniform(0.0, 360.0);
        for (int s = 0; s < m && left > 0; ++s, --left) {
            double az = offset + 360.0 * s / m;
            if (az > 180.0) az -= 360.0;
            if (az > 180.0) az -= 360.0;
            out.push_back({static_cast<float>(az), static_cast<float>(elevation[r])});
        }
    }
    return out;
}

namespace {

// Loudspeakers placed by hand on rings: each up to `jitter` degrees off its
// regular position in azimuth and in elevation, drawn again while it lies
// closer than `separation` degrees to one placed before (after a few hundred
// draws it stays where it is, so that a crowded ring still ends).
class hand_placement {
public:
    hand_placement(layout_random &random, double separation)
        : random_(random), least_cosine_(std::cos(separation / DEGREES)) {}

    void ring(int m, double elevation, double jitter) {
        const double offset = random_.uniform(0.0, 360.0);
        for (int s = 0; s < m; ++s) {
            direction d{};
            double u[3];
            for (int attempt = 0; attempt < 400; ++attempt) {
                double az = offset + 360.0 * s / m + random_.uniform(-jitter, jitter);
                while (az > 180.0) az -= 360.0;
                const double el = std::min(90.0, elevation + random_.uniform(-jitter, jitter));
                d = {static_cast<float>(az), static_cast<float>(el)};
                unit_of(d, u);
                if (clear(u)) break;
            }
            out_.push_back(d);
            units_.push_back({u[0], u[1], u[2]});
        }
    }
    const layout &directions() const { return out_; }

private:
    bool clear(const double u[3]) const {
        for (const std::vector<double> &v : units_) {
            if (u[0] * v[0] + u[1] * v[1] + u[2] * v[2] >= least_cosine_) return false;
        }
        return true;
    }

    layout_random &random_;
    double least_cosine_;
    layout out_;
    std::vector<std::vector<double>> units_;
};

} // namespace

layout hand_placed_rings(int n, uint64_t seed) {
    layout_random random(seed);
    hand_placement place(random, 3.0);
    const int ring_count = 1 + random.below(4);
    // The high ring first, with 40 or more (all of a smaller layout), then
    // the others below or above it, the rest shared out by circumference.
    const int high =
        ring_count == 1 ? n : std::min(n, 40 + random.below(std::max(1, n - 40 - 3 * (ring_count - 1) + 1)));
    const double high_elevation = random.uniform(40.0, 70.0);
    place.ring(high, high_elevation, 3.0);
    int left = n - high;
    for (int r = 1; r < ring_count && left > 0; ++r) {
        const int m = r == ring_count - 1 ? left : std::min(left, std::max(3, left / (ring_count - r)));
        // The second ring near the top or, like the others, low.
        const double elevation =
            r == 1 && random.below(2) == 0 ? random.uniform(78.0, 85.0) : random.uniform(-30.0, 25.0);
        place.ring(m, elevation, 3.0);
        left -= m;
    }
    return place.directions();
}

layout ear_level_dome(int n, uint64_t seed) {
    layout_random random(seed);
    hand_placement place(random, 3.0);
    const int ear = std::min(n, 12 + random.below(13));
    place.ring(ear, 0.0, 3.0);
    const int upper = 2 + random.below(3);
    int left = n - ear;
    const bool top = random.below(2) == 0 && left > 0;
    if (top) --left;
    double weight[4];
    double elevation[4];
    double total = 0.0;
    for (int r = 0; r < upper; ++r) {
        elevation[r] = 15.0 + 65.0 * (r + 1) / (upper + 1) + random.uniform(-6.0, 6.0);
        weight[r] = std::cos(elevation[r] / DEGREES);
        total += weight[r];
    }
    for (int r = 0; r < upper && left > 0; ++r) {
        const int m = r == upper - 1 ? left : std::max(3, static_cast<int>(std::lround(left * weight[r] / total)));
        place.ring(std::min(m, left), elevation[r], 3.0);
        total -= weight[r];
        left -= std::min(m, left);
    }
    if (top) place.ring(1, 90.0, 3.0);
    return place.directions();
}

layout ear_ring_upper_half(int n, layout_random &random) {
    layout out;
    const int ear = std::min(n, 8 + random.below(9));
    const double offset = random.uniform(-180.0, 180.0);
    for (int s = 0; s < ear; ++s) {
        double az = offset + 360.0 * s / ear + random.uniform(-5.0, 5.0);
        if (az > 180.0) az -= 360.0;
        out.push_back({static_cast<float>(az), 0.0f});
    }
    while (static_cast<int>(out.size()) < n) out.push_back(on_sphere(random, 0.0, 1.0));
    return out;
}

std::vector<named_layout> benchmark_layouts() {
    std::vector<named_layout> out;
    out.push_back({"fibonacci_sphere_55", fibonacci_sphere(55)});
    out.push_back({"random_half_dome_55", random_half_dome(55, 2024)});
    for (int n : {40, 48, 55}) out.push_back({"sphere_" + std::to_string(n), spaced_layout(n, -1.0, 3.0, 40 + n)});
    for (int n : {40, 55}) out.push_back({"dome_" + std::to_string(n), spaced_layout(n, -0.2, 3.0, 80 + n)});
    for (int n : {40, 55}) out.push_back({"rings_" + std::to_string(n), spaced_rings(n, 120 + n)});
    for (int n : {40, 44, 48, 52, 55}) {
        out.push_back({"hand_rings_" + std::to_string(n), hand_placed_rings(n, 160 + n)});
    }
    for (int n : {40, 46, 50, 55}) out.push_back({"ear_dome_" + std::to_string(n), ear_level_dome(n, 200 + n)});
    out.push_back({"cluster_10deg_55", cluster(55, {30.0f, 20.0f}, 5.0, 7)});
    out.push_back({"cluster_3deg_55", cluster(55, {30.0f, 20.0f}, 1.5, 7)});
    out.push_back({"cluster_2deg_55", cluster(55, {30.0f, 20.0f}, 1.0, 7)});
    out.push_back({"cluster_0.3deg_55", cluster(55, {30.0f, 20.0f}, 0.15, 7)});
    layout two = cluster(27, {30.0f, 20.0f}, 1.5, 8);
    for (const direction &d : cluster(28, {-100.0f, -10.0f}, 1.5, 9)) two.push_back(d);
    out.push_back({"two_clusters_3deg_55", two});
    out.push_back({"two_rings_0.5deg_55", twin_rings(55, 10.0, 0.5)});
    out.push_back({"great_circle_55", great_circle(55, 30.0)});
    return out;
}

std::vector<named_layout> ear_ring_benchmark_layouts(uint64_t seed, int count) {
    layout_random random(seed);
    std::vector<named_layout> out;
    for (int l = 0; l < count; ++l) {
        const int n = 40 + random.below(16);
        out.push_back({"ear_ring_" + std::to_string(l + 1) + "_" + std::to_string(n), ear_ring_upper_half(n, random)});
    }
    return out;
}

std::string directions_message(const layout &directions) {
    std::string text = "ls-directions 3";
    char word[64];
    for (const direction &d : directions) {
        std::snprintf(word, sizeof word, " %.9g %.9g", static_cast<double>(d.azimuth),
                      static_cast<double>(d.elevation));
        text += word;
    }
    return text;
}
