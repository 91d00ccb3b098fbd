// Two threads deliver to one instance at once, as the host does with its
// scheduler's messages and its user interface's, for a fixed time; every
// call's output must be the output of that call in one of the states the
// other thread's messages make, computed beforehand on one thread.
//
//   two_threads PLUGIN_DIR SCENARIO SECONDS
//
// Scenarios: layout-directions ("bang" against "ls-directions" of two
// layouts), layout-triplets ("bang" against "ls-triplets" of two
// triangulations), check ("loudspeaker-matrices" of two layouts and "bang"
// from both sides), pathpoint ("list" of two curves against "float"),
// pan and pan-spread (directions and "bang" against "loudspeaker-matrices"
// of two layouts, a point source and a wide one); creation (no instance when the host has no lock to give).
// Exit 1 on a torn output, a console line or a block left live; under the
// sanitizers a data race or a memory error fails it too.
#include "atom_io.h"
#include "standin.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using recorded_output = std::vector<std::string>; // one line per outlet message or console line

// What the calls of this thread wrote since the last take().
thread_local recorded_output captured;

void on_outlet(void *, t_object *, t_symbol *selector, long argc, const t_atom *argv) {
    std::string line = selector ? selector->s_name : "?";
    for (long i = 0; i < argc; ++i) line += " " + atom_io::format_atom(argv[i]);
    captured.push_back(line);
}

void on_console(void *, t_object *, int is_error, const char *text) {
    captured.push_back(std::string(is_error ? "error: " : "post: ") + text);
}

recorded_output take() {
    recorded_output out;
    out.swap(captured);
    return out;
}

struct received_message {
    t_symbol *selector;
    std::vector<t_atom> atoms;
};

// "SELECTOR WORD ..." as hostrun reads it.
received_message message(const std::string &line) {
    std::vector<t_atom> words = atom_io::read_words(line);
    received_message m{words.front().a_w.w_sym, {}};
    m.atoms.assign(words.begin() + 1, words.end());
    return m;
}

recorded_output send(t_object *x, received_message &m) {
    standin_send(x, m.selector, static_cast<long>(m.atoms.size()), m.atoms.data());
    return take();
}

// One output per sequence: each sequence sent, on one thread, to a fresh
// instance; the output of its last message.
std::vector<recorded_output> single_threaded(const char *cls, const std::vector<std::vector<std::string>> &sequences) {
    std::vector<recorded_output> outputs;
    for (const auto &sequence : sequences) {
        t_object *x = standin_new(cls, 0, nullptr);
        recorded_output last;
        for (const std::string &line : sequence) {
            received_message m = message(line);
            last = send(x, m);
        }
        standin_free(x);
        outputs.push_back(last);
    }
    return outputs;
}

const char *const ICOSAHEDRON =
    "ls-directions 3 0 90 0 26.5651 72 26.5651 144 26.5651 -144 26.5651 -72 26.5651 36 -26.5651 108 -26.5651 "
    "180 -26.5651 -108 -26.5651 -36 -26.5651 0 -90";
const char *const DODECAHEDRON =
    "ls-directions 3 36 52.6226 108 52.6226 180 52.6226 -108 52.6226 -36 52.6226 36 10.8123 108 10.8123 180 10.8123 "
    "-108 10.8123 -36 10.8123 0 -10.8123 72 -10.8123 144 -10.8123 -144 -10.8123 -72 -10.8123 0 -52.6226 72 -52.6226 "
    "144 -52.6226 -144 -52.6226 -72 -52.6226";

// The "ls-triplets" message of the triplets of a matrices message, the
// first `keep` of them.
std::string triplets_of(const std::string &matrices, size_t keep) {
    std::vector<std::string> words = atom_io::split_words(matrices);
    std::string line = "ls-triplets";
    for (size_t at = 3, n = 0; at + 21 <= words.size() && n < keep; at += 21, ++n)
        line += " " + words[at] + " " + words[at + 1] + " " + words[at + 2];
    return line;
}

// A stream of messages sent in turn, and the outputs allowed for each.
struct message_stream {
    std::vector<received_message> messages;
    std::vector<std::set<recorded_output>> allowed; // per message; empty: no output
};

struct thread_verdict {
    std::atomic<long> calls{0};
    std::atomic<long> torn{0};
    std::mutex lock;
    std::vector<std::string> examples;

