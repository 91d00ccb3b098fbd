// The rig_check harness (see check_harness.h). Each operation is one byte
// and its operands; the answers are checked against the model of a
// well-formed message (check_model.h).
#include "check_harness.h"
#include "check_answer.h"
#include "check_model.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <limits>
#include <set>

#include "atom_io.h"
#include "fuzz_atoms.h"
#include "harness_parts.h"
#include "standin.h"

namespace fuzz {
namespace {

using check::answer_message;
using check::check_answer;
using check::expectation;
using check::integral;
using check::model;

enum check_op : uint8_t {
    OP_LAYOUT = 0, // a new message from rig_layout
    OP_SEND = 1,   // the message as it is
    OP_MUTATE = 2, // the message, spoilt atom by atom
    OP_RAW = 3,    // atoms of the program's choosing
    OP_BANG = 4,
    OP_FAIL = 5,     // the next allocation of the next operation fails
    OP_HUGE = 6,     // more atoms than one message holds
    OP_RENEW = 7,    // a new rig_check instance
    OP_IMAGINARY = 8 // "imaginary" with numbers, mostly in range
};
constexpr uint8_t OP_COUNT = 9;

// An atom where a message atom goes: mostly what is almost right.
t_atom odd_atom(byte_reader &in) {
    static const double floats[] = {std::numeric_limits<double>::quiet_NaN(),
                                    HUGE_VAL,
                                    -HUGE_VAL,
                                    -0.0,
                                    0.0,
                                    1e300,
                                    -1e300,
                                    2.5,
                                    1.0,
                                    3.0,
                                    SPEAKER_CAPACITY,
                                    SPEAKER_CAPACITY + 1.0,
                                    1e-320,
                                    0.5,
                                    1.0001,
                                    0.9999,
                                    9.3e18,
                                    -9.3e18,
                                    1e39};
    static const t_atom_long ints[] = {0,
                                       1,
                                       2,
                                       3,
                                       4,
                                       SPEAKER_CAPACITY,
                                       SPEAKER_CAPACITY + 1,
                                       -1,
                                       std::numeric_limits<int64_t>::min(),
                                       std::numeric_limits<int64_t>::max(),
                                       MESSAGE_ATOM_CAPACITY,
                                       TRIPLET_CAPACITY,
                                       1LL << 53};
    static const odd_atom_pool from{
        floats, sizeof floats / sizeof floats[0], ints, sizeof ints / sizeof ints[0], 2000, 1000.0, "nan"};
    return fuzz::odd_atom(in, from);
}

struct event_log {
    std::vector<answer_message> out;
    std::vector<std::string> errors;
    std::vector<answer_message> matrices; // rig_layout's
    t_object *check = nullptr;
};

void on_outlet(void *c, t_object *sender, t_symbol *s, long argc, const t_atom *argv) {
    event_log &e = *static_cast<event_log *>(c);
    answer_message m{s ? s->s_name : "", std::vector<t_atom>(argv, argv + argc)};
    (sender == e.check ? e.out : e.matrices).push_back(m);
}

void on_console(void *c, t_object *sender, int is_error, const char *text) {
    event_log &e = *static_cast<event_log *>(c);
    if (sender == e.check) e.errors.push_back(std::string(is_error ? "" : "post: ") + text);
}

bool same_answer(const std::vector<answer_message> &a, const std::vector<answer_message> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].selector != b[i].selector || !same_atoms(a[i].atoms, b[i].atoms)) return false;
    return true;
}

std::string atoms_summary(const std::vector<t_atom> &m) {
    std::string s;
    for (size_t i = 0; i < m.size() && i < 24; ++i) {
        s += " " + atom_io::format_atom(m[i]);
    }
    if (m.size() > 24) s += " ... (" + std::to_string(m.size()) + " atoms)";
    return s;
}

class check_program {
public:
    explicit check_program(std::string *transcript) : transcript_(transcript) {}

    std::string run(byte_reader &in) {
        standin_fail_allocation(0);
        standin_set_listener(on_outlet, on_console, &events_);
        const long blocks = standin_live_blocks();
        layout_ = standin_new("rig_layout", 0, nullptr);
        events_.check = standin_new("rig_check", 0, nullptr);
        std::string fault;
        if (!layout_ || !events_.check) fault = "no instance (classes not registered?)";
        for (int ops = 0; fault.empty() && !in.done() && ops < 48; ++ops) fault = step(in);
        if (layout_) standin_free(layout_);
        if (events_.check) standin_free(events_.check);
        standin_fail_allocation(0);
        standin_set_listener(nullptr, nullptr, nullptr);
        if (fault.empty() && standin_live_blocks() != blocks) fault = "host blocks left live";
        return fault;
    }

private:
    event_log events_;
    t_object *layout_ = nullptr;
    std::vector<t_atom> message_; // rig_layout's last
    std::vector<answer_message> answer_;
    bool fail_next_ = false;
    std::set<long> marks_;          // the loudspeakers marked imaginary
    long count_ = SPEAKER_CAPACITY; // the bound of their numbers
    std::string *transcript_;

