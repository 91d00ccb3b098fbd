// The rig_pan harness (see pan_harness.h). Each operation is one byte and
// its operands; what the object must accept is modelled here from its
// message reference, apart from its own code.
#include "pan_harness.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include <cstdio>
#include <limits>

#include "atom_io.h"
#include "fuzz_atoms.h"
#include "harness_parts.h"
#include "host_atoms.h"
#include "pan_layout.h"
#include "standin.h"

namespace fuzz {
namespace {

enum pan_op : uint8_t {
    OP_LAYOUT = 0,    // a new layout from rig_layout, sent to rig_pan
    OP_MUTATE = 1,    // that message, spoilt atom by atom
    OP_RAW = 2,       // a message of atoms of the program's choosing
    OP_DIRECTION = 3, // a list of odd atoms, or a float or an int
    OP_SPREAD = 4,
    OP_WORD = 5, // normalize or output with a word
    OP_IMAGINARY = 6,
    OP_BANG = 7,
    OP_FAIL = 8,  // the next allocation of the next operation fails
    OP_RENEW = 9, // a new rig_pan instance
    OP_COUNT = 10
};

// Tolerance of the sums of normalised float gains.
constexpr double SUM_TOLERANCE = 1e-4;

t_atom odd_atom(byte_reader &in) {
    static const double floats[] = {std::numeric_limits<double>::quiet_NaN(),
                                    HUGE_VAL,
                                    -HUGE_VAL,
                                    -0.0,
                                    0.0,
                                    1e300,
                                    -1e300,
                                    1e39,
                                    -1e39,
                                    180.0,
                                    180.00001,
                                    -0.00001,
                                    90.0,
                                    -90.0,
                                    1.5,
                                    1e-320,
                                    3.4028235e38};
    static const t_atom_long ints[] = {0,         1,         2,   3,  SPEAKER_CAPACITY, SPEAKER_CAPACITY + 1, -1,
                                       INT64_MIN, INT64_MAX, 180, 181};
    static const odd_atom_pool from{
        floats, sizeof floats / sizeof floats[0], ints, sizeof ints / sizeof ints[0], 36000, 100.0, "pairs"};
    return fuzz::odd_atom(in, from);
}

// The object keeps numbers as floats: a symbol, or a value that is no
// finite float, is not a number.
bool float_of(const t_atom &a, float &v) {
    if (a.a_type == A_LONG) {
        v = static_cast<float>(a.a_w.w_long);
        return true;
    }
    if (a.a_type != A_FLOAT || !(fabs(a.a_w.w_float) <= DBL_MAX)) return false;
    if (fabs(a.a_w.w_float) > FLT_MAX) return false;
    v = static_cast<float>(a.a_w.w_float);
    return isfinite(v);
}

struct gains_message {
    std::vector<t_atom> atoms;
};

struct pan_event_log {
    std::vector<gains_message> out;
    std::vector<std::string> errors;
    std::vector<t_atom> matrices; // rig_layout's last
    t_object *pan = nullptr;
};

void on_outlet(void *c, t_object *sender, t_symbol *s, long argc, const t_atom *argv) {
    pan_event_log &e = *static_cast<pan_event_log *>(c);
    if (sender == e.pan)
        e.out.push_back({std::vector<t_atom>(argv, argv + argc)});
    else if (s && strcmp(s->s_name, "loudspeaker-matrices") == 0)
        e.matrices.assign(argv, argv + argc);
}

void on_console(void *c, t_object *sender, int is_error, const char *text) {
    pan_event_log &e = *static_cast<pan_event_log *>(c);
    if (sender == e.pan) e.errors.push_back(std::string(is_error ? "" : "post: ") + text);
}

bool same(const std::vector<gains_message> &a, const std::vector<gains_message> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same_atoms(a[i].atoms, b[i].atoms)) return false;
    return true;
}

std::string summary(const char *selector, const std::vector<t_atom> &m) {
    std::string s = selector;
    for (size_t i = 0; i < m.size() && i < 16; ++i) s += " " + atom_io::format_atom(m[i]);
    if (m.size() > 16) s += " ... (" + std::to_string(m.size()) + " atoms)";
    return s;
}

class pan_program {
public:
    explicit pan_program(std::string *transcript) : transcript_(transcript) {}

