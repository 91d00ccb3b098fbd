// "bang" on the benchmark layouts, through the stand-in host and the real
// plug-in file, with the greedy selection and with "ls-triangulation hull",
// and in the same run the literal transcription on the 55-point sphere and
// qhull's convex hull of each layout's directions (the tool a hull-based
// panner builds on), alone and in turns with "bang"; prints the ratios at the
// end.
//
//   make bench        (or build/bench/bang_bench)
#include <benchmark/benchmark.h>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "layout_atoms.h"
#include "reference_selection.h"
#include "standin.h"

namespace {

// Counts what the outlet sends, so that nothing is optimised away.
long messages_sent = 0;
long atoms_sent = 0;

void count_message(void *, t_object *, t_symbol *, long argc, const t_atom *) {
    ++messages_sent;
    atoms_sent += argc;
}

void ignore_console(void *, t_object *, int, const char *) {}

t_object *load_and_create() {
    static bool loaded = false;
    if (!loaded) {
        // RIG_BENCH_PLUGIN=FILE times another build of the plug-in.
        const char *const given = std::getenv("RIG_BENCH_PLUGIN");
        const char *const plugin = given ? given : RIG_LAYOUT_PLUGIN;
        char reason[256];
        if (standin_load(plugin, reason, sizeof reason) != 1) {
            std::fprintf(stderr, "cannot load %s: %s\n", plugin, reason);
            std::exit(1);
        }
        standin_set_listener(&count_message, &ignore_console, nullptr);
        loaded = true;
    }
    return standin_new("rig_layout", 0, nullptr);
}

// A new object that triangulates with `method` ("greedy" or "hull").
t_object *create_with_method(const char *method) {
    t_object *x = load_and_create();
    t_atom choice;
    choice.a_type = A_SYM;
    choice.a_w.w_sym = gensym(method);
    standin_send(x, gensym("ls-triangulation"), 1, &choice);
    return x;
}

// "bang" right after new directions, so that every bang triangulates anew
// with `method`; the "ls-directions" itself (parse, release of the old
// list) is not timed.
void bang_3d(benchmark::State &state, const layout &directions, const char *method) {
    t_object *x = create_with_method(method);
    std::vector<t_atom> args = directions_arguments(directions);
    t_symbol *const set = gensym("ls-directions");
    t_symbol *const bang = gensym("bang");
    const long before = messages_sent;
    for (auto _ : state) {
        state.PauseTiming();
        standin_send(x, set, static_cast<long>(args.size()), args.data());
        state.ResumeTiming();
        standin_send(x, bang, 0, nullptr);
    }
    // A layout may give no message (over 1560 triplets, or none at all); it
    // is timed all the same, and said so.
    if (messages_sent - before != static_cast<long>(state.iterations())) state.SetLabel("sends no message");
    standin_free(x);
}

void BM_bang_layout_22(benchmark::State &state) { bang_3d(state, layout_22(), "greedy"); }
void BM_bang_hull_layout_22(benchmark::State &state) { bang_3d(state, layout_22(), "hull"); }

// A horizontal ring: every "bang" computes the pairs again.
void BM_bang_ring_55(benchmark::State &state) {
    t_object *x = load_and_create();
    layout ring;
    for (int s = 0; s < 55; ++s) ring.push_back({static_cast<float>(-180.0 + 360.0 * s / 55), 0.0f});
    std::vector<t_atom> args(1);
    atom_setlong(&args[0], 2);
    for (const direction &d : ring) {
        args.emplace_back();
        atom_setfloat(&args.back(), d.azimuth);
    }
    standin_send(x, gensym("ls-directions"), static_cast<long>(args.size()), args.data());
    t_symbol *const bang = gensym("bang");
    for (auto _ : state) standin_send(x, bang, 0, nullptr);
    standin_free(x);
}

// The literal transcription: selection and message atoms.
void BM_plain_transcription_fibonacci_sphere_55(benchmark::State &state) {
    const std::vector<t_speaker> speakers = speakers_from(fibonacci_sphere(55));
    for (auto _ : state) {
        const std::vector<reference::triplet> triplets = reference::select_triplets(speakers.data(), 55);
        benchmark::DoNotOptimize(reference::triplet_message(speakers.data(), 55, triplets));
    }
}

BENCHMARK(BM_bang_layout_22)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_bang_hull_layout_22)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_bang_ring_55)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_plain_transcription_fibonacci_sphere_55)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// qhull's convex hull of the layout's unit vectors (as the object computes
// them), triangulated ("Qt"), with a walk over its triangles' corners. Flat
// input (all loudspeakers on one great circle) has no hull: qhull stops with
// an error, and the benchmark says so.
class hull_peer {
public:
    explicit hull_peer(const layout &directions) : count_(static_cast<int>(directions.size())) {
        for (const t_speaker &s : speakers_from(directions)) {
            points_.push_back(s.x);
            points_.push_back(s.y);
            points_.push_back(s.z);
        }
        quiet_ = std::fopen("/dev/null", "w");
    }
    ~hull_peer() {
        benchmark::DoNotOptimize(corners_);
        std::fclose(quiet_);
    }
    hull_peer(const hull_peer &) = delete;
    hull_peer &operator=(const hull_peer &) = delete;

