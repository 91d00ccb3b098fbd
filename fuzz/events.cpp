// The events of a program (events.h).
#include "events.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <limits>

#include "atom_io.h"
#include "standin.h"

namespace fuzz {
namespace {

std::vector<event> *recorded_events = nullptr;

void on_outlet(void *, t_object *sender, t_symbol *selector, long argc, const t_atom *argv) {
    if (!recorded_events) return;
    event e{true, sender, selector ? selector->s_name : "(null)", {}, 0, {}};
    if (argc > 0 && argv) e.atoms.assign(argv, argv + argc);
    recorded_events->push_back(std::move(e));
}

void on_console(void *, t_object *sender, int is_error, const char *text) {
    if (!recorded_events) return;
    recorded_events->push_back(event{false, sender, {}, {}, is_error, text ? text : "(null)"});
}

} // namespace

void listen_to_host() { standin_set_listener(on_outlet, on_console, nullptr); }

void record_events(std::vector<event> *events) { recorded_events = events; }

std::string atom_text(const t_atom &a) { return atom_io::format_atom(a); }

std::string atoms_text(const std::vector<t_atom> &atoms, size_t limit) {
    std::string s;
    for (size_t i = 0; i < atoms.size() && i < limit; ++i) s += (i ? " " : "") + atom_text(atoms[i]);
    if (atoms.size() > limit) s += " ... (" + std::to_string(atoms.size()) + " atoms)";
    return s;
}

std::string events_text(const std::vector<event> &events) {
    std::string s;
    for (const event &e : events) {
        if (e.outlet)
            s += "    out: " + e.selector + " " + atoms_text(e.atoms) + "\n";
        else
            s += std::string("    ") + (e.is_error ? "error: " : "post: ") + e.text + "\n";
    }
    return s;
}

namespace {

// The host prints an atom so that reading the text back gives the same
// value: integers exactly, floats as the float they are when the double
// holds one exactly, else as the double; infinities and NaN by name.
std::string check_round_trip(const t_atom &a) {
    if (a.a_type != A_LONG && a.a_type != A_FLOAT) return "";
    const std::string text = atom_text(a);
    if (a.a_type == A_FLOAT && !isfinite(a.a_w.w_float)) {
        const char *want =
            isinf(a.a_w.w_float) ? (a.a_w.w_float > 0 ? "inf" : "-inf") : (signbit(a.a_w.w_float) ? "-nan" : "nan");
        return text == want ? "" : "the host prints " + text + " for a value that is not finite";
    }
    const t_atom back = atom_io::read_atom(text);
    if (back.a_type != a.a_type) return "the host's text " + text + " reads back as another atom type";
    if (a.a_type == A_LONG)
        return back.a_w.w_long == a.a_w.w_long ? "" : "the host's text " + text + " reads back differently";
    const double v = a.a_w.w_float;
    const bool float_exact = fabs(v) <= double(std::numeric_limits<float>::max()) && double(float(v)) == v;
    bool same = memcmp(&back.a_w.w_float, &v, sizeof v) == 0;
    if (float_exact) {
        const float read = static_cast<float>(back.a_w.w_float);
        const float sent = static_cast<float>(v);
        same = memcmp(&read, &sent, sizeof read) == 0;
    }
    return same ? "" : "the host's text " + text + " reads back differently";
}

} // namespace

std::string check_round_trips(const std::vector<t_atom> &atoms) {
    for (size_t i = 0; i < atoms.size() && i < 64; ++i) {
        const std::string fault = check_round_trip(atoms[i]);
        if (!fault.empty()) return fault;
    }
    return "";
}

std::string format(const char *pattern, long a, long b, long c) {
    char text[256];
    snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

} // namespace fuzz
