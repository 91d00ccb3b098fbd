// The analysis of rig_check: one "loudspeaker-matrices" message in, the
// twelve figure messages out, through the stand-in host and the real plug-in
// file, on messages that rig_layout makes of 55-loudspeaker layouts (and a
// few smaller ones). Goal: at most 1 ms for 55 loudspeakers.
//
//   make bench        (or build/bench/check_bench)
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_host.h"
#include "layout_atoms.h"
#include "standin.h"

namespace {

// Times rig_check on messages that rig_layout makes beforehand. Registration loads both plug-ins,
// lets a rig_layout object answer one "bang" per case and copies the message into that benchmark's
// closure, so the timed loop holds only the sends to rig_check. One outlet callback serves both
// objects: it stores a matrices message in last_matrices and counts everything else in answers,
// and these two globals carry the results back. The plug-ins must be loaded before the first
// object is made.
std::vector<t_atom> last_matrices;
long answers = 0;

void on_outlet(void *, t_object *, t_symbol *s, long argc, const t_atom *argv) {
    if (std::string(s->s_name) == "loudspeaker-matrices")
        last_matrices.assign(argv, argv + argc);
    else
        ++answers;
}

using bench_host::ignore_console;
using bench_host::load;

// Loads once per process and returns at once after that, so each helper that makes objects can
// call it first.
void load_plugins() {
    static bool loaded = false;
    if (loaded) return;
    load(RIG_LAYOUT_PLUGIN);
    load(RIG_CHECK_PLUGIN);
    standin_set_listener(&on_outlet, &ignore_console, nullptr);
    loaded = true;
}

std::vector<t_atom> matrices_of(const layout &directions, const char *method, bool ring) {
    load_plugins();
    return bench_host::matrices_of(directions, method, ring, last_matrices);
}

// The messages of one answer.
constexpr long ANSWER_MESSAGES = 12;

// `marked` loudspeakers are marked imaginary first (none when 0): every
// `marked`-th, from 1.
void check(benchmark::State &state, const std::vector<t_atom> &message, int marked) {
    load_plugins();
    t_object *x = standin_new("rig_check", 0, nullptr);
    if (marked > 0) {
        std::vector<t_atom> numbers;
        for (int n = 1; n <= 55; n += marked) {
            t_atom a;
            atom_setlong(&a, n);
            numbers.push_back(a);
        }
        standin_send(x, gensym("imaginary"), static_cast<long>(numbers.size()), numbers.data());
    }
    t_symbol *const selector = gensym("loudspeaker-matrices");
    std::vector<t_atom> args = message;
    const long before = answers;
    for (auto _ : state) standin_send(x, selector, static_cast<long>(args.size()), args.data());
    if (answers - before != ANSWER_MESSAGES * static_cast<long>(state.iterations())) state.SetLabel("no answer");
    state.counters["atoms"] = static_cast<double>(args.size());
    standin_free(x);
}

layout ring_of(int n) {
    layout out;
    // The last index is n - 1, so -180 and 180, which are one direction, never both occur: n = 4
    // gives -180, -90, 0 and 90.
    for (int i = 0; i < n; ++i) out.push_back({-180.0f + 360.0f * static_cast<float>(i) / static_cast<float>(n), 0.0f});
    return out;
}

void register_all() {
    struct bench_case {
        const char *name;
        layout directions;
        const char *method;
        bool ring;
        int marked; // every marked-th loudspeaker imaginary (0: none)
    };
    const bench_case cases[] = {
        {"fibonacci_sphere_55_greedy", fibonacci_sphere(55), "greedy", false, 0},
        {"fibonacci_sphere_55_hull", fibonacci_sphere(55), "hull", false, 0},
        {"random_half_dome_55_hull", random_half_dome(55, 7), "hull", false, 0},
        {"random_half_dome_55_greedy", random_half_dome(55, 7), "greedy", false, 0},
        {"random_half_dome_55_greedy_imaginary", random_half_dome(55, 7), "greedy", false, 5},
        {"layout_22_greedy", layout_22(), "greedy", false, 0},
        {"ring_55", ring_of(55), "greedy", true, 0},
    };
    for (const bench_case &c : cases) {
        const std::vector<t_atom> message = matrices_of(c.directions, c.method, c.ring);
        benchmark::RegisterBenchmark((std::string("BM_check_") + c.name).c_str(), [message,
                                                                                   c](benchmark::State &state) {
            check(state, message, c.marked);
        })->Unit(benchmark::kMicrosecond);
    }
}

} // namespace

int main(int argc, char **argv) {
    // Comes before the arguments are parsed, so the plug-ins load and every case's message is made
    // even when the arguments are then refused.
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
