// The figures need, for each test direction, the regions that cover it.
// The directions sit in cells, the cells in groups (test_cells.h); a region
// that a bound rules out for a group or a cell (region_bounds.h) is not
// tested for any direction there, so a direction meets the few regions
// around it instead of all of them, through the panner's own choice
// (region_finder.h). Every figure equals the one that testing every region
// at every direction would give. The smallest r_E is sought only where a
// region's floor under r_E leaves it open; the hole last, from the
// uncovered directions (hole_search.h). Every covered direction adds its
// r_E^2 to a table, whose middle value gives the median r_E, and, when some
// loudspeakers are marked imaginary, their share of its power.
#include "figures.h"

#include <math.h>

#include "energy_vector.h"
#include "figure_text.h"
#include "hole_search.h"
#include "region_bounds.h"
#include "region_finder.h"

namespace matrices_analysis {

namespace {

// The bucket of an r_E^2 (never negative).
long bucket_of(double square) {
    const double at = square * ENERGY_BUCKETS_PER_UNIT;
    return at < static_cast<double>(ENERGY_BUCKETS - 1) ? static_cast<long>(at) : ENERGY_BUCKETS - 1;
}

// The smallest r_E so far: its parts (energy_parts), its value, where and
// in which region; `index` the test direction's (-1: none yet).
struct energy_search {
    long index;
    double square, power, value;
    space_direction at;
    long region;

    // Whether region `r` can still give a smaller r_E than the one so far.
    bool open_for(const panning_region &r) const { return index < 0 || !(r.energy_floor > value); }

    // r_E of region `r` (number `region`) at test direction `d` (index
    // `test_index`), of parts s and p (energy_parts), against the smallest
    // so far; the first in the test set among equals.
    void consider(const panning_region &r, long region_number, const space_direction &d, long test_index, double s,
                  double p) {
        if (!open_for(r)) return;
        const double left = s * (power * power);
        const double right = square * (p * p);
        if (index >= 0 && !(left < right) && !(left == right && test_index < index)) return;
        square = s;
        power = p;
        value = energy_from(s, p);
        at = d;
        region = region_number;
        index = test_index;
    }
};

// What the cells add up to, and where.
struct tally {
    const regions_view &view;
    const test_grid &set;
    figure_workspace *work; // null for a view without regions
    long covered, overlapped;
    energy_search energy;
    const bool *imaginary; // null: none marked
    static constexpr double POOR_SQUARE = POOR_ENERGY * POOR_ENERGY;
    static constexpr double FAIR_SQUARE = FAIR_ENERGY * FAIR_ENERGY;
    long below_poor, below_fair;
    double imaginary_largest, imaginary_sum;

    // A covered direction `d` (index `test_index`) and the region a panner
    // picks there, number `region_number`, with its gains there.
    void meet_covered(const panning_region &r, long region_number, const space_direction &d, long test_index,
                      const double gains[3]) {
        double s, p;
        energy_parts(r, d, s, p);
        // r_E = sqrt(s) / p (0 for p = 0) below a limit, compared without
        // the root; its square infinite where s is (as r_E is then).
        const double p2 = p * p;
        const bool silent = !(p > 0.0);
        below_poor += silent || s < POOR_SQUARE * p2;
        below_fair += silent || s < FAIR_SQUARE * p2;
        const double square = silent ? 0.0 : s / p2;
        work->energy_squares[covered] = square == square ? square : HUGE_VAL;
        ++work->energy_buckets[bucket_of(work->energy_squares[covered])];
        energy.consider(r, region_number, d, test_index, s, p);
        if (imaginary) {
            const double share = imaginary_share(r, gains);
            imaginary_sum += share;
            if (share > imaginary_largest) imaginary_largest = share;
        }
    }