    std::string run(byte_reader &in) {
        standin_fail_allocation(0);
        standin_set_listener(on_outlet, on_console, &events_);
        const long blocks = standin_live_blocks();
        layout_ = standin_new("rig_layout", 0, nullptr);
        events_.pan = standin_new("rig_pan", 0, nullptr);
        std::string fault;
        if (!layout_ || !events_.pan) fault = "no instance (classes not registered?)";
        for (int ops = 0; fault.empty() && !in.done() && ops < 48; ++ops) fault = step(in);
        if (layout_) standin_free(layout_);
        if (events_.pan) standin_free(events_.pan);
        free_pan_layout(model_layout_);
        standin_fail_allocation(0);
        standin_set_listener(nullptr, nullptr, nullptr);
        if (fault.empty() && standin_live_blocks() != blocks) fault = "host blocks left live";
        return fault;
    }

private:
    pan_event_log events_;
    t_object *layout_ = nullptr;
    std::vector<t_atom> message_;
    std::string *transcript_;
    bool fail_next_ = false;
    // What the object holds, as far as the harness can tell.
    pan_layout *model_layout_ = nullptr; // the last layout it took, read here
    int count_ = 0;
    bool has_source_ = false, amplitude_ = false, pairs_ = false;
    unsigned long long imaginary_ = 0;
    std::vector<gains_message> last_; // the last gains sent,
    bool last_pairs_ = false;         // in this form
    bool has_gains_ = false;

    void note(const std::string &line) {
        if (transcript_) *transcript_ += line + "\n";
    }

    // Sends a message; returns the fault of a refusal that was not one
    // line, or of a block left live by a refusal.
    void send(const char *selector, std::vector<t_atom> m) {
        note(summary(selector, m));
        events_.out.clear();
        events_.errors.clear();
        if (fail_next_) standin_fail_allocation(1);
        fail_next_ = false;
        standin_send(events_.pan, gensym(selector), static_cast<long>(m.size()), m.empty() ? nullptr : m.data());
        standin_fail_allocation(0);
    }

    // A refusal: one line, nothing sent, and "bang" repeats what it did.
    std::string refused() {
        if (events_.errors.size() != 1) return std::to_string(events_.errors.size()) + " console lines for a refusal";
        if (events_.errors[0].rfind("rig_pan: ", 0) != 0 || events_.errors[0].find('\n') != std::string::npos)
            return "a refusal not of rig_pan: " + events_.errors[0];
        if (!events_.out.empty()) return "a refused message sent gains";
        return bang();
    }

    std::string bang() {
        events_.out.clear();
        events_.errors.clear();
        standin_send(events_.pan, gensym("bang"), 0, nullptr);
        if (!has_gains_) return events_.errors.size() == 1 && events_.out.empty() ? "" : "bang before any gains";
        if (!events_.errors.empty()) return "bang refused: " + events_.errors[0];
        if (pairs_ != last_pairs_) return check_gains(); // the same gains in the other form
        return same(events_.out, last_) ? "" : "bang does not repeat the gains";
    }

    // The gains just sent, in the form asked for.
    std::string check_gains() {
        std::vector<double> g(static_cast<size_t>(count_), 0.0);
        if (!pairs_) {
            if (events_.out.size() != 1 || events_.out[0].atoms.size() != static_cast<size_t>(count_))
                return "not one list of " + std::to_string(count_) + " gains";
            for (int n = 0; n < count_; ++n) {
                const t_atom &a = events_.out[0].atoms[static_cast<size_t>(n)];
                if (a.a_type != A_FLOAT) return "a gain not a float";
                g[static_cast<size_t>(n)] = a.a_w.w_float;
            }
        } else {
            int n = 0;
            for (const gains_message &m : events_.out) {
                while (n < count_ && (imaginary_ >> n & 1u)) ++n;
                if (n >= count_ || m.atoms.size() != 2 || m.atoms[0].a_type != A_LONG ||
                    m.atoms[0].a_w.w_long != n + 1 || m.atoms[1].a_type != A_FLOAT)
                    return "pairs out of order";
                g[static_cast<size_t>(n++)] = m.atoms[1].a_w.w_float;
            }
            while (n < count_ && (imaginary_ >> n & 1u)) ++n;
            if (n != count_) return "pairs missing";
        }
        double sum = 0;
        for (int n = 0; n < count_; ++n) {
            const double v = g[static_cast<size_t>(n)];
            if (!std::isfinite(v) || v < 0) return "a gain not finite and at least 0";
            if ((imaginary_ >> n & 1u) && v != 0) return "an imaginary loudspeaker's gain sent";
            sum += amplitude_ ? v : v * v;
        }
        if (sum != 0 && fabs(sum - 1) > SUM_TOLERANCE) return "gains not normalised: " + std::to_string(sum);
        last_ = events_.out;
        last_pairs_ = pairs_;
        has_gains_ = true;
        return "";
    }