    void run() {
        qhT storage;
        qhT *const qh = &storage;
        qh_zero(qh, quiet_);
        char options[] = "qhull Qt";
        if (qh_new_qhull(qh, 3, count_, points_.data(), False, options, nullptr, quiet_) == 0) {
            facetT *facet;
            vertexT *vertex;
            vertexT **vertexp;
            FORALLfacets { FOREACHvertex_(facet->vertices) corners_ += qh_pointid(qh, vertex->point); }
        } else {
            failed_ = true;
        }
        qh_freeqhull(qh, !qh_ALL);
        int still_long;
        int total_long;
        qh_memfreeshort(qh, &still_long, &total_long);
    }
    bool failed() const { return failed_; }

private:
    std::vector<coordT> points_;
    int count_;
    FILE *quiet_;
    long corners_ = 0;
    bool failed_ = false;
};

void qhull_3d(benchmark::State &state, const layout &directions) {
    hull_peer peer(directions);
    for (auto _ : state) peer.run();
    if (peer.failed()) state.SetLabel("no hull (qhull error)");
}

// "bang" and qhull's hull of the same layout in turns, each timed alone:
// load on a shared machine comes and goes over seconds, and so meets both
// alike, where separate benchmarks can catch it in one and not the other.
// The counters give each one's mean time and the ratio of their totals.
void side_by_side(benchmark::State &state, const layout &directions) {
    using clock = std::chrono::steady_clock;
    t_object *x = create_with_method("greedy");
    std::vector<t_atom> args = directions_arguments(directions);
    t_symbol *const set = gensym("ls-directions");
    t_symbol *const bang = gensym("bang");
    hull_peer peer(directions);
    clock::duration bang_time{};
    clock::duration hull_time{};
    for (auto _ : state) {
        standin_send(x, set, static_cast<long>(args.size()), args.data());
        const clock::time_point start = clock::now();
        standin_send(x, bang, 0, nullptr);
        const clock::time_point between = clock::now();
        peer.run();
        const clock::time_point end = clock::now();
        bang_time += between - start;
        hull_time += end - between;
    }
    const double bang_seconds = std::chrono::duration<double>(bang_time).count();
    const double hull_seconds = std::chrono::duration<double>(hull_time).count();
    using benchmark::Counter;
    state.counters["bang_us"] = Counter(bang_seconds * 1e6, Counter::kAvgIterations);
    state.counters["qhull_us"] = Counter(hull_seconds * 1e6, Counter::kAvgIterations);
    if (bang_seconds > 0) state.counters["qhull/bang"] = hull_seconds / bang_seconds;
    if (peer.failed()) state.SetLabel("no hull (qhull error)");
    standin_free(x);
}

