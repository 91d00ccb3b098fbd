// The instance model's shared parts (object_model.h).
#include "object_model.h"

#include <math.h>
#include <stdint.h>

#include <limits>

namespace fuzz {
namespace {

std::string list(const std::vector<std::string> &expected) {
    if (expected.empty()) return "no output";
    std::string s;
    for (const std::string &t : expected) s += "[" + t + "] ";
    return s;
}

} // namespace

std::string model_checker::lines(const std::vector<std::string> &expected) const {
    if (events_.size() != expected.size()) return "expected " + list(expected);
    for (size_t i = 0; i < expected.size(); ++i) {
        const event &e = events_[i];
        if (e.outlet || e.text != expected[i] || e.is_error != 1) return "expected " + list(expected);
        if (e.sender != x_.object) return "console line from another sender";
    }
    return "";
}

bool model_checker::has_line(const char *text) const {
    for (const event &e : events_)
        if (!e.outlet && e.text == text) return true;
    return false;
}

std::string doesnt_understand(const model_instance &x, const std::string &selector) {
    return std::string(x.name) + ": doesn't understand \"" + selector + "\"";
}

std::string bad_arguments(const model_instance &x, const std::string &selector) {
    return std::string(x.name) + ": bad arguments for message \"" + selector + "\"";
}

bool is_number(const t_atom &a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; }

long read_int32(const t_atom &a) {
    if (a.a_type == A_LONG) {
        if (a.a_w.w_long > INT32_MAX) return INT32_MAX;
        if (a.a_w.w_long < INT32_MIN) return INT32_MIN;
        return static_cast<long>(a.a_w.w_long);
    }
    if (a.a_type == A_FLOAT) {
        const double v = a.a_w.w_float;
        if (v != v) return 0;
        if (v >= 2147483648.0) return INT32_MAX;
        if (v <= -2147483649.0) return INT32_MIN;
        return static_cast<long>(v);
    }
    return 0;
}

bool read_angle(const t_atom &a, float &out) {
    if (a.a_type == A_LONG) {
        out = static_cast<float>(a.a_w.w_long);
        return true;
    }
    if (a.a_type != A_FLOAT) return false;
    const double v = a.a_w.w_float;
    if (!(v == v) || v > 3.5e38 || v < -3.5e38) return false;
    out = static_cast<float>(v);
    return isfinite(out) != 0;
}

bool host_number(const std::vector<t_atom> &args, double &as_float, t_atom_long &as_long) {
    as_float = 0.0;
    as_long = 0;
    if (args.empty()) return true;
    const t_atom &a = args[0];
    if (a.a_type == A_LONG) {
        as_long = a.a_w.w_long;
        as_float = static_cast<double>(a.a_w.w_long);
        return true;
    }
    if (a.a_type == A_FLOAT) {
        const double v = a.a_w.w_float;
        as_float = v;
        if (v != v)
            as_long = 0;
        else if (v >= 9223372036854775808.0)
            as_long = std::numeric_limits<int64_t>::max();
        else if (v < -9223372036854775808.0)
            as_long = std::numeric_limits<int64_t>::min();
        else
            as_long = static_cast<t_atom_long>(v);
        return true;
    }
    return false;
}

} // namespace fuzz