    // After a message the object took: gains sent exactly when it has a
    // source and a layout.
    std::string accepted(bool moves) {
        if (!events_.errors.empty()) return "refused: " + events_.errors[0];
        if (!(moves && has_source_ && model_layout_)) return events_.out.empty() ? "" : "gains sent unasked";
        if (events_.out.empty()) return "no gains sent";
        return check_gains();
    }

    std::string deliver_layout(const std::vector<t_atom> &m) {
        const bool fail = fail_next_;
        send("loudspeaker-matrices", m);
        layout_reading result;
        ma::refusal why;
        pan_layout *read = read_pan_layout(ma::host_atom_source(m.data(), static_cast<long>(m.size())), result, why);
        if (!read) return result == LAYOUT_NO_MEMORY ? "no memory in the harness" : refused();
        if (fail && !events_.errors.empty()) {
            free_pan_layout(read);
            if (events_.errors[0] != "rig_pan: Out of memory!") return "no memory, but: " + events_.errors[0];
            return refused();
        }
        free_pan_layout(model_layout_);
        model_layout_ = read;
        count_ = read->loudspeakers;
        imaginary_ &= count_ >= 64 ? ~0ull : (1ull << count_) - 1;
        return accepted(true);
    }

    std::string direction(byte_reader &in) {
        std::vector<t_atom> m;
        const uint8_t kind = in.byte() % 4;
        if (kind == 0) {
            const t_atom a = odd_atom(in);
            if (a.a_type != A_FLOAT && a.a_type != A_LONG) return "";
            send(a.a_type == A_FLOAT ? "float" : "int", {a});
            m = {a};
        } else {
            const size_t n = kind == 1 ? in.byte() % 4 : 2;
            for (size_t i = 0; i < n; ++i) m.push_back(odd_atom(in));
            send("list", m);
        }
        float v;
        bool ok = model_layout_ && (m.size() == 1 || m.size() == 2);
        for (const t_atom &a : m) ok = ok && float_of(a, v);
        if (!ok) return refused();
        has_source_ = true;
        const std::string fault = accepted(true);
        return fault.empty() ? same_search(m) : fault;
    }

    // The search from a region of the program's choosing equals the plain
    // one, for the direction just sent and one beside it.
    std::string same_search(const std::vector<t_atom> &m) {
        float azimuth = 0, elevation = 0;
        float_of(m[0], azimuth);
        if (m.size() == 2) float_of(m[1], elevation);
        const double a = azimuth * 0.017453292, e = elevation * 0.017453292;
        for (const double step : {0.0, 0.01}) {
            const ma::space_direction d{cos(a + step) * cos(e), sin(a + step) * cos(e),
                                        model_layout_->dimension == 2 ? 0 : sin(e)};
            const ma::region_choice plain = ma::find_region(view_of(*model_layout_), d);
            for (long hint = -1; hint < model_layout_->region_count && hint < 40; ++hint) {
                const ma::region_choice fast = choose_region(*model_layout_, d, hint);
                if (fast.region != plain.region || memcmp(fast.gains, plain.gains, sizeof fast.gains) != 0)
                    return "the search from region " + std::to_string(hint) + " differs from the plain one";
            }
        }
        return "";
    }

    std::string spread(byte_reader &in) {
        std::vector<t_atom> m;
        const size_t n = in.byte() % 4 == 0 ? in.byte() % 3 : 1;
        for (size_t i = 0; i < n; ++i) m.push_back(odd_atom(in));
        send("spread", m);
        float v;
        if (m.size() != 1 || !float_of(m[0], v) || v < 0 || v > 180) return refused();
        return accepted(true);
    }

    std::string word(byte_reader &in) {
        static const char *const words[] = {"power", "amplitude", "list", "pairs", "x", "Power"};
        const bool normalize = in.byte() & 1;
        const char *const w = words[in.byte() % 6];
        std::vector<t_atom> m = {symbol_atom(w)};
        if (in.byte() % 8 == 0) m.push_back(symbol_atom(w));
        send(normalize ? "normalize" : "output", m);
        const int at = normalize ? 0 : 2;
        if (m.size() != 1 || (strcmp(w, words[at]) != 0 && strcmp(w, words[at + 1]) != 0)) return refused();
        if (normalize)
            amplitude_ = strcmp(w, "amplitude") == 0;
        else
            pairs_ = strcmp(w, "pairs") == 0;
        return accepted(normalize);
    }

    std::string imaginary(byte_reader &in) {
        std::vector<t_atom> m;
        const size_t n = in.byte() % 5;
        for (size_t i = 0; i < n; ++i) m.push_back(in.byte() % 3 ? long_atom(in.byte() % 58) : odd_atom(in));
        send("imaginary", m);
        unsigned long long chosen = 0;
        for (const t_atom &a : m) {
            float v;
            if (!float_of(a, v) || v != floorf(v) || !model_layout_ || v < 1 || v > static_cast<float>(count_))
                return refused();
            chosen |= 1ull << (static_cast<int>(v) - 1);
        }
        imaginary_ = chosen;
        return accepted(true);
    }

