// hostrun's view of a loudspeaker layout: the "loudspeaker-matrices"
// message read back into regions, the coverage figures of the report line,
// the SVG picture, and the layout files that become an "ls-directions"
// message. Tool code: it runs in hostrun, never in a plug-in.
#ifndef RIG_TOOLS_LAYOUT_VIEW_H
#define RIG_TOOLS_LAYOUT_VIEW_H

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/region.h"
#include "max_api.h"

namespace layout_view {

constexpr double PI = 3.14159265358979323846;

// The message's regions and the figures come from the analysis module
// that the rig_check object runs too, so that both give the same figures.
using space_direction = matrices_analysis::space_direction;
using panning_region = matrices_analysis::panning_region;

struct decoded_matrices {
    int dimension;          // 2 or 3
    long long loudspeakers; // the header's loudspeaker count
    std::vector<panning_region> regions;
    std::vector<int> imaginary; // loudspeakers marked imaginary (1-based), as a layout file gives them

    matrices_analysis::regions_view analysis_view() const {
        return {dimension, static_cast<int>(loudspeakers), regions.data(), static_cast<long>(regions.size())};
    }
};

// Reads the arguments of a "loudspeaker-matrices" message (without the
// selector). Returns an empty string on success, else why the atoms are not
// such a message, naming the atom ("atom 5 (region 1): ...").
std::string decode_matrices(long argc, const t_atom *argv, decoded_matrices &view);

// One direction per loudspeaker number that some region carries (the
// first record's, should two records disagree), by ascending number.
std::map<long long, space_direction> loudspeakers_of(const decoded_matrices &view);

constexpr double COVER_TOLERANCE = matrices_analysis::COVER_TOLERANCE;
constexpr double INSIDE_TOLERANCE = matrices_analysis::INSIDE_TOLERANCE;

// The fixed test set: 20000 Fibonacci directions for dimension 3, else 3600
// horizontal ones, one every 0.1 degree from azimuth 0.
std::vector<space_direction> test_directions(int dimension);

// How the regions of `view` meet one direction: whether some region covers
// it, how many hold it inside, the region a panner picks (-1: none) and
// r_E there.
struct direction_cover {
    bool covered;
    int inside;
    long picked;
    double energy;
};
direction_cover classify(const decoded_matrices &view, const space_direction &d);

struct coverage_summary {
    long tests;                // test directions
    long covered;              // covered by some region
    long overlapped;           // inside two or more regions
    long long unused;          // loudspeakers 1..count that belong to no region
    bool has_hole;             // some test direction is uncovered
    space_direction hole;      // then: the uncovered one farthest from every loudspeaker
    bool has_energy;           // some test direction is covered
    double energy;             // then: the smallest r_E of a covered test direction,
    space_direction energy_at; // that direction,
    long weakest;              // the region picked there (index into view.regions)
    // The figures of rig_check's later messages (matrices_analysis::report_figures).
    double hole_radius;                      // degrees
    long hole_cap;                           // test directions in the hole's cap
    long below_poor_energy;                  // covered directions with r_E below 0.5,
    long below_fair_energy;                  // below 0.7,
    long long median_energy_units;           // the lower median r_E, units of 0.0001
    double imaginary_largest, imaginary_sum; // shares of power on view.imaginary
};
coverage_summary compute_coverage(const decoded_matrices &view);

// part / whole with 4 decimals, trailing zeros dropped; a fraction that is
// neither 0 nor 1 never prints as either (0.0001 to 0.9999).
std::string format_fraction(long part, long whole);

// r_E with 4 decimals, trailing zeros dropped.
std::string format_energy(double energy);

// `v` with one decimal; a zero prints without a sign, since "-0.0" would
// read as a different angle or place.
std::string one_decimal(double v);

// "AZ,EL" in degrees, one decimal each, azimuth in (-180, 180].
std::string format_direction(const space_direction &d);

// The hole's direction as the later figures give it: "AZ,EL", or the
// elevation alone within 1.5 degrees of a pole (matrices_analysis::at_pole).
std::string format_hole_at(const space_direction &d);

// An angle in degrees with one decimal, as the hole's radius.
std::string format_hole_radius(double degrees);

// r_E given in units of 0.0001, with 4 decimals, trailing zeros dropped.
std::string format_energy_units(long long units);

// A share from 0 to 1 with 4 decimals, trailing zeros dropped.
std::string format_share(double share);

// The loudspeaker numbers of a region, "3,4,5".
std::string format_numbers(const panning_region &r);

// The fields of the report line, in its order, each with what it gives;
// hostrun's help lists them from here. A field added to report_line is
// added here too (a test compares the two).
struct report_field {
    const char *key;
    const char *meaning;
};
constexpr report_field REPORT_FIELDS[] = {
    {"dimension", "2 (a ring) or 3, from the message's header"},
    {"loudspeakers", "the header's loudspeaker count"},
    {"regions", "the pairs or triplets"},
    {"unused", "loudspeakers in no region"},
    {"coverage", "the fraction of test directions some region covers"},
    {"overlap", "the fraction inside two or more regions"},
    {"hole", "AZ,EL of the uncovered test direction farthest from every loudspeaker, or none"},
    {"energy", "the smallest energy vector length r_E of a covered test direction, or none"},
    {"energy_at", "AZ,EL of that direction, or none"},
    {"weakest", "the loudspeaker numbers of the region a panner uses there, or none"},
    {"hole_radius", "the angle in degrees from the hole to the nearest covered test direction, or none"},
    {"hole_share", "the fraction of test directions nearer the hole than that, or none"},
    {"hole_at", "AZ,EL of the hole, its elevation alone near a pole, or none"},
    {"energy_below_0.5", "the fraction of covered directions with r_E below 0.5, or none"},
    {"energy_below_0.7", "the fraction of covered directions with r_E below 0.7, or none"},
    {"energy_median", "the median r_E of the covered directions (the lower one of an even count), or none"},
    {"imaginary_power",
     "LARGEST,MEAN share of a point source's power on imaginary loudspeakers (0,0 with none marked), or none"},
};

// The line "report: ..." on `view`, or "report: none" when it is null.
// `coverage`, when given, is compute_coverage(*view), computed once for the
// report and the picture.
std::string report_line(const decoded_matrices *view, const coverage_summary *coverage = nullptr);

// Writes the picture of `view` as a standalone SVG 1.1 document; `coverage`
// as for report_line.
void write_svg(const decoded_matrices &view, std::ostream &out, const coverage_summary *coverage = nullptr);

// A layout file turned into the arguments of one "ls-directions" message.
struct layout_message {
    int dimension;                  // 2 when every elevation is 0, else 3
    std::vector<double> angles;     // azimuth [elevation] per loudspeaker
    std::vector<int> imaginary;     // the numbers (1-based) of the imaginary ones, after the real ones
    std::vector<std::string> notes; // for standard error (left-out entries)
};

// Whether a class takes the message "imaginary N ...", which hostrun sends
// after a layout file's "ls-directions" when the file has imaginary ones.
bool takes_imaginary(const std::string &class_name);

// Reads a JSON loudspeaker layout file ("LoudspeakerLayout" with its
// "Loudspeakers" array). Returns an empty string on success, else a one-line
// reason naming the file and the place in it.
std::string read_layout_file(const std::string &path, layout_message &message);

// Same, from the text of such a file; `name` stands for the file in reasons.
std::string read_layout_text(const std::string &text, const std::string &name, layout_message &message);

} // namespace layout_view

#endif