    // The share of the power of `gains` on imaginary loudspeakers of `r`.
    double imaginary_share(const panning_region &r, const double gains[3]) const {
        double all = 0.0, marked = 0.0;
        for (int k = 0; k < r.size; ++k) {
            const double w = gains[k] * gains[k];
            all += w;
            const int n = r.numbers[k];
            if (n >= 1 && n <= LOUDSPEAKER_CAPACITY && imaginary[n]) marked += w;
        }
        return all > 0.0 ? marked / all : 0.0;
    }
};

// The directions of `cell` when one region, `region`, holds them all
// inside: it covers every one, and a panner picks it there.
void meet_held_cell(tally &t, const test_cell &cell, long region) {
    const panning_region &r = t.view.regions[region];
    double gains[3] = {0.0, 0.0, 0.0};
    for (long p = cell.begin; p < cell.end; ++p) {
        t.work->uncovered[p] = false;
        if (t.imaginary) region_gains(r, t.set.point[p], gains);
        t.meet_covered(r, region, t.set.point[p], t.set.index[p], gains);
        ++t.covered;
    }
}

// The directions of cell `c` against its candidate regions (in message
// order): coverage, overlap and r_E of each.
void meet_cell(tally &t, int c, const int *candidates, long count) {
    const test_cell &cell = t.set.cells[c];
    if (count == 0) {
        // No region can cover any direction of the cell.
        for (long p = cell.begin; p < cell.end; ++p) t.work->uncovered[p] = true;
        t.work->uncovered_in[c] += static_cast<int>(cell.end - cell.begin);
        return;
    }
    if (count == 1 && holds_inside(t.view.regions[candidates[0]], cell)) {
        meet_held_cell(t, cell, candidates[0]);
        return;
    }
    for (long p = cell.begin; p < cell.end; ++p) {
        const space_direction &d = t.set.point[p];
        int inside = 0;
        const region_choice choice = find_covering_region(t.view, candidates, count, d, inside);
        if (inside >= 2) ++t.overlapped;
        t.work->uncovered[p] = choice.region < 0;
        if (choice.region < 0) {
            ++t.work->uncovered_in[c];
            continue;
        }
        t.meet_covered(t.view.regions[choice.region], choice.region, d, t.set.index[p], choice.gains);
        ++t.covered;
    }
}

// The regions among from[0..count-1] that `cap` does not rule out, in
// order, into `open`; returns how many.
long open_regions(const regions_view &view, const test_cell &cap, const int *from, long count, int *open) {
    long n = 0;
    for (long j = 0; j < count; ++j)
        if (!rules_out(view.regions[from[j]], cap)) open[n++] = from[j];
    return n;
}

// The same for every region of the view (up to REGION_CAPACITY).
long open_regions(const regions_view &view, const test_cell &cap, int *open) {
    const long regions = view.region_count < REGION_CAPACITY ? view.region_count : REGION_CAPACITY;
    long n = 0;
    for (long i = 0; i < regions; ++i)
        if (!rules_out(view.regions[i], cap)) open[n++] = static_cast<int>(i);
    return n;
}

// The cells of `group`: a region is a candidate of a cell when neither the
// group's cap nor the cell rules it out.
void meet_group(tally &t, const cell_group &group) {
    int *const in_group = t.work->group_candidates;
    const long count = open_regions(t.view, group.cap, in_group);
    for (int c = group.first; c < group.end; ++c) {
        const long n = open_regions(t.view, t.set.cells[c], in_group, count, t.work->candidates);
        meet_cell(t, c, t.work->candidates, n);
    }
}

// The loudspeakers 1..view.loudspeakers that belong to no region.
void list_unused(const regions_view &view, const loudspeaker_table &speakers, report_figures &f) {
    f.unused_count = 0;
    for (int n = 1; n <= view.loudspeakers && n <= LOUDSPEAKER_CAPACITY; ++n)
        if (!speakers.used[n]) f.unused[f.unused_count++] = n;
}

// The value of rank `rank` (from 0) of v[0..n-1], which it reorders: a
// selection by three-way partitions around the middle of three, so that
// equal values, however many, cost one pass.
double select_rank(double *v, long n, long rank) {
    long low = 0, high = n; // the rank lies in v[low..high-1]
    while (high - low > 1) {
        const double a = v[low], b = v[low + (high - low) / 2], c = v[high - 1];
        const double pivot = a < b ? (b < c ? b : (a < c ? c : a)) : (a < c ? a : (b < c ? c : b));
        // v[low..lt-1] < pivot, v[lt..i-1] == pivot, v[gt..high-1] > pivot.
        long lt = low, i = low, gt = high;
        while (i < gt) {
            const double x = v[i];
            if (x < pivot) {
                v[i++] = v[lt];
                v[lt++] = x;
            } else if (x > pivot) {
                v[i] = v[--gt];
                v[gt] = x;
            } else {
                ++i;
            }
        }
        if (rank < lt)
            high = lt;
        else if (rank >= gt)
            low = gt;
        else
            return pivot;
    }
    return v[low];
}

// The lower median r_E of `covered` directions, in units of 0.0001: of the
// middle r_E^2 (the root keeps the order), sought in its bucket only.
long long median_units(figure_workspace &work, long covered) {
    long rank = (covered - 1) / 2;
    long bucket = 0;
    while (rank >= work.energy_buckets[bucket]) rank -= work.energy_buckets[bucket++];
    // The bucket's values to the front, in place.
    long n = 0;
    for (long i = 0; i < covered; ++i)
        if (bucket_of(work.energy_squares[i]) == bucket) work.energy_squares[n++] = work.energy_squares[i];
    return rounded_units(sqrt(select_rank(work.energy_squares, n, rank)), 4);
}

} // namespace

void analyse(const regions_view &view, report_figures &f, figure_workspace *work, const bool *imaginary) {
    const test_grid &set = test_set(view.dimension);
    loudspeaker_table speakers;
    collect_loudspeakers(view, speakers);
    list_unused(view, speakers, f);
    f.tests = set.count;
    f.hole = space_direction{0.0, 0.0, 0.0};
    tally t{view,      set, work, 0,   0,  energy_search{-1, 0.0, 0.0, 0.0, space_direction{0.0, 0.0, 0.0}, -1},
            imaginary, 0,   0,    0.0, 0.0};
    f.hole_radius = HALF_TURN_DEGREES;
    f.hole_cap = set.count;
    if (view.region_count == 0) {
        // Every direction is uncovered and equally far from the no
        // loudspeakers: the hole is the first of the test set.
        f.has_hole = true;
        f.hole = test_direction(view.dimension, 0);
    } else {
        for (int c = 0; c < set.cell_count; ++c) work->uncovered_in[c] = 0;
        for (long b = 0; b < ENERGY_BUCKETS; ++b) work->energy_buckets[b] = 0;
        for (int g = 0; g < set.group_count; ++g) meet_group(t, set.groups[g]);
        const hole_tables tables{work->uncovered, work->uncovered_in, work->lower_bound};
        f.has_hole = find_hole(set, speakers, tables, f.hole);
        if (f.has_hole) measure_hole(set, work->uncovered, f.hole, f.hole_radius, f.hole_cap);
    }
    if (!f.has_hole) {
        f.hole_radius = 0.0;
        f.hole_cap = 0;
    }
    f.covered = t.covered;
    f.overlapped = t.overlapped;
    f.has_energy = t.energy.index >= 0;
    f.energy = energy_from(t.energy.square, t.energy.power);
    f.energy_at = t.energy.at;
    f.weakest = t.energy.region;
    f.below_poor_energy = t.below_poor;
    f.below_fair_energy = t.below_fair;
    f.median_energy_units = t.covered > 0 ? median_units(*work, t.covered) : 0;
    f.imaginary_largest = t.imaginary_largest;
    f.imaginary_sum = t.imaginary_sum;
}

} // namespace matrices_analysis