    std::vector<t_atom> mutated(byte_reader &in) {
        std::vector<t_atom> m = message_;
        const int edits = in.byte() % 4 + 1;
        for (int i = 0; i < edits; ++i) {
            const size_t at = m.empty() ? 0 : in.u16() % (m.size() + 1);
            const uint8_t kind = in.byte() % 3;
            if (kind == 0 && at < m.size())
                m[at] = odd_atom(in);
            else if (kind == 1 && at < m.size())
                m.erase(m.begin() + static_cast<long>(at));
            else
                m.insert(m.begin() + static_cast<long>(at), odd_atom(in));
        }
        return m;
    }

    // Anywhere or a dome.
    static int anywhere_or_dome(uint8_t b) { return b & 1 ? 2 : 0; }

    void new_layout(byte_reader &in) {
        drawn_layout drawn = draw_layout(in, anywhere_or_dome);
        const bool ring = drawn.ring, dome = drawn.style == 2;
        const int n = drawn.count;
        send_layout(layout_, drawn);
        events_.matrices.clear();
        standin_send(layout_, gensym("bang"), 0, nullptr);
        message_ = events_.matrices;
        note("layout " + std::to_string(n) +
             (ring   ? " ring"
              : dome ? " dome"
                     : " 3-D") +
             " -> " + std::to_string(message_.size()) + " atoms");
    }

    std::string step(byte_reader &in) {
        switch (in.byte() % OP_COUNT) {
            case OP_LAYOUT:
                new_layout(in);
                return message_.empty() ? "" : deliver_layout(message_);
            case OP_MUTATE:
                return deliver_layout(mutated(in));
            case OP_RAW: {
                std::vector<t_atom> m = {long_atom(2 + (in.byte() & 1)), long_atom(in.byte() % 60)};
                const size_t n = in.byte() % 4 == 0 ? in.u16() % 2000 : in.byte() % 64;
                for (size_t i = 0; i < n; ++i) m.push_back(odd_atom(in));
                return deliver_layout(m);
            }
            case OP_DIRECTION:
                return direction(in);
            case OP_SPREAD:
                return spread(in);
            case OP_WORD:
                return word(in);
            case OP_IMAGINARY:
                return imaginary(in);
            case OP_BANG:
                note("bang");
                return bang();
            case OP_FAIL:
                note("(the next allocation fails)");
                fail_next_ = true;
                return "";
            default:
                note("(a new rig_pan)");
                standin_free(events_.pan);
                events_.pan = standin_new("rig_pan", 0, nullptr);
                free_pan_layout(model_layout_);
                model_layout_ = nullptr;
                count_ = 0;
                has_source_ = amplitude_ = pairs_ = false;
                imaginary_ = 0;
                last_.clear();
                has_gains_ = false;
                return events_.pan ? "" : "no new rig_pan";
        }
    }
};

} // namespace

std::string run_pan_program(const uint8_t *data, size_t size, std::string *transcript) {
    byte_reader in(data, size);
    pan_program p(transcript);
    return p.run(in);
}

std::vector<std::vector<uint8_t>> pan_seeds() {
    std::vector<std::vector<uint8_t>> out;
    for (uint8_t layout = 0; layout < 6; ++layout) {
        // One operation a line: its byte, then its operands.
        // clang-format off
        out.push_back({
            OP_DIRECTION, 2,
            OP_BANG,
            OP_LAYOUT, static_cast<uint8_t>(layout % 4 == 0 ? 0 : 1), static_cast<uint8_t>(layout * 9 + 4),
                layout, 7, 1, 3, layout, static_cast<uint8_t>(layout & 1),
            OP_DIRECTION, 2, 3, 10, 20, 3, 30, 40,
            OP_SPREAD, 3, 50, 60,
            OP_WORD, 1, 1, 1,
            OP_IMAGINARY, 2, 1, 2, 1, 5,
            OP_WORD, 0, 3, 1,
            OP_BANG,
            OP_DIRECTION, 0, 0, 3,
            OP_MUTATE, 2, 5, 0, 0, 1, 0, 1,
            OP_FAIL,
            OP_LAYOUT, 1, 20, 3, 0, 0, 0, 1,
            OP_RAW, 1, 4, 9,
            OP_RENEW,
            OP_DIRECTION, 1, 1, 0, 5
        });
        // clang-format on
    }
    return out;
}

} // namespace fuzz
