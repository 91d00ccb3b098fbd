// The text form of atoms, as hostrun reads and prints them: a line split
// into words, a word read as an integer, a float or a symbol, and an atom
// printed so that reading the text back gives the very same atom. Tool
// code for hostrun, the tests and the fuzz harness; no host and no plug-in
// uses it.
#ifndef RIG_TOOLS_ATOM_IO_H
#define RIG_TOOLS_ATOM_IO_H

#include <string>
#include <vector>

#include "max_api.h"

namespace atom_io {

// The words of a line: split at spaces and tabs, one trailing carriage
// return dropped.
std::vector<std::string> split_words(std::string line);

// One word as an atom: an optional sign and digits is an integer (saturated
// to the 64-bit range); an optional sign, digits with at most one '.' and
// an optional exponent, with a '.' or an exponent present, is a float
// (beyond the double range: an infinity); anything else a symbol.
t_atom read_atom(const std::string &word);

// The atoms of the words of a line.
std::vector<t_atom> read_words(const std::string &line);

// An atom as text: integers in decimal, floats as the shortest text that
// reads back to the same value (as float when the value is exactly a float)
// with a '.' added when the text would read as an integer, symbols by name.
std::string format_atom(const t_atom &a);

} // namespace atom_io

#endif
