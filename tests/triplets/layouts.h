// Loudspeaker layouts for the triangulation's tests and benchmark: seeded
// random families and regular solids, as (azimuth, elevation) in degrees.
#ifndef RIG_TOOLS_TESTS_LAYOUTS_H
#define RIG_TOOLS_TESTS_LAYOUTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "rig_layout.h"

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
enum class family { sphere, dome, clusters, rings, jittered_rings, near_arcs, repeats };
constexpr family all_families[] = {family::sphere,         family::dome,      family::clusters, family::rings,
                                   family::jittered_rings, family::near_arcs, family::repeats};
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

// The arguments of the layout's 3-D "ls-directions" message, as atoms.
std::vector<t_atom> directions_arguments(const layout &directions);

// The "ls-directions" text of a layout, floats written exactly.
std::string directions_message(const layout &directions);

#endif
