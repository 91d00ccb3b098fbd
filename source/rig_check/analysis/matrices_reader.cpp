// Reading a "loudspeaker-matrices" message: the header, then each record
// atom by atom, every atom checked before it is used; the refusal's text
// written without printf (the analysis calls no formatting of the C
// library).
#include "matrices_reader.h"

#include <math.h>

#include "region_bounds.h"

namespace matrices_analysis {

namespace {

// Whether finite `v` is an integer: from 2^52 on every double is.
bool is_whole(double v) {
    return !(v < 4503599627370496.0 && v > -4503599627370496.0) || static_cast<double>(static_cast<long long>(v)) == v;
}

bool is_number(const atom_value &a) { return a.kind == ATOM_INTEGER || a.kind == ATOM_FLOAT; }

// An integer atom, or a float one with an integral value in `low`..`high`.
bool integer_in(const atom_value &a, double low, double high) {
    return is_number(a) && a.value >= low && a.value <= high && is_whole(a.value);
}

bool is_integral(const atom_value &a) {
    return a.kind == ATOM_INTEGER || (a.kind == ATOM_FLOAT && isfinite(a.value) && is_whole(a.value));
}

void refuse(refusal &why, refusal_reason reason, long atom, long region, long long value) {
    why.reason = reason;
    why.atom = atom;
    why.region = region;
    why.value = value;
}

double unit_error(const space_direction &d) { return fabs(arithmetic::length(d) - 1.0); }

long record_atoms(int dimension) { return dimension == 2 ? PAIR_ATOMS : TRIPLET_ATOMS; }

// The numbers of one record, checked; false with `why` filled.
bool read_numbers(const atom_source &source, const message_header &header, long first, long record, panning_region &r,
                  refusal &why) {
    for (int k = 0; k < r.size; ++k) {
        const atom_value a = source.read(source.atoms, first + k);
        if (!is_integral(a)) {
            refuse(why, REFUSED_NUMBER_NOT_INTEGER, first + k + 1, record, 0);
            return false;
        }
        if (a.value < 1.0 || a.value > header.loudspeakers) {
            refuse(why, REFUSED_NUMBER_RANGE, first + k + 1, record, saturate_to_int64(a.value));
            return false;
        }
        r.numbers[k] = static_cast<int>(a.value);
    }
    return true;
}

// The inverse and the directions of one record into `r`: checked, then the
// inverse row by row; a pair's directions loudspeaker by loudspeaker, a
// triplet's coordinate by coordinate.
bool read_entries(const atom_source &source, long first, long record, panning_region &r, refusal &why) {
    const int size = r.size;
    double v[TRIPLET_ATOMS - 3];
    const long value_count = record_atoms(size) - size;
    for (long j = 0; j < value_count; ++j) {
        const long at = first + size + j;
        const atom_value a = source.read(source.atoms, at);
        // An infinity has no direction to draw nor a gain to compare.
        if (!is_number(a)) {
            refuse(why, REFUSED_ENTRY_NOT_NUMBER, at + 1, record, 0);
            return false;
        }
        if (!isfinite(a.value)) {
            refuse(why, REFUSED_ENTRY_NOT_FINITE, at + 1, record, 0);
            return false;
        }
        v[j] = a.value;
    }
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) r.inverse[row][col] = v[size * row + col];
    const double *d = v + size * size;
    for (int k = 0; k < size; ++k)
        r.direction[k] =
            size == 2 ? space_direction{d[2 * k], d[2 * k + 1], 0.0} : space_direction{d[k], d[3 + k], d[6 + k]};
    return true;
}

// --- text without printf -------------------------------------------------------

struct text_cursor {
    char *at;
    long room; // bytes left before the terminating zero
};

void put(text_cursor &t, const char *s) {
    while (*s && t.room > 0) {
        *t.at++ = *s++;
        --t.room;
    }
    *t.at = '\0';
}

void put(text_cursor &t, long long v) {
    char digits[24];
    int n = 0;
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        digits[n++] = static_cast<char>('0' + static_cast<int>(u % 10));
        u /= 10;
    } while (u != 0);
    if (v < 0) put(t, "-");
    char one[2] = {0, 0};
    while (n > 0) {
        one[0] = digits[--n];
        put(t, one);
    }
}

} // namespace

