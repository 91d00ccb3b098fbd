#include "region_finder_local.h"

namespace matrices_analysis {

double region_gains(const Region &r, const Direction &d, double gains[3]) {
    gains[2] = 0.0;
    double least = 0.0;
    for (int k = 0; k < r.size; ++k) {
        const double g = r.inverse[k][0] * d.x + r.inverse[k][1] * d.y + r.inverse[k][2] * d.z;
        gains[k] = g;
        if (k == 0 || g < least) least = g;
    }
    return least;
}

RegionChoice find_region(const View &view, const Direction &d) {
    RegionChoice best{-1, {0.0, 0.0, 0.0}, 0.0};
    for (long i = 0; i < view.region_count; ++i) {
        double gains[3];
        const double least = region_gains(view.regions[i], d, gains);
        if (best.region < 0 || least > best.smallest_gain) {
            best.region = i;
            best.smallest_gain = least;
            for (int k = 0; k < 3; ++k) best.gains[k] = gains[k];
        }
    }
    return best;
}

} // namespace matrices_analysis
