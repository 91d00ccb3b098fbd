// The hull's exact predicates (see exact_predicates.h).
#include "exact_predicates.h"

namespace hull {

// Adds det(a, b, c) = a · (b × c) exactly, negated when `negate`.
namespace {

void add_det3(expansion &e, const point &a, const point &b, const point &c, bool negate) {
    e.add_product(a.x, b.y, c.z, negate);
    e.add_product(a.x, b.z, c.y, !negate);
    e.add_product(a.y, b.z, c.x, negate);
    e.add_product(a.y, b.x, c.z, !negate);
    e.add_product(a.z, b.x, c.y, negate);
    e.add_product(a.z, b.y, c.x, !negate);
}

} // namespace

int det3_exact_sign(const point &a, const point &b, const point &c) {
    expansion e;
    add_det3(e, a, b, c, false);
    return e.sign();
}

// Sign of det[a - d, b - d, c - d] = det(a,b,c) - det(a,b,d) + det(a,c,d) -
// det(b,c,d), exactly: positive when d lies on the inner side of the face
// (a, b, c) that turns counter-clockwise seen from outside.
int orient_exact(const point &a, const point &b, const point &c, const point &d) {
    expansion e;
    add_det3(e, a, b, c, false);
    add_det3(e, a, b, d, true);
    add_det3(e, a, c, d, false);
    add_det3(e, b, c, d, true);
    return e.sign();
}

// Whether three points lie on one line: then det[a - p, b - p, c - p] is 0
// for every p, that is the normal a × b + b × c + c × a and det(a, b, c) are
// both exactly 0.
bool collinear(const point &a, const point &b, const point &c) {
    // Each component is a sum of six products of two floats, exact in double.
    const auto zero = [](double p0, double p1, double p2, double p3, double p4, double p5) {
        expansion e;
        e.add(p0);
        e.add(-p1);
        e.add(p2);
        e.add(-p3);
        e.add(p4);
        e.add(-p5);
        return e.sign() == 0;
    };
    if (!zero(a.y * b.z, a.z * b.y, b.y * c.z, b.z * c.y, c.y * a.z, c.z * a.y)) return false;
    if (!zero(a.z * b.x, a.x * b.z, b.z * c.x, b.x * c.z, c.z * a.x, c.x * a.z)) return false;
    if (!zero(a.x * b.y, a.y * b.x, b.x * c.y, b.y * c.x, c.x * a.y, c.y * a.x)) return false;
    expansion d;
    add_det3(d, a, b, c, false);
    return d.sign() == 0;
}

} // namespace hull
