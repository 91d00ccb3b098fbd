// The hull's exact predicates: signs of determinants of float coordinates
// (widened to double), from a double estimate with a proven error bound and,
// where that cannot decide, from an exact sum of the products (expansion
// arithmetic). No tolerance: every answer is the sign of the exact value.
#ifndef RIG_TOOLS_HULL_EXACT_PREDICATES_H
#define RIG_TOOLS_HULL_EXACT_PREDICATES_H

#include <math.h>

#include "../../math/veltkamp_split.h"

namespace hull {

struct point {
    double x, y, z;
};

constexpr double UNIT_ROUNDOFF = 0x1p-53;
// The estimates below err by at most 9 (planes) or 7 (determinants) unit
// roundoffs of their magnitude sums; 16 leaves room for the rounding of the
// bound itself.
constexpr double ERROR_FACTOR = 16.0 * UNIT_ROUNDOFF;

// The most components an expansion holds. Adding a double to an expansion
// of c components leaves at most c + 1, so an expansion holds at most as
// many components as doubles were added: a 3 x 3 determinant adds 12 (six
// products of three floats, each added in two halves), the 4 x 4 of
// orient_exact four of them, 48; collinear's sums add 6 and 12.
constexpr int DET3_TERMS = 6 * 2;
constexpr int EXPANSION_MOST = 4 * DET3_TERMS;

// A nonoverlapping expansion: its components, smallest magnitude first, add
// up exactly to the value; its sign is that of the last component.
struct expansion {
    double part[EXPANSION_MOST];
    int count = 0;

    // Adds b exactly (Shewchuk's grow-expansion, zero components dropped).
    void add(double b) {
        double q = b;
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const double sum = q + part[i];
            const double b_virtual = sum - q;
            const double a_virtual = sum - b_virtual;
            const double low = (q - a_virtual) + (part[i] - b_virtual);
            q = sum;
            if (low != 0.0) part[kept++] = low;
        }
        if (q != 0.0) part[kept++] = q;
        count = kept;
    }

    // Adds p * q * r exactly for three floats widened to double (negated
    // when `negate`): p * q is exact in double (48 bits), and splitting it in
    // two halves of 26 bits makes each half times r exact too.
    void add_product(double p, double q, double r, bool negate) {
        const double pq = negate ? -(p * q) : p * q;
        const split_halves halves = veltkamp_split(pq);
        add(halves.hi * r);
        add(halves.lo * r);
    }

    int sign() const { return count == 0 ? 0 : (part[count - 1] > 0.0 ? 1 : -1); }
};

// Sign of det(a, b, c) exactly, from the expansion.
int det3_exact_sign(const point &a, const point &b, const point &c);

// Sign of det(a, b, c): positive when c lies on the left of the great
// circle from a to b (seen from outside the sphere), 0 when the three
// directions lie in one plane through the listener.
inline int det3_sign(const point &a, const point &b, const point &c) {
    const double t[6] = {a.x * b.y * c.z, a.x * b.z * c.y, a.y * b.z * c.x,
                         a.y * b.x * c.z, a.z * b.x * c.y, a.z * b.y * c.x};
    const double value = ((t[0] - t[1]) + (t[2] - t[3])) + (t[4] - t[5]);
    const double magnitude = ((fabs(t[0]) + fabs(t[1])) + (fabs(t[2]) + fabs(t[3]))) + (fabs(t[4]) + fabs(t[5]));
    const double bound = ERROR_FACTOR * magnitude;
    if (value > bound) return 1;
    if (value < -bound) return -1;
    return det3_exact_sign(a, b, c);
}

// Sign of det[a - d, b - d, c - d] = det(a,b,c) - det(a,b,d) + det(a,c,d) -
// det(b,c,d), exactly: positive when d lies on the inner side of the face
// (a, b, c) that turns counter-clockwise seen from outside.
int orient_exact(const point &a, const point &b, const point &c, const point &d);

// Whether three points lie on one line (exactly).
bool collinear(const point &a, const point &b, const point &c);

} // namespace hull

#endif