bool read_header(const atom_source &source, message_header &header, refusal &why) {
    header = message_header{0, 0, 0};
    why = refusal{REFUSED_NO_HEADER, 0, 0, 0, 0, 0};
    if (source.count < MATRICES_HEADER_ATOMS) {
        refuse(why, REFUSED_NO_HEADER, 0, 0, source.count);
        return false;
    }
    const atom_value dimension = source.read(source.atoms, 0);
    const atom_value count = source.read(source.atoms, 1);
    if (!is_integral(dimension) || !is_integral(count)) {
        refuse(why, REFUSED_HEADER_NOT_INTEGER, is_integral(dimension) ? 2 : 1, 0, 0);
        return false;
    }
    if (dimension.value != 2.0 && dimension.value != 3.0) {
        refuse(why, REFUSED_DIMENSION, 1, 0, saturate_to_int64(dimension.value));
        return false;
    }
    header.dimension = static_cast<int>(dimension.value);
    why.dimension = header.dimension;
    if (!integer_in(count, 1.0, LOUDSPEAKER_CAPACITY)) {
        refuse(why, REFUSED_LOUDSPEAKER_COUNT, 2, 0, saturate_to_int64(count.value));
        return false;
    }
    header.loudspeakers = static_cast<int>(count.value);
    why.loudspeakers = header.loudspeakers;
    if (source.count > MESSAGE_ATOM_CAPACITY) {
        refuse(why, REFUSED_TOO_MANY_ATOMS, 0, 0, source.count);
        return false;
    }
    const long record = record_atoms(header.dimension);
    if ((source.count - MATRICES_HEADER_ATOMS) % record != 0) {
        refuse(why, REFUSED_ATOM_COUNT, 0, 0, source.count);
        return false;
    }
    header.regions = (source.count - MATRICES_HEADER_ATOMS) / record;
    return true;
}

bool read_regions(const atom_source &source, const message_header &header, panning_region *regions, refusal &why) {
    why = refusal{REFUSED_NO_HEADER, 0, 0, 0, header.dimension, header.loudspeakers};
    const int size = header.dimension;
    for (long i = 0; i < header.regions; ++i) {
        const long first = matrices_atom_count(size, i);
        panning_region &r = regions[i];
        r = panning_region{};
        r.size = size;
        if (!read_numbers(source, header, first, i + 1, r, why) || !read_entries(source, first, i + 1, r, why))
            return false;
        set_bounds(r);
        for (int k = 0; k < size; ++k)
            if (!(unit_error(r.direction[k]) <= UNIT_LENGTH_TOLERANCE)) {
                // The first atom of that direction.
                const long at = first + size + size * size + (size == 2 ? 2 * k : k);
                refuse(why, REFUSED_NOT_UNIT, at + 1, i + 1, r.numbers[k]);
                return false;
            }
    }
    return true;
}

const char *describe(const refusal &why, char *text, long capacity) {
    if (capacity <= 0) return text;
    text_cursor t{text, capacity - 1};
    *text = '\0';
    if (why.atom > 0) {
        put(t, "atom ");
        put(t, static_cast<long long>(why.atom));
        if (why.region > 0) {
            put(t, " (region ");
            put(t, static_cast<long long>(why.region));
            put(t, ")");
        }
        put(t, ": ");
    }
    switch (why.reason) {
        case REFUSED_NO_HEADER:
            put(t, "no header: the message starts with the dimension and the loudspeaker count");
            break;
        case REFUSED_HEADER_NOT_INTEGER:
            put(t, why.atom == 1 ? "the dimension is not an integer" : "the loudspeaker count is not an integer");
            break;
        case REFUSED_DIMENSION:
            put(t, "dimension ");
            put(t, why.value);
            put(t, ", not 2 or 3");
            break;
        case REFUSED_LOUDSPEAKER_COUNT:
            put(t, "loudspeaker count ");
            put(t, why.value);
            put(t, ", not 1 to ");
            put(t, static_cast<long long>(LOUDSPEAKER_CAPACITY));
            break;
        case REFUSED_TOO_MANY_ATOMS:
            put(t, why.value);
            put(t, " atoms, at most ");
            put(t, static_cast<long long>(MESSAGE_ATOM_CAPACITY));
            put(t, " in one message");
            break;
        case REFUSED_ATOM_COUNT:
            put(t, why.value);
            put(t, " atoms, not ");
            put(t, static_cast<long long>(MATRICES_HEADER_ATOMS));
            put(t, " plus ");
            put(t, static_cast<long long>(record_atoms(why.dimension)));
            put(t, why.dimension == 2 ? " per pair" : " per triplet");
            break;
        case REFUSED_NUMBER_NOT_INTEGER:
            put(t, "a loudspeaker number is not an integer");
            break;
        case REFUSED_NUMBER_RANGE:
            put(t, "loudspeaker number ");
            put(t, why.value);
            put(t, " out of range (1 to ");
            put(t, static_cast<long long>(why.loudspeakers));
            put(t, ")");
            break;
        case REFUSED_ENTRY_NOT_NUMBER:
            put(t, "a matrix entry is not a number");
            break;
        case REFUSED_ENTRY_NOT_FINITE:
            put(t, "a matrix entry is not finite");
            break;
        case REFUSED_NOT_UNIT:
            put(t, "the direction of loudspeaker ");
            put(t, why.value);
            put(t, " is not a unit vector");
            break;
    }
    return text;
}

} // namespace matrices_analysis