    void record(const recorded_output &got) {
        if (++torn > 3) return;
        std::lock_guard<std::mutex> held(lock);
        std::string text;
        for (const std::string &line : got) text += "    " + line.substr(0, 300) + "\n";
        examples.push_back(text.empty() ? "    (nothing)\n" : text);
    }
};

void run_stream(t_object *x, message_stream &s, const std::atomic<bool> &go, const std::atomic<bool> &stop,
                thread_verdict &v) {
    while (!go.load()) std::this_thread::yield();
    for (size_t k = 0; !stop.load(); k = (k + 1) % s.messages.size()) {
        const recorded_output got = send(x, s.messages[k]);
        ++v.calls;
        const std::set<recorded_output> &allowed = s.allowed[k];
        const bool fine = allowed.empty() ? got.empty() : allowed.count(got) == 1;
        if (!fine) v.record(got);
    }
}

int run(t_object *x, message_stream &first, message_stream &second, double seconds) {
    thread_verdict v;
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::thread a(run_stream, x, std::ref(first), std::cref(go), std::cref(stop), std::ref(v));
    std::thread b(run_stream, x, std::ref(second), std::cref(go), std::cref(stop), std::ref(v));
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    a.join();
    b.join();
    std::printf("%ld calls, %ld torn outputs\n", v.calls.load(), v.torn.load());
    for (const std::string &e : v.examples) std::printf("  torn:\n%s", e.c_str());
    return v.torn.load() == 0 ? 0 : 1;
}

// A fresh instance brought to its first state by the `start` messages, then
// the two streams against it.
int run_instance(const char *cls, const std::vector<std::string> &start, message_stream &first, message_stream &second,
                 double seconds) {
    t_object *x = standin_new(cls, 0, nullptr);
    for (const std::string &line : start) {
        received_message m = message(line);
        send(x, m);
    }
    const int result = run(x, first, second, seconds);
    standin_free(x);
    return result;
}

message_stream stream(const std::vector<std::string> &lines, const std::vector<std::set<recorded_output>> &allowed) {
    message_stream s;
    for (const std::string &line : lines) s.messages.push_back(message(line));
    s.allowed = allowed;
    return s;
}

std::set<recorded_output> either(const recorded_output &one, const recorded_output &other) { return {one, other}; }

