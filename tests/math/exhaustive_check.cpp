// The long comparison of `make test-math`: the objects' sine, cosine and arc
// cosine against MPFR for every float of the range the objects use:
//   - sine and cosine: every float of magnitude up to 4 turns (8 pi, an
//     angle of 1440 degrees), the positive ones against MPFR and each
//     negative one against its positive twin (sin(-x) = -sin x and
//     cos(-x) = cos x exactly, so their correct roundings agree);
//   - arc cosine: every float of [-1, 1], its whole domain, one at a time
//     and two at a time.
// Also counts the inputs whose double evaluation did not decide (the hard
// cases: written to the file named by the first argument, for `make test`)
// and those where the double-double one did not either (must be none).
//
//   exhaustive_check HARD_CASES_FILE [THREADS]
#include "../../source/math/rounded_math.h"
#include "math_cases.h"
#include "mpfr_reference.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace math_cases;

struct tally {
    std::atomic<uint64_t> checked{0}, wrong{0}, undecided{0}, asymmetric{0};
    std::mutex mutex;
    std::vector<std::string> hard;
    std::vector<std::string> faults;
};

// Checks the bit patterns [first, last) of f; negatives_too: also the
// negative twin of each, against the positive (sine and cosine).
// Counts and notes a result that is not MPFR's.
void check_result(const char *what, float x, float got, float want, tally &t) {
    if (bits(got) == bits(want)) return;
    t.wrong++;
    char line[128];
    std::snprintf(line, sizeof line, "%s %a: %a, MPFR %a", what, static_cast<double>(x), static_cast<double>(got),
                  static_cast<double>(want));
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.faults.size() < 50) t.faults.push_back(line);
}

void check_range(math_function f, uint32_t first, uint32_t last, bool twins, tally &t) {
    mpfr_reference ref;
    char line[128];
    // The arc cosines two at a time too (rounded_acosf_array), each input
    // beside its neighbour: the last input and its MPFR result wait here.
    float waiting[2];
    float waiting_want = 0.0f;
    bool pending = false;
    for (uint32_t b = first; b < last; ++b) {
        const float x = from_bits(b);
        rounded_math_path path;
        const float got = ours(f, x, path);
        const float want = ref(f, x);
        check_result(name(f), x, got, want, t);
        if (f == math_function::ARC_COSINE) {
            waiting[pending ? 1 : 0] = x;
            if (pending || b + 1 == last) {
                float out[2];
                rounded_acosf_array(waiting, out, pending ? 2 : 1);
                if (pending) check_result("acos (in pairs)", waiting[0], out[0], waiting_want, t);
                check_result("acos (in pairs)", x, out[pending ? 1 : 0], want, t);
            }
            waiting_want = want;
            pending = !pending;
        }
        if (path == ROUNDED_UNDECIDED) t.undecided++;
        if (path == ROUNDED_WIDE || path == ROUNDED_UNDECIDED) {
            std::snprintf(line, sizeof line, "%s %a", name(f), static_cast<double>(x));
            std::lock_guard<std::mutex> lock(t.mutex);
            t.hard.push_back(line);
        }
        if (twins) {
            rounded_math_path twin_path;
            const float twin = ours(f, -x, twin_path);
            const float expected = f == math_function::SINE ? -got : got;
            if (bits(twin) != bits(expected)) t.asymmetric++;
            if (twin_path == ROUNDED_UNDECIDED) t.undecided++;
        }
        t.checked += twins ? 2 : 1;
    }
}

struct job {
    math_function f;
    uint32_t first;
    uint32_t last;
    bool twins;
};

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: exhaustive_check HARD_CASES_FILE [THREADS]\n");
        return 2;
    }
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 4u;
    const uint32_t four_turns = bits(25.1327412287f); // 8 pi, rounded
    const uint32_t one = bits(1.0f);
    // Pieces of 2^22 inputs, dealt to the threads as they come free.
    std::vector<job> jobs;
    const uint32_t piece = 1u << 22;
    const auto add = [&](math_function f, uint32_t first, uint32_t last, bool twins) {
        for (uint32_t b = first; b < last; b = b + std::min(piece, last - b))
            jobs.push_back({f, b, b + std::min(piece, last - b), twins});
    };
    add(math_function::SINE, 0, four_turns + 1, true);
    add(math_function::COSINE, 0, four_turns + 1, true);
    add(math_function::ARC_COSINE, 0, one + 1, false);
    add(math_function::ARC_COSINE, 0x80000000u, 0x80000000u + one + 1, false);

    tally t;
    std::atomic<size_t> next{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) {
        pool.emplace_back([&] {
            for (size_t j = next++; j < jobs.size(); j = next++)
                check_range(jobs[j].f, jobs[j].first, jobs[j].last, jobs[j].twins, t);
        });
    }
    for (auto &th : pool) th.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::sort(t.hard.begin(), t.hard.end());
    if (FILE *out = std::fopen(argv[1], "w")) {
        std::fprintf(out,
                     "# Inputs whose double evaluation left a rounding boundary within its error\n"
                     "# bound, found by tests/math/exhaustive_check (make test-math).\n");
        for (const auto &h : t.hard) std::fprintf(out, "%s\n", h.c_str());
        std::fclose(out);
    } else {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 2;
    }
    for (const auto &fault : t.faults) std::printf("wrong: %s\n", fault.c_str());
    std::printf(
        "checked %llu inputs in %.0f s with %u threads: %llu wrong, %llu asymmetric, "
        "%zu hard cases, %llu undecided\n",
        static_cast<unsigned long long>(t.checked.load()), seconds, threads,
        static_cast<unsigned long long>(t.wrong.load()), static_cast<unsigned long long>(t.asymmetric.load()),
        t.hard.size(), static_cast<unsigned long long>(t.undecided.load()));
    return t.wrong == 0 && t.asymmetric == 0 && t.undecided == 0 ? 0 : 1;
}
