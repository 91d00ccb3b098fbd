// The gains of rig_pan for a moving source, side by side in one run: ours
// (the search starts from the region of the last direction) against the
// plain search over every region, for a point source and a spread one
// (30 degrees), on a 55-loudspeaker sphere, a 55-loudspeaker dome (a hole
// below) and a ring of 55; and the whole message through the stand-in host
// and the real plug-in file. Goal: a point source on 55 loudspeakers well
// under a microsecond.
//
//   make bench        (or build/bench/pan_bench)
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench_host.h"
#include "host_atoms.h"
#include "layout_atoms.h"
#include "layouts.h"
#include "pan_gains.h"
#include "standin.h"

extern "C" int rig_pan_main(void);

namespace {

std::vector<t_atom> last_matrices;

void on_outlet(void *, t_object *, t_symbol *s, long argc, const t_atom *argv) {
    if (std::string(s->s_name) == "loudspeaker-matrices") last_matrices.assign(argv, argv + argc);
}

using bench_host::ignore_console;
using bench_host::load;

// The message rig_layout sends for a 3-D layout (hull) or a ring.
std::vector<t_atom> matrices_of(const layout &directions, bool ring) {
    return bench_host::matrices_of(directions, "hull", ring, last_matrices);
}

layout ring_of(int n) {
    layout out;
    for (int i = 0; i < n; ++i) out.push_back({-180.0f + 360.0f * static_cast<float>(i) / static_cast<float>(n), 0.0f});
    return out;
}

// A source moving slowly over the whole sphere: 0.37 degrees of azimuth a
// step, the elevation swinging between -80 and 80.
constexpr int PATH_LENGTH = 4096;
std::vector<pan_source> path() {
    std::vector<pan_source> out;
    for (int i = 0; i < PATH_LENGTH; ++i)
        out.push_back(
            {static_cast<float>(std::fmod(0.37 * i, 360.0) - 180.0), static_cast<float>(80.0 * std::sin(0.0023 * i))});
    return out;
}

void gains(benchmark::State &state, const std::vector<t_atom> &message, float spread, bool ours) {
    layout_reading result;
    ma::refusal why;
    pan_layout *const layout =
        read_pan_layout(ma::host_atom_source(message.data(), static_cast<long>(message.size())), result, why);
    pan_settings settings{};
    settings.spread = spread;
    settings.normalisation = NORMALISE_POWER;
    const std::vector<pan_source> sources = path();
    speaker_gains out{};
    long hint = -1;
    size_t i = 0;
    for (auto _ : state) {
        pan_gains(*layout, settings, sources[i], ours ? hint : PLAIN_SEARCH, out);
        hint = out.region;
        benchmark::DoNotOptimize(out.gain[0]);
        i = (i + 1) % sources.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["regions"] = static_cast<double>(layout->region_count);
    free_pan_layout(layout);
}

void object(benchmark::State &state, const std::vector<t_atom> &message) {
    t_object *x = standin_new("rig_pan", 0, nullptr);
    std::vector<t_atom> args = message;
    standin_send(x, gensym("loudspeaker-matrices"), static_cast<long>(args.size()), args.data());
    const std::vector<pan_source> sources = path();
    t_symbol *const list = gensym("list");
    size_t i = 0;
    for (auto _ : state) {
        t_atom a[2];
        atom_setfloat(&a[0], sources[i].azimuth);
        atom_setfloat(&a[1], sources[i].elevation);
        standin_send(x, list, 2, a);
        i = (i + 1) % sources.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    standin_free(x);
}

void register_all() {
    load(RIG_LAYOUT_PLUGIN);
    load(RIG_PAN_PLUGIN);
    standin_set_listener(&on_outlet, &ignore_console, nullptr);
    pan_prepare();
    struct layout_case {
        const char *name;
        layout directions;
        bool ring;
    };
    const layout_case cases[] = {
        {"sphere_55", fibonacci_sphere(55), false},
        {"dome_55", random_half_dome(55, 7), false},
        {"ring_55", ring_of(55), true},
    };
    for (const layout_case &c : cases) {
        const std::vector<t_atom> message = matrices_of(c.directions, c.ring);
        for (const float spread : {0.0f, 30.0f}) {
            for (const bool ours : {true, false}) {
                const std::string name = std::string("BM_pan_") + c.name + (spread > 0 ? "_spread30" : "_point") +
                                         (ours ? "_ours" : "_plain");
                benchmark::RegisterBenchmark(name.c_str(), [message, spread, ours](benchmark::State &state) {
                    gains(state, message, spread, ours);
                })->Unit(benchmark::kNanosecond);
            }
        }
        benchmark::RegisterBenchmark((std::string("BM_pan_") + c.name + "_object_point").c_str(),
                                     [message](benchmark::State &state) { object(state, message); })
            ->Unit(benchmark::kNanosecond);
    }
}

} // namespace

int main(int argc, char **argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