int scenario(const std::string &name, double seconds) {
    if (name == "layout-directions" || name == "layout-triplets") {
        const std::vector<recorded_output> bangs =
            single_threaded("rig_layout", {{ICOSAHEDRON, "bang"}, {DODECAHEDRON, "bang"}});
        std::string first = ICOSAHEDRON, second = DODECAHEDRON;
        std::vector<recorded_output> expected = bangs;
        if (name == "layout-triplets") {
            // Two triangulations of the icosahedron: all its triplets, and half.
            first = triplets_of(bangs[0][0], 20);
            second = triplets_of(bangs[0][0], 10);
            expected = single_threaded("rig_layout", {{ICOSAHEDRON, first, "bang"}, {ICOSAHEDRON, second, "bang"}});
        }
        if (expected[0].size() != 1 || expected[1].size() != 1 || expected[0] == expected[1]) {
            std::printf("unexpected single-threaded output\n");
            return 1;
        }
        std::vector<std::string> start = {ICOSAHEDRON};
        if (name == "layout-triplets") start.push_back(first);
        message_stream bangs_stream = stream({"bang"}, {either(expected[0], expected[1])});
        message_stream changes = stream({second, first}, {{}, {}});
        return run_instance("rig_layout", start, bangs_stream, changes, seconds);
    }
    if (name == "check") {
        const std::vector<recorded_output> layouts =
            single_threaded("rig_layout", {{ICOSAHEDRON, "bang"}, {DODECAHEDRON, "bang"}});
        const std::string one = layouts[0][0], other = layouts[1][0];
        const std::vector<recorded_output> answers = single_threaded("rig_check", {{one}, {other}});
        if (answers[0] == answers[1] || answers[0].size() < 7) {
            std::printf("unexpected single-threaded output\n");
            return 1;
        }
        const std::set<recorded_output> any = either(answers[0], answers[1]);
        message_stream a = stream({one, "bang"}, {{answers[0]}, any});
        message_stream b = stream({other, "bang"}, {{answers[1]}, any});
        return run_instance("rig_check", {one}, a, b, seconds);
    }
    if (name == "pathpoint") {
        const std::string curve = "list 1 2 3 4 5 6 7 8 9 10 11 12";
        const std::string other = "list -5 0.5 7 2 -3 9 0.25 8 -1 6 4 -2";
        const std::vector<recorded_output> points =
            single_threaded("pathpointQX", {{curve, "float 0.3"}, {other, "float 0.3"}});
        message_stream floats = stream({"float 0.3"}, {either(points[0], points[1])});
        message_stream lists = stream({other, curve}, {{}, {}});
        return run_instance("pathpointQX", {curve}, floats, lists, seconds);
    }
    if (name == "pan" || name == "pan-spread") {
        const std::vector<recorded_output> layouts =
            single_threaded("rig_layout", {{ICOSAHEDRON, "bang"}, {DODECAHEDRON, "bang"}});
        const std::vector<std::string> matrices = {layouts[0][0], layouts[1][0]};
        const std::vector<std::string> directions = {"list 15 10", "list 100 -5", "float -150"};
        const std::string spread = name == "pan" ? "spread 0" : "spread 35";
        // gains[l][d]: layout l, direction d, on one thread.
        std::vector<std::vector<recorded_output>> gains(2);
        for (size_t l = 0; l < 2; ++l)
            for (const std::string &d : directions)
                gains[l].push_back(single_threaded("rig_pan", {{matrices[l], spread, d}})[0]);
        if (gains[0][0].size() != 1 || gains[0][0] == gains[1][0]) {
            std::printf("unexpected single-threaded output\n");
            return 1;
        }
        // A direction's gains on either layout; "bang" repeats the last
        // direction's; a new layout gives its gains for whichever direction
        // is the source.
        std::vector<std::set<recorded_output>> on_directions;
        for (size_t d = 0; d < directions.size(); ++d) on_directions.push_back(either(gains[0][d], gains[1][d]));
        std::vector<std::string> lines = directions;
        lines.push_back("bang");
        on_directions.push_back(on_directions.back());
        std::vector<std::set<recorded_output>> on_layouts(2);
        for (size_t l = 0; l < 2; ++l) on_layouts[l].insert(gains[l].begin(), gains[l].end());
        message_stream sources = stream(lines, on_directions);
        message_stream changes = stream({matrices[1], matrices[0]}, {on_layouts[1], on_layouts[0]});
        return run_instance("rig_pan", {matrices[0], spread, directions.back()}, sources, changes, seconds);
    }
    if (name == "creation") {
        // Without a lock from the host no instance is made, and nothing is
        // left or written.
        int result = 0;
        for (const char *cls : {"rig_layout", "rig_check", "pathpointQX", "rig_pan"}) {
            std::vector<t_atom> args = atom_io::read_words("2 30 -30 110 -110");
            const long blocks = standin_live_blocks();
            standin_fail_mutex(1);
            t_object *x = standin_new(cls, static_cast<long>(args.size()), args.data());
            standin_fail_mutex(0);
            const recorded_output written = take();
            if (x || standin_live_blocks() != blocks || !written.empty()) {
                std::printf("%s: made without a lock, or left blocks or lines\n", cls);
                result = 1;
            }
        }
        return result;
    }
    std::printf("unknown scenario %s\n", name.c_str());
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: two_threads PLUGIN_DIR SCENARIO SECONDS\n");
        return 2;
    }
    standin_set_listener(on_outlet, on_console, nullptr);
    for (const char *name : {"rig_layout", "rig_check", "pathpointQX", "rig_pan"}) {
        char reason[512];
        const std::string path = std::string(argv[1]) + "/" + name + ".so";
        if (!standin_load(path.c_str(), reason, sizeof reason)) {
            std::fprintf(stderr, "%s\n", reason);
            return 2;
        }
    }
    const long blocks = standin_live_blocks();
    const long mutexes = standin_live_mutexes();
    int result = scenario(argv[2], std::atof(argv[3]));
    if (standin_live_blocks() != blocks || standin_live_mutexes() != mutexes) {
        std::printf("left live: %ld blocks, %ld mutexes\n", standin_live_blocks() - blocks,
                    standin_live_mutexes() - mutexes);
        result = 1;
    }
    return result;
}
