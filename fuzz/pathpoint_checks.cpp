// The model of pathpointQX (object_model.h): the control points, the curve
// parameter, and the point sent for it, computed here as the object is
// specified to.
#include <math.h>

#include "object_model.h"

namespace fuzz {
namespace {

// The point of the curve at t, computed as the object is specified to.
void bezier(const model_instance &x, float out[3]) {
    const float u = 1.0f - x.t;
    const double ud = u;
    const double td = x.t;
    for (int axis = 0; axis < 3; ++axis) {
        const double p0 = x.coordinate[axis], p1 = x.coordinate[3 + axis];
        const double p2 = x.coordinate[6 + axis], p3 = x.coordinate[9 + axis];
        // Powers of floats as a correctly rounded pow gives them.
        double s = ((ud * ud) * ud) * p0;
        s = s + 3.0 * ((td * (ud * ud)) * p1);
        s = s + (3.0 * ((td * td) * ud)) * p2;
        s = s + ((td * td) * td) * p3;
        out[axis] = static_cast<float>(s);
    }
}

} // namespace

std::string check_path_new(model_instance &x, const std::vector<t_atom> &, const std::vector<event> &events, bool) {
    return model_checker(x, events).lines({});
}

std::string check_path_send(model_instance &x, const std::string &selector, const std::vector<t_atom> &args,
                            const std::vector<event> &events, bool) {
    model_checker check(x, events);
    if (selector == "list") {
        for (size_t k = 0; k < args.size() && k < 12; ++k) {
            if (args[k].a_type == A_FLOAT)
                x.coordinate[k] = static_cast<float>(args[k].a_w.w_float);
            else if (args[k].a_type == A_LONG)
                x.coordinate[k] = static_cast<float>(args[k].a_w.w_long);
        }
        return check.lines({});
    }
    if (selector == "bang") return check.lines({});
    if (selector == "int" || selector == "float") {
        double f;
        t_atom_long l;
        if (!host_number(args, f, l)) return check.lines({bad_arguments(x, selector)});
        x.t = selector == "int" ? static_cast<float>(l) : static_cast<float>(f);
        if (!x.has_outlet) return check.lines({});
        if (events.size() != 1 || !events[0].outlet) return "\"" + selector + "\" must send exactly one list";
        const event &e = events[0];
        if (e.selector != "list" || e.atoms.size() != 3 || e.sender != x.object) return "point message of wrong form";
        float expected[3];
        bezier(x, expected);
        for (int k = 0; k < 3; ++k) {
            const t_atom &a = e.atoms[static_cast<size_t>(k)];
            if (a.a_type != A_FLOAT) return "point coordinate is not a float";
            const double want = expected[k];
            const bool both_nan = want != want && a.a_w.w_float != a.a_w.w_float;
            if (!both_nan && a.a_w.w_float != want)
                return "point coordinate " + atom_text(a) + ", expected " + atom_text(float_atom(want));
        }
        return "";
    }
    return check.lines({doesnt_understand(x, selector)});
}

} // namespace fuzz
