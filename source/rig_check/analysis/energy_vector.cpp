// The energy vector in three fixed terms (a pair's third row and direction
// are 0), its gains rescaled where their squares would overflow or vanish.
#include "energy_vector.h"

#include <math.h>

namespace matrices_analysis {

namespace {

using arithmetic::dot;
using arithmetic::gain;
using arithmetic::larger;

// A sum of squared gains up to this size (and down to its inverse) holds
// the energy vector without overflow or underflow.
constexpr double ENERGY_POWER_MAX = 1e200;

} // namespace

void energy_parts(const panning_region &r, const space_direction &d, double &square, double &power) {
    double g[3] = {gain(r, 0, d), gain(r, 1, d), gain(r, 2, d)};
    double w[3] = {g[0] * g[0], g[1] * g[1], g[2] * g[2]};
    power = w[0] + w[1] + w[2];
    // Squares out of the ordinary range (or none at all) are taken again
    // of the gains scaled to the largest; r_E does not depend on the scale.
    if (!(power < ENERGY_POWER_MAX && power > 1.0 / ENERGY_POWER_MAX)) {
        const double largest = larger(larger(fabs(g[0]), fabs(g[1])), fabs(g[2]));
        if (!(largest > 0.0)) {
            square = power = 0.0;
            return;
        }
        for (int k = 0; k < 3; ++k) {
            g[k] /= largest;
            w[k] = g[k] * g[k];
        }
        power = w[0] + w[1] + w[2];
    }
    const space_direction e = {w[0] * r.direction[0].x + w[1] * r.direction[1].x + w[2] * r.direction[2].x,
                               w[0] * r.direction[0].y + w[1] * r.direction[1].y + w[2] * r.direction[2].y,
                               w[0] * r.direction[0].z + w[1] * r.direction[1].z + w[2] * r.direction[2].z};
    square = dot(e, e);
}

double energy_from(double square, double power) { return power > 0.0 ? sqrt(square) / power : 0.0; }

double energy_of(const panning_region &r, const space_direction &d) {
    double square, power;
    energy_parts(r, d, square, power);
    return energy_from(square, power);
}

} // namespace matrices_analysis