    void note(const std::string &line) {
        if (transcript_) *transcript_ += line + "\n";
    }

    // Any of the three styles.
    static int any_style(uint8_t b) { return b % 3; }

    void new_layout(byte_reader &in) {
        drawn_layout drawn = draw_layout(in, any_style);
        const bool ring = drawn.ring;
        const int n = drawn.count, style = drawn.style;
        send_layout(layout_, drawn);
        events_.matrices.clear();
        standin_send(layout_, gensym("bang"), 0, nullptr);
        for (const answer_message &m : events_.matrices)
            if (m.selector == MATRICES_SELECTOR) message_ = m.atoms;
        note("layout " + std::to_string(n) + (ring ? " ring" : " 3-D") + " style " + std::to_string(style) + " -> " +
             std::to_string(message_.size()) + " atoms");
    }

    std::vector<t_atom> mutated(byte_reader &in) {
        std::vector<t_atom> m = message_;
        const int edits = in.byte() % 4 + 1;
        for (int i = 0; i < edits; ++i) {
            const size_t at = m.empty() ? 0 : in.u16() % (m.size() + 1);
            const uint8_t kind = in.byte() % 6;
            if (kind <= 2 && at < m.size()) {
                m[at] = odd_atom(in);
            } else if (kind == 3 && at < m.size()) {
                m.erase(m.begin() + static_cast<long>(at));
            } else if (kind == 4) {
                m.insert(m.begin() + static_cast<long>(at), odd_atom(in));
            } else if (m.size() > HEADER_ATOMS) {
                // A record once more, or the message cut short.
                const size_t record = record_atoms(m[0].a_type == A_LONG ? m[0].a_w.w_long : 0);
                const long first = static_cast<long>(HEADER_ATOMS);
                if (in.byte() & 1 && m.size() >= HEADER_ATOMS + record)
                    m.insert(m.end(), m.begin() + first, m.begin() + first + static_cast<long>(record));
                else
                    m.resize(std::max<size_t>(at, HEADER_ATOMS));
            }
        }
        return m;
    }

    std::vector<t_atom> raw(byte_reader &in) {
        std::vector<t_atom> m = {long_atom(2 + (in.byte() & 1)), long_atom(in.byte() % 60)};
        const size_t n = in.byte() % 4 == 0 ? in.u16() % 4000 : in.byte() % 64;
        for (size_t i = 0; i < n; ++i) m.push_back(odd_atom(in));
        return m;
    }

    std::vector<t_atom> huge(byte_reader &in) {
        std::vector<t_atom> m = message_.size() >= HEADER_ATOMS + TRIPLET_RECORD
                                    ? message_
                                    : std::vector<t_atom>{long_atom(3), long_atom(3)};
        const size_t target = MESSAGE_ATOM_CAPACITY + 1 + in.u16() % 40000;
        const size_t record = record_atoms(m[0].a_type == A_LONG ? m[0].a_w.w_long : 0);
        const long first = static_cast<long>(HEADER_ATOMS);
        while (m.size() < target) {
            if (message_.size() >= HEADER_ATOMS + record)
                m.insert(m.end(), message_.begin() + first, message_.begin() + first + static_cast<long>(record));
            else
                m.push_back(float_atom(0.0));
        }
        return m;
    }

    std::string deliver(std::vector<t_atom> m) {
        note(MATRICES_SELECTOR + atoms_summary(m));
        const expectation e = model(m);
        const bool fail = fail_next_;
        fail_next_ = false;
        events_.out.clear();
        events_.errors.clear();
        const long blocks = standin_live_blocks();
        if (fail) standin_fail_allocation(1);
        standin_send(events_.check, gensym(MATRICES_SELECTOR), static_cast<long>(m.size()),
                     m.empty() ? nullptr : m.data());
        standin_fail_allocation(0);
        if (standin_live_blocks() != blocks) return "a block left live by the message";
        const bool allocates = e.ok && !e.records.empty();
        if (e.ok && !(fail && allocates)) {
            // Marks beyond the count are dropped, each with a note.
            std::vector<std::string> notes;
            for (auto it = marks_.begin(); it != marks_.end();) {
                if (*it <= e.count) {
                    ++it;
                    continue;
                }
                notes.push_back("post: rig_check: loudspeaker " + std::to_string(*it) +
                                " is no longer marked imaginary: the layout has " + std::to_string(e.count));
                it = marks_.erase(it);
            }
            count_ = e.count;
            if (events_.errors != notes)
                return "a well-formed message refused, or notes not of the marks dropped: " +
                       (events_.errors.empty() ? std::string("(none)") : events_.errors[0]);
            const std::string bad = check_answer(e, events_.out, !marks_.empty());
            if (!bad.empty()) return bad;
            answer_ = events_.out;
            return "";
        }
        if (events_.errors.size() != 1) return std::to_string(events_.errors.size()) + " console lines for a refusal";
        const std::string &line = events_.errors[0];
        if (line.rfind("rig_check: ", 0) != 0 || line.find('\n') != std::string::npos)
            return "a refusal not of rig_check: " + line;
        if (e.ok && line != "rig_check: Out of memory!") return "no memory, but: " + line;
        if (!events_.out.empty()) return "a refused message answered";
        return bang(); // the last answer is kept
    }

