// Message lines and words, as hostrun reads them from scripts, -e options,
// creation arguments and standard input.
#include "message_reader.h"

#include "atom_io.h"

namespace hostrun {

namespace {

// Drops one trailing carriage return.
void strip_cr(std::string &line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

} // namespace

std::string line_fault(const std::string &line) {
    if (line.size() > MAX_LINE_BYTES) return "longer than " + std::to_string(MAX_LINE_BYTES) + " bytes";
    // A NUL would end the word early and silently change the message.
    const size_t nul = line.find('\0');
    if (nul != std::string::npos) return "a NUL byte at column " + std::to_string(nul + 1) + " (not a text file)";
    return "";
}

std::string check_lines(const std::string &text) {
    size_t at = 0, number = 0;
    std::string line;
    while (next_line(text, at, line)) {
        ++number;
        const std::string why = line_fault(line);
        if (!why.empty()) return "line " + std::to_string(number) + ": " + why;
    }
    return "";
}

bool next_line(const std::string &text, size_t &at, std::string &line) {
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    line.assign(text, at, end - at);
    strip_cr(line);
    at = end + 1;
    return true;
}

bool read_message(const std::string &line, t_symbol *&selector, std::vector<t_atom> &args) {
    args = atom_io::read_words(line);
    if (args.empty()) return false;
    const t_atom &first = args.front();
    if (first.a_type == A_SYM) {
        if (first.a_w.w_sym->s_name[0] == '#') return false;
        selector = first.a_w.w_sym;
        args.erase(args.begin());
    } else if (args.size() >= 2) {
        selector = gensym("list");
    } else {
        selector = gensym(first.a_type == A_LONG ? "int" : "float");
    }
    return true;
}

} // namespace hostrun
