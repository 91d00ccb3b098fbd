// The model of a well-formed message and the check of an answer against it
// (check_model.h).
#include "check_model.h"

#include <math.h>

#include <algorithm>
#include <set>

#include "fuzz_atoms.h"

namespace fuzz {
namespace check {

namespace {

constexpr double UNIT_TOLERANCE = 1e-3;

bool finite_number(const t_atom &a, double &v) {
    if (a.a_type == A_LONG) {
        v = static_cast<double>(a.a_w.w_long);
        return true;
    }
    v = a.a_w.w_float;
    return a.a_type == A_FLOAT && std::isfinite(v);
}

} // namespace

bool integral(const t_atom &a, double &v) {
    if (a.a_type == A_LONG) {
        v = static_cast<double>(a.a_w.w_long);
        return true;
    }
    if (a.a_type != A_FLOAT || !std::isfinite(a.a_w.w_float)) return false;
    v = a.a_w.w_float;
    return std::floor(v) == v;
}

expectation model(const std::vector<t_atom> &m) {
    expectation e;
    double dim, count;
    if (m.size() < HEADER_ATOMS || !integral(m[0], dim) || !integral(m[1], count)) return e;
    if ((dim != 2 && dim != 3) || count < 1 || count > SPEAKER_CAPACITY) return e;
    if (m.size() > static_cast<size_t>(MESSAGE_ATOM_CAPACITY)) return e;
    const size_t size = static_cast<size_t>(dim), record = record_atoms(static_cast<t_atom_long>(dim));
    if ((m.size() - HEADER_ATOMS) % record != 0) return e;
    for (size_t at = HEADER_ATOMS; at < m.size(); at += record) {
        std::vector<long> numbers;
        for (size_t k = 0; k < size; ++k) {
            double n;
            if (!integral(m[at + k], n) || n < 1 || n > count) return e;
            numbers.push_back(static_cast<long>(n));
        }
        double v[TRIPLET_RECORD - 3];
        for (size_t j = 0; j < record - size; ++j)
            if (!finite_number(m[at + size + j], v[j])) return e;
        for (size_t k = 0; k < size; ++k) {
            const double x = size == 2 ? v[4 + 2 * k] : v[9 + k];
            const double y = size == 2 ? v[5 + 2 * k] : v[12 + k];
            const double z = size == 2 ? 0.0 : v[15 + k];
            if (!(std::fabs(std::sqrt(x * x + y * y + z * z) - 1.0) <= UNIT_TOLERANCE)) return e;
        }
        e.records.push_back(numbers);
    }
    e.ok = true;
    e.dimension = static_cast<int>(dim);
    e.count = static_cast<int>(count);
    return e;
}

// The twelve messages of an answer to the message `e` describes.
std::string check_answer(const expectation &e, const std::vector<answer_message> &out, bool marked) {
    static const char *const order[] = {"regions", "unused",       "coverage",      "overlap",
                                        "hole",    "energy",       "weakest",       "hole-size",
                                        "hole-at", "energy-below", "energy-median", "imaginary-power"};
    constexpr size_t COUNT = sizeof order / sizeof order[0];
    if (out.size() != COUNT) return "an answer of " + std::to_string(out.size()) + " messages";
    for (size_t i = 0; i < COUNT; ++i)
        if (out[i].selector != order[i]) return "message " + std::to_string(i + 1) + " is " + out[i].selector;
    const answer_message &regions = out[0];
    if (regions.atoms.size() != 1 || regions.atoms[0].a_type != A_LONG ||
        regions.atoms[0].a_w.w_long != static_cast<t_atom_long>(e.records.size()))
        return "regions is not the record count";
    std::set<long> used;
    for (const auto &r : e.records) used.insert(r.begin(), r.end());
    std::vector<t_atom_long> unused;
    for (long n = 1; n <= e.count; ++n)
        if (!used.count(n)) unused.push_back(n);
    if (out[1].atoms.size() != unused.size()) return "unused: wrong count";
    for (size_t i = 0; i < unused.size(); ++i)
        if (out[1].atoms[i].a_type != A_LONG || out[1].atoms[i].a_w.w_long != unused[i]) return "unused: wrong number";
    for (int i = 2; i <= 3; ++i)
        if (out[static_cast<size_t>(i)].atoms.size() != 1 ||
            !is_float_in(out[static_cast<size_t>(i)].atoms[0], 0.0, 1.0))
            return std::string(order[i]) + " is no fraction";
    const double coverage = out[2].atoms[0].a_w.w_float;
    const answer_message &hole = out[4], &energy = out[5], &weakest = out[6];
    if (is_none(hole) != (coverage == 1.0)) return "hole none but for full coverage";
    if (!is_none(hole) && (hole.atoms.size() != 2 || !is_float_in(hole.atoms[0], -179.95, 180.0) ||
                           !is_float_in(hole.atoms[1], -90.0, 90.0)))
        return "hole is no direction";
    if (is_none(energy) != (coverage == 0.0)) return "energy none but for no coverage";
    if (is_none(weakest) != is_none(energy)) return "weakest and energy disagree";
    if (!is_none(energy)) {
        if (energy.atoms.size() != 3 || !is_float_in(energy.atoms[0], 0.0, 1.01) ||
            !is_float_in(energy.atoms[1], -179.95, 180.0) || !is_float_in(energy.atoms[2], -90.0, 90.0))
            return "energy is no r_E and direction";
        std::vector<long> numbers;
        for (const t_atom &a : weakest.atoms) {
            if (a.a_type != A_LONG) return "weakest: not integers";
            numbers.push_back(static_cast<long>(a.a_w.w_long));
        }
        if (std::find(e.records.begin(), e.records.end(), numbers) == e.records.end())
            return "weakest is no region of the message";
    }
    return check_later(out, marked);
}

} // namespace check
} // namespace fuzz