    // Also clears the recorded events, so deliver() may call it only after its own checks. Before
    // the first answer a "bang" must give exactly one console line and no output; afterwards it
    // must repeat the last accepted answer without any line.
    std::string bang() {
        events_.out.clear();
        events_.errors.clear();
        standin_send(events_.check, gensym("bang"), 0, nullptr);
        if (answer_.empty()) {
            if (events_.errors.size() != 1 || !events_.out.empty()) return "bang before any answer";
            return "";
        }
        if (!events_.errors.empty() || !same_answer(events_.out, answer_)) return "bang does not repeat the answer";
        return "";
    }

    // "imaginary" with up to five numbers, mostly loudspeaker numbers: in
    // range they replace the marks, silently; else one line, marks kept.
    std::string imaginary(byte_reader &in) {
        std::vector<t_atom> args;
        const int n = in.byte() % 6;
        for (int i = 0; i < n; ++i)
            args.push_back(in.byte() % 4 ? long_atom(in.byte() % (SPEAKER_CAPACITY + 2)) : odd_atom(in));
        note("imaginary" + atoms_summary(args));
        std::set<long> marks;
        bool ok = true;
        for (const t_atom &a : args) {
            double v;
            ok = ok && integral(a, v) && v >= 1 && v <= static_cast<double>(count_);
            if (ok) marks.insert(static_cast<long>(v));
        }
        events_.out.clear();
        events_.errors.clear();
        standin_send(events_.check, gensym("imaginary"), static_cast<long>(args.size()),
                     args.empty() ? nullptr : args.data());
        if (!events_.out.empty()) return "imaginary answered";
        if (ok) {
            marks_ = marks;
            return events_.errors.empty() ? "" : "imaginary refused: " + events_.errors[0];
        }
        if (events_.errors.size() != 1 || events_.errors[0].rfind("rig_check: ", 0) != 0)
            return "imaginary out of range is not one rig_check line";
        return "";
    }

    std::string step(byte_reader &in) {
        const uint8_t op = in.byte() % OP_COUNT;
        switch (op) {
            case OP_LAYOUT:
                new_layout(in);
                return "";
            case OP_SEND:
                return deliver(message_);
            case OP_MUTATE:
                return deliver(mutated(in));
            case OP_RAW:
                return deliver(raw(in));
            case OP_BANG:
                note("bang");
                return bang();
            case OP_FAIL:
                note("(the next allocation fails)");
                fail_next_ = true;
                return "";
            case OP_HUGE:
                return deliver(huge(in));
            case OP_IMAGINARY:
                return imaginary(in);
            default:
                note("(a new rig_check)");
                standin_free(events_.check);
                events_.check = standin_new("rig_check", 0, nullptr);
                answer_.clear();
                marks_.clear();
                count_ = SPEAKER_CAPACITY;
                return events_.check ? "" : "no new rig_check";
        }
    }
};

} // namespace

std::string run_check_program(const uint8_t *data, size_t size, std::string *transcript) {
    byte_reader in(data, size);
    check_program p(transcript);
    return p.run(in);
}

std::vector<std::vector<uint8_t>> check_seeds() {
    std::vector<std::vector<uint8_t>> out;
    for (uint8_t layout = 0; layout < 6; ++layout) {
        // One operation a line: its byte, then its operands.
        // clang-format off
        std::vector<uint8_t> p = {
            OP_BANG,
            OP_LAYOUT, static_cast<uint8_t>(layout % 4 == 0 ? 0 : 1), static_cast<uint8_t>(layout * 9 + 4),
                layout, 7, 1, 3, static_cast<uint8_t>(layout % 3), layout,
            OP_SEND,
            OP_BANG,
            OP_MUTATE, 2, 5, 0, 1, 0,
            OP_RAW, 1, 7, 9,
            OP_FAIL,
            OP_SEND,
            OP_HUGE, 1, 0,
            OP_RENEW,
            OP_SEND,
            OP_MUTATE, 1, 30, 0, 5,
            OP_BANG,
            OP_IMAGINARY, 2, 1, 3, 1, static_cast<uint8_t>(layout + 1),
            OP_SEND,
            OP_LAYOUT, 0, 3, layout, 7, 1, 3, 0, 0,
            OP_SEND,
            OP_IMAGINARY, 1, 0, 2,
            OP_BANG
        };
        // clang-format on
        out.push_back(p);
    }
    return out;
}

} // namespace fuzz