// The benchmark's layouts and, drawn fresh at every run, four of the ear-ring
// family (an ear-level ring exactly at elevation 0 and the rest over the upper
// half). RIG_BENCH_SEED=N draws the same four again.
const std::vector<named_layout> &timed_layouts() {
    static const std::vector<named_layout> layouts = [] {
        const char *const given = std::getenv("RIG_BENCH_SEED");
        const uint64_t seed = given ? std::strtoull(given, nullptr, 10) : std::random_device{}();
        std::printf("ear-ring layouts drawn with RIG_BENCH_SEED=%llu\n", static_cast<unsigned long long>(seed));
        std::vector<named_layout> all = benchmark_layouts();
        for (named_layout &l : ear_ring_benchmark_layouts(seed, 4)) all.push_back(std::move(l));
        return all;
    }();
    return layouts;
}

// For every benchmark layout, "bang" with both methods and qhull's hull,
// side by side.
void register_against_hull() {
    for (const named_layout &l : timed_layouts()) {
        benchmark::RegisterBenchmark(("bang/" + l.name).c_str(), [l](benchmark::State &state) {
            bang_3d(state, l.directions, "greedy");
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("bang_hull/" + l.name).c_str(), [l](benchmark::State &state) {
            bang_3d(state, l.directions, "hull");
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("qhull/" + l.name).c_str(), [l](benchmark::State &state) {
            qhull_3d(state, l.directions);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("side_by_side/" + l.name).c_str(), [l](benchmark::State &state) {
            side_by_side(state, l.directions);
        })->Unit(benchmark::kMicrosecond);
    }
}

// The console report, keeping each benchmark's real time per iteration in
// seconds (the median when repetitions are asked for).
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    // The counters of the side-by-side runs, by run name and counter name.
    std::map<std::string, std::map<std::string, double>> counters;

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            const bool single = run.run_type == Run::RT_Iteration;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((single || median) && run.iterations > 0) {
                seconds[run.run_name.str()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                for (const auto &counter : run.counters) counters[run.run_name.str()][counter.first] = counter.second;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    register_against_hull();
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Names may carry arguments such as "/min_time:2.000".
    const auto seconds_of = [&](const std::string &prefix) {
        for (const auto &entry : reporter.seconds) {
            if (entry.first.compare(0, prefix.size(), prefix) == 0) return entry.second;
        }
        return 0.0;
    };
    bool header = false;
    for (const named_layout &l : timed_layouts()) {
        const double bang_time = seconds_of("bang/" + l.name);
        const double bang_hull_time = seconds_of("bang_hull/" + l.name);
        const double hull_time = seconds_of("qhull/" + l.name);
        if (bang_time <= 0 || hull_time <= 0) continue;
        const auto turns = reporter.counters.find("side_by_side/" + l.name);
        const double in_turns = turns == reporter.counters.end() ? 0.0 : turns->second["qhull/bang"];
        if (!header) {
            std::printf("\n%-24s %12s %16s %12s %10s %10s\n", "layout", "bang (us)", "bang hull (us)", "qhull (us)",
                        "qhull/bang", "in turns");
        }
        header = true;
        std::printf("%-24s %12.1f %16.1f %12.1f %10.2f %10.2f\n", l.name.c_str(), bang_time * 1e6, bang_hull_time * 1e6,
                    hull_time * 1e6, hull_time / bang_time, in_turns);
    }
    const double bang = seconds_of("bang/fibonacci_sphere_55");
    const double plain = seconds_of("BM_plain_transcription_fibonacci_sphere_55");
    if (bang > 0 && plain > 0) {
        std::printf("\n55-point sphere: bang %.1f us, plain transcription %.1f ms: %.0f times faster\n", bang * 1e6,
                    plain * 1e3, plain / bang);
    }
    return 0;
}
