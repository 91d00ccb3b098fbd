// The robustness harness of rig_pan: decodes a byte string into a program of
// messages to one rig_pan instance (layouts made by rig_layout, sent as they
// are, spoilt atom by atom or made of raw atoms; directions, spreads,
// normalisations, imaginary loudspeakers and output forms of any shape;
// "bang"s and failed host allocations), delivers them through the stand-in
// host and checks every answer: a refusal is one "rig_pan: " line with
// nothing sent and the state kept; accepted gains are finite, at least 0,
// normalised, 0 for imaginary loudspeakers, in the form asked for; the
// region search from the last region equals the plain one; no host block
// is left behind. The libFuzzer target and the regression tests share it.
#ifndef RIG_TOOLS_FUZZ_PAN_HARNESS_H
#define RIG_TOOLS_FUZZ_PAN_HARNESS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace fuzz {

// Runs the program encoded in `data`; rig_layout and rig_pan must be
// registered (register_classes). Returns "" when every promise held,
// else the first broken one; `transcript`, when given, receives the
// operations.
std::string run_pan_program(const uint8_t *data, size_t size, std::string *transcript = nullptr);

// Seed programs: every operation over a few layouts.
std::vector<std::vector<uint8_t>> pan_seeds();

} // namespace fuzz

#endif
