// hostrun's side of the analysis module: the message from host atoms, the
// figures, and their texts in the report line.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/figure_text.h"
#include "analysis/figures_on_heap.h"
#include "analysis/matrices_reader.h"
#include "analysis/region_finder.h"
#include "analysis/test_cells.h"
#include "host_atoms.h"
#include "layout_view.h"

namespace layout_view {

namespace ma = matrices_analysis;

namespace {

// `units` of 10^-decimals as text with that many decimals.
std::string units_text(long long units, int decimals, bool drop_zeros) {
    const bool negative = units < 0;
    unsigned long long u =
        negative ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
    unsigned long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    std::string fraction = std::to_string(u % scale);
    fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
    if (drop_zeros)
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string s = (negative ? "-" : "") + std::to_string(u / scale);
    return fraction.empty() ? s : s + "." + fraction;
}

} // namespace

std::string decode_matrices(long argc, const t_atom *argv, decoded_matrices &view) {
    view = decoded_matrices{};
    const ma::atom_source source = ma::host_atom_source(argv, argc);
    ma::message_header header;
    ma::refusal why;
    char text[160];
    if (!ma::read_header(source, header, why)) return ma::describe(why, text, sizeof text);
    std::vector<panning_region> regions(static_cast<size_t>(header.regions));
    if (!ma::read_regions(source, header, regions.data(), why)) return ma::describe(why, text, sizeof text);
    view.dimension = header.dimension;
    view.loudspeakers = header.loudspeakers;
    view.regions = std::move(regions);
    return "";
}

std::map<long long, space_direction> loudspeakers_of(const decoded_matrices &view) {
    std::map<long long, space_direction> out;
    for (const panning_region &r : view.regions)
        for (int k = 0; k < r.size; ++k) out.emplace(r.numbers[k], r.direction[k]);
    return out;
}

std::vector<space_direction> test_directions(int dimension) {
    std::vector<space_direction> out;
    const long n = ma::test_count(dimension);
    out.reserve(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) out.push_back(ma::test_direction(dimension, i));
    return out;
}

direction_cover classify(const decoded_matrices &view, const space_direction &d) {
    const ma::probe_result p = ma::probe(view.analysis_view(), d);
    return {p.covered, p.inside, p.picked, p.energy};
}

coverage_summary compute_coverage(const decoded_matrices &view) {
    ma::report_figures f;
    std::vector<char> marks(ma::LOUDSPEAKER_CAPACITY + 1, 0);
    for (const int n : view.imaginary)
        if (n >= 1 && n <= ma::LOUDSPEAKER_CAPACITY) marks[static_cast<size_t>(n)] = 1;
    bool mask[ma::LOUDSPEAKER_CAPACITY + 1];
    for (size_t n = 0; n < marks.size(); ++n) mask[n] = marks[n] != 0;
    const std::unique_ptr<ma::figure_workspace> work(new ma::figure_workspace);
    ma::analyse(view.analysis_view(), f, work.get(), view.imaginary.empty() ? nullptr : mask);
    return {f.tests,
            f.covered,
            f.overlapped,
            f.unused_count,
            f.has_hole,
            f.hole,
            f.has_energy,
            f.energy,
            f.energy_at,
            f.weakest,
            f.hole_radius,
            f.hole_cap,
            f.below_poor_energy,
            f.below_fair_energy,
            f.median_energy_units,
            f.imaginary_largest,
            f.imaginary_sum};
}

std::string format_fraction(long part, long whole) { return units_text(ma::fraction_units(part, whole), 4, true); }

std::string format_energy(double energy) { return units_text(ma::rounded_units(energy, 4), 4, true); }

std::string one_decimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    const std::string s = text;
    // Small negatives such as -0.04 round to "-0.0" and are caught here, after rounding; a test on
    // `v` itself would miss them.
    return s == "-0.0" ? std::string("0.0") : s;
}

std::string format_direction(const space_direction &d) {
    long long az, el;
    ma::direction_tenths(d, az, el);
    return units_text(az, 1, false) + "," + units_text(el, 1, false);
}

std::string format_numbers(const panning_region &r) {
    std::string s;
    for (int k = 0; k < r.size; ++k) s += (k ? "," : "") + std::to_string(r.numbers[k]);
    return s;
}

std::string format_hole_at(const space_direction &d) {
    long long az, el;
    ma::direction_tenths(d, az, el);
    return ma::at_pole(el) ? units_text(el, 1, false) : units_text(az, 1, false) + "," + units_text(el, 1, false);
}

std::string format_hole_radius(double degrees) { return units_text(ma::rounded_units(degrees, 1), 1, false); }

std::string format_energy_units(long long units) { return units_text(units, 4, true); }

std::string format_share(double share) { return units_text(ma::rounded_units(share, 4), 4, true); }

namespace {

// The fields that came after weakest=, in their order.
std::string later_fields(const coverage_summary &c) {
    const std::string none = "none";
    const double mean = c.covered > 0 ? c.imaginary_sum / static_cast<double>(c.covered) : 0.0;
    return " hole_radius=" + (c.has_hole ? format_hole_radius(c.hole_radius) : none) +
           " hole_share=" + (c.has_hole ? format_fraction(c.hole_cap, c.tests) : none) +
           " hole_at=" + (c.has_hole ? format_hole_at(c.hole) : none) +
           " energy_below_0.5=" + (c.has_energy ? format_fraction(c.below_poor_energy, c.covered) : none) +
           " energy_below_0.7=" + (c.has_energy ? format_fraction(c.below_fair_energy, c.covered) : none) +
           " energy_median=" + (c.has_energy ? format_energy_units(c.median_energy_units) : none) +
           " imaginary_power=" + (c.has_energy ? format_share(c.imaginary_largest) + "," + format_share(mean) : none);
}

} // namespace

std::string report_line(const decoded_matrices *view, const coverage_summary *coverage) {
    if (view == nullptr) return "report: none";
    const coverage_summary c = coverage ? *coverage : compute_coverage(*view);
    return "report: dimension=" + std::to_string(view->dimension) +
           " loudspeakers=" + std::to_string(view->loudspeakers) + " regions=" + std::to_string(view->regions.size()) +
           " unused=" + std::to_string(c.unused) + " coverage=" + format_fraction(c.covered, c.tests) +
           " overlap=" + format_fraction(c.overlapped, c.tests) +
           " hole=" + (c.has_hole ? format_direction(c.hole) : std::string("none")) +
           " energy=" + (c.has_energy ? format_energy(c.energy) : std::string("none")) +
           " energy_at=" + (c.has_energy ? format_direction(c.energy_at) : std::string("none")) + " weakest=" +
           (c.has_energy ? format_numbers(view->regions[static_cast<size_t>(c.weakest)]) : std::string("none")) +
           later_fields(c);
}

} // namespace layout_view
