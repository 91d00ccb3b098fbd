// pathpointQX: the four control points of a cubic Bezier curve in three
// dimensions; every "int" or "float" sends the point of the curve at that
// parameter as a list x y z.
#include "max_api.h"

// The instance record; coordinates grouped by axis, control points 0 to 3.
struct t_pathpoint {
    t_object header;
    float x[4];
    float y[4];
    float z[4];
    float t; // the curve parameter last received
    void *outlet;
};

namespace {

t_class *pathpointQX_class = nullptr;

constexpr int COORDINATE_COUNT = 12;

// The square and the cube of a float widened to double, as a correctly
// rounded power function gives them: v * v is exact (24 significant bits
// twice fit in 53), so (v * v) * v is rounded once, from the exact cube.
// Plain multiplication, the same bits on every platform; a library's pow
// need not be correctly rounded.
inline double square(double v) { return v * v; }
inline double cube(double v) { return (v * v) * v; }

// One axis of the curve at parameter t, evaluated in double from the
// single-precision coordinates in Bernstein form, terms added in this order.
// t and u hold floats.
float bezier_axis(const float *p, double t, double u) {
    double s = cube(u) * static_cast<double>(p[0]);
    s = s + 3.0 * ((t * square(u)) * static_cast<double>(p[1]));
    s = s + (3.0 * (square(t) * u)) * static_cast<double>(p[2]);
    s = s + cube(t) * static_cast<double>(p[3]);
    // A NaN leaves as the one quiet NaN of positive sign: the sign of a NaN
    // that the arithmetic makes (infinity minus infinity) is the processor's
    // (x86 sets it, arm64 does not), and a NaN's sign means nothing.
    if (s != s) return __builtin_nanf("");
    return static_cast<float>(s);
}

} // namespace

// Creation: all coordinates and t at 0, one outlet; arguments are ignored.
// Null, with nothing set, when the host has no record.
void *pathpoint_new(t_symbol *, long, t_atom *) {
    void *const block = object_alloc(pathpointQX_class);
    if (!block) return nullptr;
    t_pathpoint *const x = static_cast<t_pathpoint *>(block);
    x->t = 0.0f;
    for (int k = 0; k < 4; ++k) {
        x->x[k] = 0.0f;
        x->y[k] = 0.0f;
        x->z[k] = 0.0f;
    }
    x->outlet = outlet_new(x, nullptr);
    return x;
}

// Destruction: the record owns nothing.
void pathpoint_free(t_pathpoint *) {}

// "bang": nothing to do.
void pathpoint_bang(t_pathpoint *) {}

// Evaluates the curve at `t` and sends the point as a list of three floats.
void pathpoint_calculate(t_pathpoint *x) {
    const float u = 1.0f - x->t;
    const double t = x->t;
    const double ud = u;
    t_atom point[3];
    atom_setfloat(&point[0], bezier_axis(x->x, t, ud));
    atom_setfloat(&point[1], bezier_axis(x->y, t, ud));
    atom_setfloat(&point[2], bezier_axis(x->z, t, ud));
    outlet_list(x->outlet, nullptr, 3, point);
}

// "int": the parameter, rounded to single precision; sends the point.
void pathpoint_int(t_pathpoint *x, t_atom_long value) {
    x->t = static_cast<float>(value);
    pathpoint_calculate(x);
}

// "float": the parameter, rounded to single precision; sends the point.
void pathpoint_float(t_pathpoint *x, double value) {
    x->t = static_cast<float>(value);
    pathpoint_calculate(x);
}

// "list": element k sets axis k mod 3 of control point k div 3, for the
// first twelve elements; an element that is not a number keeps its field.
// Sends nothing.
void pathpoint_list(t_pathpoint *x, t_symbol *, long argc, t_atom *argv) {
    float *const axes[3] = {x->x, x->y, x->z};
    for (long k = 0; k < argc && k < COORDINATE_COUNT; ++k) {
        float &field = axes[k % 3][k / 3];
        if (argv[k].a_type == A_FLOAT) {
            field = static_cast<float>(argv[k].a_w.w_float);
        } else if (argv[k].a_type == A_LONG) {
            field = static_cast<float>(argv[k].a_w.w_long);
        }
    }
}

// Host assistance call: no text is written.
void pathpoint_assist(t_pathpoint *, void *, long, long, char *) {}

// Host double-click call: nothing to do.
void pathpoint_dblclick(t_pathpoint *) {}

// Class set-up, called once by the host after loading the module.
extern "C" PLUGIN_ENTRY void ext_main(void *) {
    t_class *const c = class_new("pathpointQX", as_method(pathpoint_new), as_method(pathpoint_free),
                                 static_cast<long>(sizeof(t_pathpoint)), nullptr, A_GIMME, 0);
    class_addmethod(c, as_method(pathpoint_bang), "bang", 0);
    class_addmethod(c, as_method(pathpoint_int), "int", A_LONG, 0);
    class_addmethod(c, as_method(pathpoint_float), "float", A_FLOAT, 0);
    class_addmethod(c, as_method(pathpoint_list), "list", A_GIMME, 0);
    class_addmethod(c, as_method(pathpoint_assist), "assist", A_CANT, 0);
    class_addmethod(c, as_method(pathpoint_dblclick), "dblclick", A_CANT, 0);
    class_register(gensym("box"), c);
    pathpointQX_class = c;
}
