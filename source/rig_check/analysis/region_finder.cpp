// The choice of a region: every region's gains, the largest smallest gain
// kept, the first of equals.
#include "region_finder.h"

#include <math.h>

#include "energy_vector.h"

namespace matrices_analysis {

namespace {

using arithmetic::gain;
using arithmetic::smaller;

// A smallest gain as it ranks: NaN (no number) as -infinity.
double rank_of(double smallest) { return smallest >= -HUGE_VAL ? smallest : -HUGE_VAL; }

// The gains of `r` for `d` in row order into `gains`, and the smallest
// (NaN when a gain is NaN); but the first gain at or below `stop` or below
// `floor`, as soon as there is one (never for NaN bounds).
inline double gains_down_to(const panning_region &r, const space_direction &d, double gains[3], double stop,
                            double floor) {
    gains[2] = 0.0;
    double smallest = 0.0;
    bool unordered = false;
    for (int k = 0; k < r.size; ++k) {
        const double g = gain(r, k, d);
        if (g <= stop || g < floor) return g;
        gains[k] = g;
        unordered = unordered || g != g;
        if (k == 0 || g < smallest) smallest = g;
    }
    return unordered ? NAN : smallest;
}

// The choice so far among the regions met in message order whose gains are
// all at least `floor` (every region for a NaN floor), and how many of them
// hold the direction inside.
struct region_chooser {
    double floor;
    // Once a gain is at most this, the region can neither be chosen nor
    // hold the direction inside (its other gains are not needed): the best
    // smallest gain so far, or INSIDE_TOLERANCE if that is smaller; NaN
    // while nothing is chosen.
    double stop;
    region_choice best;
    int inside;

    void meet(const panning_region &r, long number, const space_direction &d) {
        double gains[3];
        const double smallest = gains_down_to(r, d, gains, stop, floor);
        if (!(smallest >= floor) && floor == floor) return;
        if (smallest > INSIDE_TOLERANCE) ++inside;
        if (best.region >= 0 && !(rank_of(smallest) > rank_of(best.smallest_gain))) return;
        best.region = number;
        for (int k = 0; k < 3; ++k) best.gains[k] = gains[k];
        best.smallest_gain = smallest;
        stop = smaller(rank_of(smallest), INSIDE_TOLERANCE);
    }
};

region_chooser no_choice(double floor) {
    return region_chooser{floor, NAN, region_choice{-1, {0.0, 0.0, 0.0}, 0.0}, 0};
}

} // namespace

double region_gains(const panning_region &r, const space_direction &d, double gains[3]) {
    return gains_down_to(r, d, gains, NAN, NAN);
}

region_choice find_region(const regions_view &view, const space_direction &d) {
    region_chooser chooser = no_choice(NAN);
    for (long i = 0; i < view.region_count; ++i) chooser.meet(view.regions[i], i, d);
    return chooser.best;
}

region_choice find_covering_region(const regions_view &view, const int *candidates, long count,
                                   const space_direction &d, int &inside) {
    region_chooser chooser = no_choice(COVER_TOLERANCE);
    for (long j = 0; j < count; ++j) chooser.meet(view.regions[candidates[j]], candidates[j], d);
    inside = chooser.inside;
    return chooser.best;
}

probe_result probe(const regions_view &view, const space_direction &d) {
    region_chooser chooser = no_choice(COVER_TOLERANCE);
    for (long i = 0; i < view.region_count; ++i) chooser.meet(view.regions[i], i, d);
    const region_choice &c = chooser.best;
    probe_result out{c.region >= 0, chooser.inside, c.region, 0.0};
    if (c.region >= 0) out.energy = energy_of(view.regions[c.region], d);
    return out;
}

} // namespace matrices_analysis
