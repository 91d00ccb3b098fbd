// pathpointQX: the four control points of a cubic Bezier curve in three
// dimensions; every "int" or "float" sends the point of the curve at that
// parameter as a list x y z.
#include "instance_lock.h"
#include "max_api.h"

// The curve: coordinates grouped by axis, control points 0 to 3, and the
// parameter last received.
struct t_curve {
    float x[4];
    float y[4];
    float z[4];
    float t;
};

// The instance record; `curve` is read and written under `lock` only.
struct t_pathpoint {
    t_object header;
    t_curve curve;
    void *outlet;
    t_systhread_mutex lock;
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

// Creation: all coordinates and t at 0, one outlet, its lock; arguments are
// ignored. Null, with nothing set, when the host has no record or no lock.
void *pathpoint_new(t_symbol *, long, t_atom *) {
    t_systhread_mutex lock;
    if (!instance_lock_new(lock)) return nullptr;
    void *const block = object_alloc(pathpointQX_class);
    if (!block) {
        instance_lock_free(lock);
        return nullptr;
    }
    t_pathpoint *const x = static_cast<t_pathpoint *>(block);
    x->lock = lock;
    x->curve.t = 0.0f;
    for (int k = 0; k < 4; ++k) {
        x->curve.x[k] = 0.0f;
        x->curve.y[k] = 0.0f;
        x->curve.z[k] = 0.0f;
    }
    x->outlet = outlet_new(x, nullptr);
    return x;
}

// Destruction: the record owns its lock only.
void pathpoint_free(t_pathpoint *x) { instance_lock_free(x->lock); }

// "bang": nothing to do.
void pathpoint_bang(t_pathpoint *) {}

// Sets the parameter `t` and sends the point of the curve there as a list
// of three floats, computed from a copy of the curve taken under the lock.
void pathpoint_calculate(t_pathpoint *x, float t_value) {
    t_curve c;
    {
        const instance_lock_held held(x->lock);
        x->curve.t = t_value;
        c = x->curve;
    }
    const float u = 1.0f - c.t;
    const double t = c.t;
    const double ud = u;
    t_atom point[3];
    atom_setfloat(&point[0], bezier_axis(c.x, t, ud));
    atom_setfloat(&point[1], bezier_axis(c.y, t, ud));
    atom_setfloat(&point[2], bezier_axis(c.z, t, ud));
    outlet_list(x->outlet, nullptr, 3, point);
}

// "int": the parameter, rounded to single precision; sends the point.
void pathpoint_int(t_pathpoint *x, t_atom_long value) { pathpoint_calculate(x, static_cast<float>(value)); }

// "float": the parameter, rounded to single precision; sends the point.
void pathpoint_float(t_pathpoint *x, double value) { pathpoint_calculate(x, static_cast<float>(value)); }

// "list": element k sets axis k mod 3 of control point k div 3, for the
// first twelve elements; an element that is not a number keeps its field.
// Sends nothing.
void pathpoint_list(t_pathpoint *x, t_symbol *, long argc, t_atom *argv) {
    const instance_lock_held held(x->lock);
    float *const axes[3] = {x->curve.x, x->curve.y, x->curve.z};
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
