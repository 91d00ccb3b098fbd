// hostrun's reading of message text: lines of a script or of standard
// input, split into words, each word an atom. Tool code, no plug-in uses it.
#ifndef RIG_TOOLS_MESSAGE_READER_H
#define RIG_TOOLS_MESSAGE_READER_H

#include <cstddef>
#include <string>
#include <vector>

#include "max_api.h"

namespace hostrun {

// The longest message line read, in bytes (without its line feed). A
// message is at most a few thousand atoms; the limit keeps a stream
// without line feeds from growing without end.
constexpr size_t MAX_LINE_BYTES = 1 << 20;

// Why one line (without its line feed) cannot be a message, or an empty
// string: a NUL byte (the text is not a message script) or more than
// MAX_LINE_BYTES bytes.
std::string line_fault(const std::string &line);

// Checks every line of a whole script text; returns an empty string, or
// "line N: " and the fault of the first bad line.
std::string check_lines(const std::string &text);

// Steps through the lines of `text`: the line that starts at `at` goes to
// `line` (its line feed and one trailing carriage return dropped) and `at`
// moves past it. False once the text is used up; a last line without a
// line feed counts.
bool next_line(const std::string &text, size_t &at, std::string &line);

// Turns one message line into a selector and arguments, its words read as
// atoms (atom_io.h); false for a blank line or a comment (first word
// starting with '#'), which sends nothing.
// A first word that is a number makes the message "int", "float" or "list".
bool read_message(const std::string &line, t_symbol *&selector, std::vector<t_atom> &args);

} // namespace hostrun

#endif
