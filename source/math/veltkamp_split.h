// Veltkamp's split of a double into two halves of 26 bits each, hi + lo
// exactly: a product of a half with a value of at most 27 bits is exact in
// double, which the exact products and sums build on (double_double.h, the
// hull's predicates, the rounding of the texts). Plain IEEE double, rounded
// to nearest, no fused multiply-add.
#ifndef RIG_TOOLS_VELTKAMP_SPLIT_H
#define RIG_TOOLS_VELTKAMP_SPLIT_H

struct split_halves {
    double hi;
    double lo;
};

inline split_halves veltkamp_split(double a) {
    const double c = 134217729.0 * a; // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

#endif
