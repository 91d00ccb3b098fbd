// The form of rig_check's later figures (check_answer.h).
#include "check_answer.h"

#include <math.h>

namespace fuzz {
namespace check {

namespace {

bool same_float(const t_atom &a, const t_atom &b) {
    return a.a_type == A_FLOAT && b.a_type == A_FLOAT && a.a_w.w_float == b.a_w.w_float;
}

// The smallest |elevation| that hole-at gives alone: 88.5 degrees, a
// rounding below it as a float.
constexpr double POLE_ELEVATION = 88.45;

} // namespace

bool is_float_in(const t_atom &a, double low, double high) {
    return a.a_type == A_FLOAT && a.a_w.w_float >= low && a.a_w.w_float <= high;
}

bool is_none(const answer_message &m) {
    return m.atoms.size() == 1 && m.atoms[0].a_type == A_SYM && std::string(m.atoms[0].a_w.w_sym->s_name) == "none";
}

std::string check_later(const std::vector<answer_message> &out, bool marked) {
    const answer_message &hole = out[4], &energy = out[5], &size = out[7], &at = out[8], &below = out[9],
                         &median = out[10], &power = out[11];
    if (is_none(size) != is_none(hole) || is_none(at) != is_none(hole))
        return "hole-size or hole-at disagrees with hole";
    if (!is_none(hole)) {
        if (size.atoms.size() != 2 || !is_float_in(size.atoms[0], 0.0, 180.0) || !is_float_in(size.atoms[1], 0.0, 1.0))
            return "hole-size is no radius and share";
        const bool pole = at.atoms.size() == 1;
        if (pole ? !same_float(at.atoms[0], hole.atoms[1]) || !is_float_in(at.atoms[0], -90.0, 90.0) ||
                       std::fabs(at.atoms[0].a_w.w_float) < POLE_ELEVATION
                 : at.atoms.size() != 2 || !same_float(at.atoms[0], hole.atoms[0]) ||
                       !same_float(at.atoms[1], hole.atoms[1]) || std::fabs(at.atoms[1].a_w.w_float) > POLE_ELEVATION)
            return "hole-at is not the hole's direction";
    }
    if (is_none(below) != is_none(energy) || is_none(median) != is_none(energy) || is_none(power) != is_none(energy))
        return "energy-below, energy-median or imaginary-power disagrees with energy";
    if (is_none(energy)) return "";
    if (below.atoms.size() != 2 || !is_float_in(below.atoms[0], 0.0, 1.0) ||
        !is_float_in(below.atoms[1], below.atoms[0].a_w.w_float, 1.0))
        return "energy-below is no pair of growing shares";
    if (median.atoms.size() != 1 || !is_float_in(median.atoms[0], energy.atoms[0].a_w.w_float, 1.01))
        return "energy-median is below the smallest r_E";
    if (power.atoms.size() != 2 || !is_float_in(power.atoms[0], 0.0, 1.0) ||
        !is_float_in(power.atoms[1], 0.0, power.atoms[0].a_w.w_float))
        return "imaginary-power is no largest and mean share";
    if (!marked && power.atoms[0].a_w.w_float != 0.0) return "imaginary power with nothing marked";
    return "";
}

} // namespace check
} // namespace fuzz
