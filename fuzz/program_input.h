// The programs of the objects' harness (harness.h), read from the input
// bytes: the operations and their operands, the selectors and symbols a
// program sends, and the argument lists it draws. The encoding of scripts
// (script_encoding.cpp) writes the same bytes back.
#ifndef RIG_TOOLS_FUZZ_PROGRAM_INPUT_H
#define RIG_TOOLS_FUZZ_PROGRAM_INPUT_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "fuzz_atoms.h"

namespace fuzz {

enum program_op : uint8_t { OP_NEW = 0, OP_FREE = 1, OP_SEND = 2, OP_FAIL = 7 };
enum arg_mode : uint8_t {
    ARGS_SHORT = 0,      // up to 15 atoms
    ARGS_MEDIUM = 2,     // up to 63 atoms
    ARGS_LONG = 3,       // up to 1023 atoms, 16-bit count
    ARGS_DIRECTIONS = 4, // a generated direction list
    ARGS_TRIPLETS = 5,   // a generated triplet list
    ARGS_BIG = 6,        // up to 8191 atoms from a pattern
    ARGS_NONE = 7
};
enum atom_pattern : uint8_t {
    ATOM_SPEAKER = 0, // integer 1..60
    ATOM_DIMENSION = 2,
    ATOM_BYTE = 3, // integer -128..127
    ATOM_SPECIAL_INT = 4,
    ATOM_RAW_INT = 5,
    ATOM_ANGLE = 6, // float -360..360, step 0.1
    ATOM_GRID_ANGLE = 8,
    ATOM_SPECIAL_FLOAT = 9,
    ATOM_RAW_FLOAT = 10,
    ATOM_SYMBOL = 11,
    ATOM_SPEAKER_FLOAT = 13,
    ATOM_ODD_TYPE = 14,
    ATOM_INT_ANGLE = 15
};

inline const char *const NATIVE_RIG[] = {"bang", "ls-directions", "ls-triplets", "enabletrace"};
inline const char *const NATIVE_PATH[] = {"list", "int", "float", "bang"};
inline const char *const ALL_SELECTORS[] = {"bang",
                                            "ls-directions",
                                            "ls-triplets",
                                            "enabletrace",
                                            "int",
                                            "float",
                                            "list",
                                            "assist",
                                            "dblclick",
                                            "loudspeaker-matrices",
                                            "foo",
                                            "",
                                            "%s%n%d",
                                            "Bang",
                                            "ls-directions ",
                                            "free",
                                            "anything",
                                            "signal",
                                            "ls-triangulation"};
constexpr int ALL_SELECTOR_COUNT = sizeof ALL_SELECTORS / sizeof ALL_SELECTORS[0];

// Symbols that an argument may be, the odd ones among them.
extern const char *const SYMBOLS[];
extern const int SYMBOL_COUNT;

// One atom in the encoding of atom_pattern.
t_atom read_atom(byte_reader &in);

// One argument list in the encoding of arg_mode.
std::vector<t_atom> read_args(byte_reader &in);

} // namespace fuzz

#endif
