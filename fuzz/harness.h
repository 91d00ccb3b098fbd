// The robustness harness: decodes a byte string into a program of messages
// to rig_layout and pathpointQX instances, delivers them through the stand-in
// host and checks every answer against a model of what the two objects
// promise (console texts, the shape of "loudspeaker-matrices", one point per
// parameter, no host memory left behind). The libFuzzer target and the
// regression tests share it.
#ifndef RIG_TOOLS_FUZZ_HARNESS_H
#define RIG_TOOLS_FUZZ_HARNESS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace fuzz {

// Registers the classes (rig_layout, pathpointQX, rig_check, rig_pan) with
// the stand-in host from the routines linked into the program
// (static_classes.cpp); call once per process before
// run_program, unless the classes come from the plug-in files
// (standin_load). Later calls do nothing.
void register_classes();

// Runs the program encoded in `data`; both classes must be registered. Returns "" when every invariant held,
// else a description of the first violation. When `transcript` is given it
// receives the program as readable message lines, one per operation.
std::string run_program(const uint8_t *data, size_t size, std::string *transcript = nullptr);

// Encodes a script for one instance into program bytes: the creation
// arguments and then the message lines, in the words of the command-line
// runner (selector first, or a number for "int"/"float"/"list"). A word
// that is not in the harness's symbol table becomes the symbol "x".
std::vector<uint8_t> encode_script(bool pathpoint, const std::string &creation, const std::vector<std::string> &lines);

// Encodes the text of a message script file: one message a line; a first
// line "# hostrun: CLASS [CREATION-ARG...]" names the class, else a script
// that mentions "ls-" is for rig_layout and any other for pathpointQX.
std::vector<uint8_t> encode_script_text(const std::string &text);

// Built-in seed programs: the worked cases of both objects and layouts that
// reach the triangulation (regular solids, domes, hand-given triplets).
std::vector<std::vector<uint8_t>> builtin_seeds();

} // namespace fuzz

#endif
