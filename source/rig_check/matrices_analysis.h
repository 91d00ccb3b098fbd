// What a panner does with a "loudspeaker-matrices" message: the message
// read back into regions, and its figures on a fixed set of test
// directions (coverage, overlap, the largest hole, the energy vector).
//
// Shared by the rig_check object and hostrun. It knows no host: atoms reach
// it through an AtomReader, memory comes from the caller, and it uses
// nothing but the C math functions (no containers, no exceptions), so that
// it can run inside a plug-in.
#ifndef RIG_TOOLS_MATRICES_ANALYSIS_H
#define RIG_TOOLS_MATRICES_ANALYSIS_H

#include "loudspeaker_matrices.h"

namespace matrices_analysis {

// What one message can carry (its layout has its own header).
constexpr int LOUDSPEAKER_CAPACITY = SPEAKER_CAPACITY;
constexpr long REGION_CAPACITY = PAIR_RECORD_CAPACITY;

// A region covers a direction when every gain is at least COVER_TOLERANCE,
// and holds it inside when every gain is above INSIDE_TOLERANCE (so that a
// shared side counts for neither region twice).
constexpr double COVER_TOLERANCE = -0.0001;
constexpr double INSIDE_TOLERANCE = 0.0001;

// A direction in the message is a unit vector rounded to single precision;
// one farther from unit length than this is not a loudspeaker direction.
constexpr double UNIT_LENGTH_TOLERANCE = 1e-3;

// How many regions the analysis tests against a group of cells two at a
// time (a message with more tests them one at a time), and how many regions
// with the same number of rows that may fall a cell counts at once (a cell
// with more is met as one whose r_E is still open).
constexpr long RULING_TABLE_REGIONS = 128;
constexpr int COUNTING_TABLE_REGIONS = 16;

// The fixed test sets: a Fibonacci set on the sphere, and one direction
// every 0.1 degree on the horizontal circle.
constexpr long SPHERE_TESTS = 20000;
constexpr long CIRCLE_TESTS = 3600;

struct Direction {
    double x, y, z;
};

// One pair (size 2) or triplet (size 3). Row k of `inverse` and
// `direction[k]` belong to loudspeaker `numbers[k]`; pairs keep z = 0 and
// leave the third row and column at 0.
// `row_size`, `row_side` and `energy_floor` serve the analysis: |m| of each
// row m of the inverse, sqrt(|m|^2 - COVER_TOLERANCE^2) (NaN when |m| is
// too small to rule out any direction), and a value that r_E never falls
// below in the region; filled by read_regions or set_bounds.
struct Region {
    int size;
    int numbers[3];
    double inverse[3][3];
    Direction direction[3];
    double row_size[3];
    double row_side[3];
    double energy_floor;
};

// Fills row_size, row_side and energy_floor of `r` from its inverse and
// directions.
void set_bounds(Region &r);

// One atom as the decoder needs it.
enum AtomKind { ATOM_INTEGER, ATOM_FLOAT, ATOM_OTHER };
struct AtomValue {
    AtomKind kind;
    double value; // an integer atom's value converted to double
};
typedef AtomValue (*AtomReader)(const void *atoms, long index);

struct AtomSource {
    const void *atoms;
    long count; // the arguments of the message, without its selector
    AtomReader read;
};

// Why atoms are not such a message. `atom` is the 1-based position of the
// offending argument, 0 when the message as a whole is wrong.
enum RefusalReason {
    REFUSED_NO_HEADER,
    REFUSED_HEADER_NOT_INTEGER,
    REFUSED_DIMENSION,
    REFUSED_LOUDSPEAKER_COUNT,
    REFUSED_ATOM_COUNT,
    REFUSED_TOO_MANY_ATOMS,
    REFUSED_NUMBER_NOT_INTEGER,
    REFUSED_NUMBER_RANGE,
    REFUSED_ENTRY_NOT_NUMBER,
    REFUSED_ENTRY_NOT_FINITE,
    REFUSED_NOT_UNIT
};
struct Refusal {
    RefusalReason reason;
    long atom;
    long region;     // 1-based record of the atom, 0 for the header
    long long value; // the count or number concerned
    int dimension;   // of the header, where it was read
    int loudspeakers;
};

struct Header {
    int dimension;
    int loudspeakers;
    long regions;
};

// Reads and checks the header and the atom count. False with `why` filled
// when the atoms are not a header of such a message.
bool read_header(const AtomSource &source, Header &header, Refusal &why);

// Reads the header.regions records into `regions`, checking every atom in
// order: loudspeaker numbers integers from 1 to the loudspeaker count
// (integral floats count, as every number is a float in some hosts),
// matrix entries finite numbers, directions of unit length.
bool read_regions(const AtomSource &source, const Header &header, Region *regions, Refusal &why);

// The refusal as one line of text ("atom 5: ..."), cut to fit `capacity`
// bytes with its terminating zero. Returns the text.
const char *describe(const Refusal &why, char *text, long capacity);

struct View {
    int dimension;
    int loudspeakers;
    const Region *regions;
    long region_count;
};

struct Figures {
    long tests;      // test directions
    long covered;    // covered by some region
    long overlapped; // inside two or more regions
    int unused_count; // loudspeakers 1..count that belong to no region
    int unused[LOUDSPEAKER_CAPACITY];
    bool has_hole;   // some test direction is uncovered
    Direction hole;  // then: the uncovered one farthest from every loudspeaker
    bool has_energy; // some test direction is covered
    double energy;   // then: the smallest r_E of a covered direction,
    Direction energy_at; // that direction,
    long weakest;    // and the region (0-based) a panner picks there
};

// Prepares the test directions. Call once before the first analysis while
// no other analysis runs (a plug-in does it in its class set-up); later
// calls return at once.
void prepare();

// The figures of `view`. Ties go to the test direction first in the test
// set, and to the region first in the message.
void analyse(const View &view, Figures &figures);

// Test direction `index` of the set of `dimension`, in its order.
long test_count(int dimension);
Direction test_direction(int dimension, long index);

// How the regions meet one direction: whether some region covers it, how
// many hold it inside, the region a panner picks (whose smallest gain is
// largest; -1 when none covers) and r_E there (0 when none covers).
struct Probe {
    bool covered;
    int inside;
    long picked;
    double energy;
};
Probe probe(const View &view, const Direction &d);

// The energy vector's length r_E = |sum g_k^2 v_k| / sum g_k^2 of region
// `r` for direction `d`, g_k its gains; 0 when every gain is 0.
double energy_of(const Region &r, const Direction &d);

// Exactly as printf's "%.Nf" rounds `v` (ties to even), as an integer count
// of units of 10^-decimals (decimals 1 to 4).
long long rounded_units(double v, int decimals);

// part / whole in units of 0.0001; a fraction that is neither 0 nor 1 is
// never 0 nor 10000 units.
long fraction_units(long part, long whole);

// Azimuth in (-180, 180] and elevation of `d`, in units of 0.1 degree; a
// zero never has a sign.
void direction_tenths(const Direction &d, long long &azimuth, long long &elevation);

} // namespace matrices_analysis

#endif
