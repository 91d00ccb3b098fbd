// "bang" with the hull triangulation against the greedy selection, on the
// same layouts, through the stand-in host and the real plug-in file, each
// pair side by side.
//
//   make bench        (or build/bench/hull_bench)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "layouts.h"
#include "standin.h"

namespace {

long sent = 0;

void on_outlet(void *, t_object *, t_symbol *, long, const t_atom *) { ++sent; }
void on_console(void *, t_object *, int, const char *) {}

// One instance of the plug-in triangulating with `method`.
t_object *instance_with(const char *method) {
    static const bool loaded = [] {
        char reason[256];
        if (standin_load(RIG_LAYOUT_PLUGIN, reason, sizeof reason) != 1) {
            std::fprintf(stderr, "cannot load %s: %s\n", RIG_LAYOUT_PLUGIN, reason);
            std::exit(1);
        }
        standin_set_listener(&on_outlet, &on_console, nullptr);
        return true;
    }();
    (void)loaded;
    t_object *x = standin_new("rig_layout", 0, nullptr);
    t_atom choice;
    choice.a_type = A_SYM;
    choice.a_w.w_sym = gensym(method);
    standin_send(x, gensym("ls-triangulation"), 1, &choice);
    return x;
}

// Every "bang" follows new directions, so that each one triangulates; the
// "ls-directions" is not timed.
void bang_with(benchmark::State &state, const char *method, const layout &directions) {
    t_object *x = instance_with(method);
    std::vector<t_atom> args = directions_arguments(directions);
    t_symbol *const set = gensym("ls-directions");
    t_symbol *const bang = gensym("bang");
    const long before = sent;
    for (auto _ : state) {
        state.PauseTiming();
        standin_send(x, set, static_cast<long>(args.size()), args.data());
        state.ResumeTiming();
        standin_send(x, bang, 0, nullptr);
    }
    // The greedy selection sends nothing where it finds more triplets than
    // one message holds, or none: the time is still that of the selection.
    if (sent - before != static_cast<long>(state.iterations())) state.SetLabel("sends no message");
    standin_free(x);
}

// Both methods on every layout of the greedy benchmark (full-size and
// dense), then the 22-loudspeaker layout.
void register_pairs() {
    std::vector<named_layout> layouts = benchmark_layouts();
    layouts.push_back({"layout_22", layout_22()});
    for (const named_layout &l : layouts) {
        for (const char *method : {"hull", "greedy"}) {
            const layout directions = l.directions;
            benchmark::RegisterBenchmark((std::string("BM_") + method + "_" + l.name).c_str(),
                                         [method, directions](benchmark::State &state) {
                                             bang_with(state, method, directions);
                                         })
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    register_pairs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
