// hostrun's readers under arbitrary bytes; see reader_checks.h.
#include "reader_checks.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "atom_io.h"
#include "layout_view.h"
#include "loudspeaker_matrices.h"
#include "message_reader.h"
#include "standin.h"

namespace fuzz {

namespace {

// Puts hostrun's two readers through arbitrary text and returns the first broken promise, or an
// empty string. A layout text is read, sent to a fresh rig_layout instance, and the outlet answer
// is caught by a listener, decoded, reported and drawn. A script is first checked as a whole, then
// each line is split a second time here and compared with the reader's atoms. Both paths end in
// the same check of report and picture, and a well-formed refusal counts as a pass.
bool one_line(const std::string &text) { return !text.empty() && text.find('\n') == std::string::npos; }

bool starts_with(const std::string &text, const std::string &head) { return text.rfind(head, 0) == 0; }

// A refusal or a note of hostrun: one line that begins with the file name.
std::string check_reason(const std::string &what, const std::string &text, const std::string &name) {
    if (!one_line(text)) return what + " is not one line: \"" + text + "\"";
    if (!starts_with(text, name + ": ")) return what + " does not name the file: \"" + text + "\"";
    return "";
}

// Report line and picture of a decoded message: one line of figures, and a
// complete document whose numbers are all finite.
std::string check_view(const layout_view::decoded_matrices &view) {
    const std::string report = layout_view::report_line(&view);
    if (!one_line(report) || !starts_with(report, "report: dimension=")) return "bad report line \"" + report + "\"";
    std::ostringstream out;
    layout_view::write_svg(view, out);
    const std::string svg = out.str();
    if (!starts_with(svg, "<?xml") || svg.size() < 7 || svg.compare(svg.size() - 7, 7, "</svg>\n") != 0)
        return "the picture is not a complete document";
    for (const char *bad : {"nan", "inf"})
        if (svg.find(bad) != std::string::npos) return std::string("the picture holds \"") + bad + "\"";
    return "";
}

// What the layout instance answers.
struct reader_answer {
    std::vector<t_atom> matrices;
    // Tells a message without atoms from no message at all.
    bool have_matrices = false;
    std::string fault;
};

void on_outlet(void *context, t_object *, t_symbol *selector, long argc, const t_atom *argv) {
    auto *answer = static_cast<reader_answer *>(context);
    if (selector && std::strcmp(selector->s_name, MATRICES_SELECTOR) == 0) {
        answer->matrices.assign(argv, argv + argc);
        answer->have_matrices = true;
    } else if (answer->fault.empty()) {
        answer->fault = std::string("unexpected outlet message ") + (selector ? selector->s_name : "(null)");
    }
}

// Console text is dropped, so an error the instance prints there does not fail the check.
void on_console(void *, t_object *, int, const char *) {}

// A word as hostrun reads it, formatted and read back: the same atom,
// except an infinity, which prints as the symbol "inf". A float that is
// exactly a single-precision value prints as that float's shortest text,
// so it reads back as the same float.
std::string check_word(const std::string &word, const t_atom &a) {
    if (a.a_type == A_SYM) {
        if (word != a.a_w.w_sym->s_name) return "word \"" + word + "\" read as symbol \"" + a.a_w.w_sym->s_name + "\"";
        return "";
    }
    if (a.a_type != A_LONG && a.a_type != A_FLOAT) return "word \"" + word + "\" read as no atom type";
    if (a.a_type == A_FLOAT && !std::isfinite(a.a_w.w_float)) {
        if (!std::isinf(a.a_w.w_float)) return "word \"" + word + "\" read as NaN";
        return "";
    }
    const std::string text = atom_io::format_atom(a);
    const t_atom back = atom_io::read_atom(text);
    // The type is compared before the value, so that the union is read through the right member;
    // 2.0 printed as "2" and read back as an integer would fail here.
    bool same = back.a_type == a.a_type;
    if (same && a.a_type == A_LONG) {
        same = back.a_w.w_long == a.a_w.w_long;
    } else if (same) {
        const double v = a.a_w.w_float, w = back.a_w.w_float;
        // The range test guards the cast, which is undefined for a double beyond float range. The
        // float nearest 0.1, held as 0.10000000149011612, prints as "0.1"; that reads back as a
        // different double but rounds to the same float, so such values are compared as floats.
        const bool float_exact = std::fabs(v) <= FLT_MAX && static_cast<double>(static_cast<float>(v)) == v;
        // The signs are compared separately because -0.0 == 0.0 holds.
        same = std::signbit(v) == std::signbit(w) &&
               (float_exact ? std::fabs(w) <= FLT_MAX && static_cast<float>(w) == static_cast<float>(v) : w == v);
    }
    if (!same) return "word \"" + word + "\" does not read back from \"" + text + "\"";
    return "";
}

// The words of a line, split independently of the reader.
std::vector<std::string> words_of(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> out;
    std::string word;
    // The added space ends the last word, so nothing is left to store after the loop.
    for (const char c : line + ' ') {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

} // namespace

std::string check_layout_file(const std::string &text) {
    const std::string name = "layout.json";
    layout_view::layout_message message;
    const std::string why = layout_view::read_layout_text(text, name, message);
    if (!why.empty()) return check_reason("the refusal", why, name);
    for (const std::string &note : message.notes) {
        const std::string bad = check_reason("a note", note, name);
        if (!bad.empty()) return bad;
    }
    if (message.dimension != 2 && message.dimension != 3) return "dimension " + std::to_string(message.dimension);
    const size_t per_speaker = message.dimension == 3 ? 2 : 1;
    if (message.angles.size() % per_speaker != 0) return "an odd number of angles for dimension 3";
    for (const double v : message.angles)
        if (!std::isfinite(v)) return "an angle that is not finite";

    std::vector<t_atom> args(1 + message.angles.size());
    atom_setlong(&args[0], message.dimension);
    for (size_t i = 0; i < message.angles.size(); ++i) atom_setfloat(&args[i + 1], message.angles[i]);
    reader_answer answer;
    standin_set_listener(on_outlet, on_console, &answer);
    t_object *x = standin_new("rig_layout", 0, nullptr);
    if (x) {
        standin_send(x, gensym("ls-directions"), static_cast<long>(args.size()), args.data());
        standin_send(x, gensym("bang"), 0, nullptr);
        standin_free(x);
    }
    standin_set_listener(nullptr, nullptr, nullptr);
    if (!x) return "no rig_layout instance (classes not registered?)";
    if (!answer.fault.empty()) return answer.fault;
    if (!answer.have_matrices) return "";

    layout_view::decoded_matrices view;
    const std::string bad =
        layout_view::decode_matrices(static_cast<long>(answer.matrices.size()), answer.matrices.data(), view);
    if (!bad.empty()) return "the object's own message cannot be read: " + bad;
    if (view.loudspeakers != static_cast<long long>(message.angles.size() / per_speaker))
        return "the message counts " + std::to_string(view.loudspeakers) + " loudspeakers";
    return check_view(view);
}

std::string check_message_script(const std::string &text) {
    const std::string fault = hostrun::check_lines(text);
    if (!fault.empty()) {
        if (!one_line(fault) || !starts_with(fault, "line ")) return "bad refusal \"" + fault + "\"";
        return "";
    }
    std::vector<t_atom> matrices;
    bool have_matrices = false;
    size_t at = 0;
    std::string line;
    while (hostrun::next_line(text, at, line)) {
        const std::vector<std::string> words = words_of(line);
        const std::vector<t_atom> atoms = atom_io::read_words(line);
        if (atoms.size() != words.size())
            return std::to_string(words.size()) + " words read as " + std::to_string(atoms.size()) + " atoms";
        for (size_t i = 0; i < atoms.size(); ++i) {
            const std::string bad = check_word(words[i], atoms[i]);
            if (!bad.empty()) return bad;
        }
        t_symbol *selector = nullptr;
        std::vector<t_atom> args;
        const bool sent = hostrun::read_message(line, selector, args);
        const bool comment = !words.empty() && words[0][0] == '#' && atoms[0].a_type == A_SYM;
        if (sent == (words.empty() || comment)) return "line \"" + line + "\" sent or skipped wrongly";
        if (!sent) continue;
        const size_t expected = atoms[0].a_type == A_SYM ? atoms.size() - 1 : atoms.size();
        if (args.size() != expected) return "line \"" + line + "\" has " + std::to_string(args.size()) + " arguments";
        if (std::strcmp(selector->s_name, MATRICES_SELECTOR) == 0) {
            matrices = args;
            have_matrices = true;
        }
    }
    if (!have_matrices) return "";
    layout_view::decoded_matrices view;
    const std::string bad = layout_view::decode_matrices(static_cast<long>(matrices.size()), matrices.data(), view);
    if (!bad.empty()) return one_line(bad) ? "" : "bad decoding reason \"" + bad + "\"";
    return check_view(view);
}

} // namespace fuzz
