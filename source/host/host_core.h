// What every host of the objects does alike when it calls them: the shape
// a routine's type list gives, the integer a number argument becomes, and
// the call of a creation or message routine through the signature of its
// shape, from atoms the host already holds. The stand-in host (standin.cpp)
// and the Pd binding (pd/max_host.cpp) include it; each keeps its own
// records, its own way of holding atoms and its own error texts, and says
// them from the answer of a call.
#ifndef RIG_TOOLS_HOST_CORE_H
#define RIG_TOOLS_HOST_CORE_H

#include <stdarg.h>
#include <stdint.h>

#include "../math/saturation.h"
#include "max_api.h"

namespace host_core {

// The argument shapes a host knows how to call.
enum class call_shape { NONE, LONG, FLOAT, GIMME, CANT };

// Enough for the longest type list a registration could sensibly give.
constexpr int MAX_TYPE_CODES = 8;

// Reads a 0-terminated list of type codes (passed as int). A list no
// message can fill (A_CANT, two or more codes) is the host's own business;
// so is one without a 0 among its first MAX_TYPE_CODES + 1 codes, which also
// sets `unterminated`.
inline call_shape read_shape(int first, va_list codes, bool &unterminated) {
    int list[MAX_TYPE_CODES];
    int count = 0;
    unterminated = false;
    for (int code = first; code != A_NOTHING; code = va_arg(codes, int)) {
        if (count == MAX_TYPE_CODES) {
            unterminated = true;
            return call_shape::CANT;
        }
        list[count++] = code;
    }
    if (count == 0) return call_shape::NONE;
    if (count > 1) return call_shape::CANT;
    switch (list[0]) {
        case A_LONG:
            return call_shape::LONG;
        case A_FLOAT:
            return call_shape::FLOAT;
        case A_GIMME:
            return call_shape::GIMME;
        default:
            return call_shape::CANT;
    }
}

// What every host keeps of a class from class_new.
struct class_description {
    t_symbol *name;
    method create;  // called through the signature of `creation`
    method destroy; // or null
    long size;      // of an instance record
    call_shape creation;
};

inline class_description class_info(const char *name, method create, method destroy, long size, call_shape creation) {
    return class_description{gensym(name), create, destroy, size, creation};
}

// The one numeric argument of a LONG or FLOAT routine: 0 when absent.
// False when the first argument is not a number.
inline bool numeric_argument(long argc, const t_atom *argv, t_atom_long &as_long, double &as_float) {
    as_long = 0;
    as_float = 0.0;
    if (argc <= 0 || !argv) return true;
    switch (argv[0].a_type) {
        case A_LONG:
            as_long = argv[0].a_w.w_long;
            as_float = static_cast<double>(argv[0].a_w.w_long);
            return true;
        case A_FLOAT:
            // Toward zero, saturated to the 64-bit range, NaN as 0.
            as_long = saturate_to_int64(argv[0].a_w.w_float);
            as_float = argv[0].a_w.w_float;
            return true;
        default:
            return false;
    }
}

// How a call went; the host words the refusals its own way.
enum class call_answer {
    DELIVERED,     // the routine was called (or there is none to call)
    BAD_ARGUMENTS, // a LONG or FLOAT routine and a first argument that is no number
    NOT_UNDERSTOOD // a CANT routine: no message reaches it
};

// Calls the creation routine `create` of class `name` as its shape says;
// `made` is the new record, or null when it failed or was not called.
inline call_answer create_by_shape(method create, call_shape shape, t_symbol *name, long argc, t_atom *argv,
                                   void *&made) {
    made = nullptr;
    if (argc < 0 || !argv) argc = 0;
    t_atom_long as_long = 0;
    double as_float = 0.0;
    switch (shape) {
        case call_shape::NONE:
            made = reinterpret_cast<void *(*)(void)>(create)();
            break;
        case call_shape::GIMME:
            made = reinterpret_cast<void *(*)(t_symbol *, long, t_atom *)>(create)(name, argc, argv);
            break;
        case call_shape::LONG:
        case call_shape::FLOAT:
            if (!numeric_argument(argc, argv, as_long, as_float)) return call_answer::BAD_ARGUMENTS;
            if (shape == call_shape::LONG) {
                made = reinterpret_cast<void *(*)(t_atom_long)>(create)(as_long);
            } else {
                made = reinterpret_cast<void *(*)(double)>(create)(as_float);
            }
            break;
        case call_shape::CANT:
            return call_answer::NOT_UNDERSTOOD;
    }
    return call_answer::DELIVERED;
}

// Delivers the message `selector` to the routine `m` of instance `x` as its
// shape says: nothing, the number argument, or selector and atoms.
inline call_answer call_by_shape(method m, call_shape shape, t_object *x, t_symbol *selector, long argc, t_atom *argv) {
    if (shape == call_shape::CANT) return call_answer::NOT_UNDERSTOOD;
    if (!m) return call_answer::DELIVERED;
    if (argc < 0 || !argv) argc = 0;
    t_atom_long as_long = 0;
    double as_float = 0.0;
    switch (shape) {
        case call_shape::NONE:
            reinterpret_cast<void (*)(t_object *)>(m)(x);
            break;
        case call_shape::GIMME:
            reinterpret_cast<void (*)(t_object *, t_symbol *, long, t_atom *)>(m)(x, selector, argc, argv);
            break;
        case call_shape::LONG:
        case call_shape::FLOAT:
            if (!numeric_argument(argc, argv, as_long, as_float)) return call_answer::BAD_ARGUMENTS;
            if (shape == call_shape::LONG) {
                reinterpret_cast<void (*)(t_object *, t_atom_long)>(m)(x, as_long);
            } else {
                reinterpret_cast<void (*)(t_object *, double)>(m)(x, as_float);
            }
            break;
        case call_shape::CANT:
            break;
    }
    return call_answer::DELIVERED;
}

} // namespace host_core

#endif
