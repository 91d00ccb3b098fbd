// The text form of atoms (see atom_io.h).
#include "atom_io.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace atom_io {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, then digits only (at least one).
bool is_integer_word(const char *p) {
    if (*p == '+' || *p == '-') ++p;
    if (!*p) return false;
    for (; *p; ++p) {
        if (!is_digit(*p)) return false;
    }
    return true;
}

// Optional sign, digits with at most one '.', at least one digit, optional
// exponent (e/E, optional sign, digits); a '.' or an exponent present.
bool is_float_word(const char *p) {
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    int points = 0;
    for (; *p && *p != 'e' && *p != 'E'; ++p) {
        if (is_digit(*p)) {
            ++digits;
        } else if (*p == '.' && points == 0) {
            ++points;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    if (!*p) return points == 1;
    ++p; // the exponent mark
    if (*p == '+' || *p == '-') ++p;
    if (!*p) return false;
    for (; *p; ++p) {
        if (!is_digit(*p)) return false;
    }
    return true;
}

// Shortest round-trip text of a float atom's value (see format_atom).
std::string float_text(double v) {
    char buffer[64];
    std::to_chars_result written{};
    // The range test first: converting a double beyond it to float is undefined.
    constexpr double FLOAT_MAX = static_cast<double>(std::numeric_limits<float>::max());
    bool float_exact = std::isinf(v) || (std::fabs(v) <= FLOAT_MAX && static_cast<double>(static_cast<float>(v)) == v);
    if (float_exact) {
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v));
    } else {
        written = std::to_chars(buffer, buffer + sizeof buffer, v);
    }
    std::string text(buffer, written.ptr);
    if (text.find_first_of(".eni") == std::string::npos) text += '.';
    return text;
}

} // namespace

std::vector<std::string> split_words(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        size_t end = line.find_first_of(" \t", i);
        if (end == std::string::npos) end = line.size();
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

t_atom read_atom(const std::string &word) {
    t_atom a;
    const char *text = word.c_str();
    if (is_integer_word(text)) {
        // strtoll saturates to the 64-bit range on overflow, as wanted.
        atom_setlong(&a, static_cast<t_atom_long>(std::strtoll(text, nullptr, 10)));
    } else if (is_float_word(text)) {
        // strtod gives +-HUGE_VAL (infinity) beyond the double range.
        atom_setfloat(&a, std::strtod(text, nullptr));
    } else {
        a.a_type = A_SYM;
        a.a_w.w_sym = gensym(text);
    }
    return a;
}

std::vector<t_atom> read_words(const std::string &line) {
    std::vector<t_atom> atoms;
    for (const std::string &word : split_words(line)) atoms.push_back(read_atom(word));
    return atoms;
}

std::string format_atom(const t_atom &a) {
    switch (a.a_type) {
        case A_LONG:
            return std::to_string(static_cast<long long>(a.a_w.w_long));
        case A_FLOAT:
            return float_text(a.a_w.w_float);
        case A_SYM:
            return a.a_w.w_sym && a.a_w.w_sym->s_name ? a.a_w.w_sym->s_name : "";
        default:
            return "?";
    }
}

} // namespace atom_io
