// Reading a "loudspeaker-matrices" message back into regions, checking
// every atom, and the text of a refusal.
#ifndef RIG_TOOLS_ANALYSIS_MATRICES_READER_H
#define RIG_TOOLS_ANALYSIS_MATRICES_READER_H

#include "region.h"

namespace matrices_analysis {

// One atom as the reader needs it.
enum atom_kind { ATOM_INTEGER, ATOM_FLOAT, ATOM_OTHER };
struct atom_value {
    atom_kind kind;
    double value; // an integer atom's value converted to double
};
typedef atom_value (*atom_reader)(const void *atoms, long index);

struct atom_source {
    const void *atoms;
    long count; // the arguments of the message, without its selector
    atom_reader read;
};

// Why atoms are not such a message. `atom` is the 1-based position of the
// offending argument, 0 when the message as a whole is wrong.
enum refusal_reason {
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
struct refusal {
    refusal_reason reason;
    long atom;
    long region;     // 1-based record of the atom, 0 for the header
    long long value; // the count or number concerned
    int dimension;   // of the header, where it was read
    int loudspeakers;
};

struct message_header {
    int dimension;
    int loudspeakers;
    long regions;
};

// Reads and checks the header and the atom count. False with `why` filled
// when the atoms are not a header of such a message.
bool read_header(const atom_source &source, message_header &header, refusal &why);

// Reads the header.regions records into `regions`, checking every atom in
// order: loudspeaker numbers integers from 1 to the loudspeaker count
// (integral floats count, as every number is a float in some hosts),
// matrix entries finite numbers, directions of unit length. Fills each
// region's bounds (set_bounds).
bool read_regions(const atom_source &source, const message_header &header, panning_region *regions, refusal &why);

// The refusal as one line of text ("atom 5: ..."), cut to fit `capacity`
// bytes with its terminating zero. Returns the text.
const char *describe(const refusal &why, char *text, long capacity);

} // namespace matrices_analysis

#endif
