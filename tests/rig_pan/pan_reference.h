// An independent panner for the tests: double precision, the library's
// trigonometry, each region's matrix inverted here from the loudspeakers'
// angles (only the loudspeaker numbers of each region come from the
// message), written from the description of the gains and nothing of the
// object's code.
#ifndef RIG_TOOLS_TESTS_PAN_REFERENCE_H
#define RIG_TOOLS_TESTS_PAN_REFERENCE_H

#include <array>
#include <set>
#include <vector>

namespace pan_reference {

using double3 = std::array<double, 3>;

double3 unit(double azimuth_degrees, double elevation_degrees);

struct speaker_layout {
    int dimension = 3;
    std::vector<double3> speakers;         // loudspeaker n at n - 1
    std::vector<std::vector<int>> regions; // 1-based numbers
};

struct source_settings {
    double azimuth = 0, elevation = 0, spread = 0;
    bool amplitude = false;
    std::set<int> imaginary; // 1-based
};

struct gains_result {
    std::vector<double> gains;
    // The least difference, over the point directions, between the measure
    // of the region chosen and the next (the smallest gain, or in a hole the
    // cosine to the clamped gains' direction): where it is small the choice
    // of region is a matter of rounding.
    double closest = 0;
};

gains_result gains(const speaker_layout &layout, const source_settings &source);

} // namespace pan_reference

#endif
