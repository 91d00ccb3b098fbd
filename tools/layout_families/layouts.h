// Loudspeaker layouts for the triangulation's tests and benchmark: seeded
// random families and regular solids, as (azimuth, elevation) in degrees.
#ifndef RIG_TOOLS_LAYOUTS_H
#define RIG_TOOLS_LAYOUTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "layout_types.h"

struct direction {
    float azimuth;
    float elevation;
};

using layout = std::vector<direction>;

// The loudspeaker entry the direction parser makes of one direction.
t_speaker speaker_from(direction d);
std::vector<t_speaker> speakers_from(const layout &directions);

// A small, portable generator: the same seed gives the same layouts on
// every platform.
class layout_random {
public:
    explicit layout_random(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double uniform(double low, double high);
    int below(int bound);

private:
    uint64_t state_;
};

// The families of seeded layouts; each call draws one layout of n
// loudspeakers (3 to 55).
enum class family {
    SPHERE,
    DOME,
    CLUSTERS,
    RINGS,
    JITTERED_RINGS,
    NEAR_ARCS,
    REPEATS,
    HAND_PLACED_RINGS,
    EAR_LEVEL_DOME,
    EAR_RING_UPPER_HALF
};
constexpr family ALL_FAMILIES[] = {
    family::SPHERE,    family::DOME,    family::CLUSTERS,          family::RINGS,          family::JITTERED_RINGS,
    family::NEAR_ARCS, family::REPEATS, family::HAND_PLACED_RINGS, family::EAR_LEVEL_DOME, family::EAR_RING_UPPER_HALF};
const char *family_name(family f);
layout random_layout(family f, int n, layout_random &random);

// n points spread evenly over the whole sphere (golden-angle spiral).
layout fibonacci_sphere(int n);
// n points drawn uniformly over the upper half of the sphere.
layout random_half_dome(int n, uint64_t seed);
// A 22-loudspeaker layout: rings of 9, 10 and 3 at three heights.
layout layout_22();

// Named layouts whose equal distances make the tie-breaks decide.
struct named_layout {
    std::string name;
    layout directions;
};
std::vector<named_layout> regular_solids();

// The layout turned about the vertical axis: every azimuth plus `degrees`.
layout turned(const layout &directions, float degrees);

// Layouts a user could build: n loudspeakers drawn uniformly over the
// sphere (min_sine -1) or a dome (min_sine 0 or a little below), none closer
// than `separation` degrees to another; and rings at several heights, as
// many loudspeakers on each as its circumference allows.
layout spaced_layout(int n, double min_sine, double separation, uint64_t seed);
layout spaced_rings(int n, uint64_t seed);
// Rings placed by hand, each loudspeaker up to 3 degrees off its regular
// position in azimuth and elevation and none closer than 3 degrees to
// another: one to four rings, one of them at 40 to 70 degrees carrying 40
// loudspeakers or more (all of them when it is alone); and a dome of an
// ear-level ring of 12 to 24 within 3 degrees of the horizon, two to four
// such rings above it, and perhaps one loudspeaker near the top.
layout hand_placed_rings(int n, uint64_t seed);
layout ear_level_dome(int n, uint64_t seed);
// An ear-level ring exactly at elevation 0 of 8 to 16 loudspeakers (fewer
// when n is smaller), equally spaced and each jittered by up to 5 degrees in
// azimuth, and the rest drawn uniformly over the upper half of the sphere.
layout ear_ring_upper_half(int n, layout_random &random);

// Dense layouts: n loudspeakers drawn uniformly within `radius` degrees of
// a direction; two rings of n together, `gap` degrees apart in elevation,
// the lower at `elevation`; n loudspeakers on one great circle tilted by
// `tilt` degrees (0: the horizontal circle, exactly).
layout cluster(int n, direction centre, double radius, uint64_t seed);
// A triangle of corners about `size` degrees from `centre`, and along each
// side, just outside it, loudspeakers whose gains for the opposite corner
// run from -0.0008 to -0.0013 (about the tolerance of the inside test).
layout off_sides(direction centre, double size);
layout twin_rings(int n, double elevation, double gap);
layout great_circle(int n, double tilt);

// The layouts of the benchmark: those a user could build (40 to 55
// loudspeakers), then dense ones.
std::vector<named_layout> benchmark_layouts();
// Layouts of the ear-ring family for the benchmark, `count` of them with 40
// to 55 loudspeakers, drawn from `seed` (the benchmark takes a fresh one at
// every run).
std::vector<named_layout> ear_ring_benchmark_layouts(uint64_t seed, int count);

// The "ls-directions" text of a layout, floats written exactly.
std::string directions_message(const layout &directions);

#endif
