// Reading a "loudspeaker-matrices" message back into regions, checking
// every atom, and the text of a refusal.
#ifndef RIG_TOOLS_ANALYSIS_MATRICES_READER_H
#define RIG_TOOLS_ANALYSIS_MATRICES_READER_H

#include "region.h"

namespace matrices_analysis {

// One atom as the reader needs it.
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
// matrix entries finite numbers, directions of unit length. Fills each
// region's bounds (set_bounds).
bool read_regions(const AtomSource &source, const Header &header, Region *regions, Refusal &why);

// The refusal as one line of text ("atom 5: ..."), cut to fit `capacity`
// bytes with its terminating zero. Returns the text.
const char *describe(const Refusal &why, char *text, long capacity);

} // namespace matrices_analysis

#endif
