// The robustness harness of rig_check: decodes a byte string into a program
// of "loudspeaker-matrices" messages (made by rig_layout from generated
// layouts and sent as they are, mutated atom by atom, or made of raw atoms,
// huge lists among them), "bang"s and failed host allocations, delivers
// them to one rig_check instance through the stand-in host and checks every
// answer: a refusal is one console line with nothing sent and the last
// answer kept; an answer is the seven figure messages in their order, of
// the message's regions; no host block is left behind. The libFuzzer target
// and the regression tests share it.
#ifndef RIG_TOOLS_FUZZ_CHECK_HARNESS_H
#define RIG_TOOLS_FUZZ_CHECK_HARNESS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace fuzz {

// Runs the program encoded in `data`; rig_layout and rig_check must be
// registered (register_classes). Returns "" when every promise held, else
// the first broken one; `transcript`, when given, receives the operations.
std::string run_check_program(const uint8_t *data, size_t size, std::string *transcript = nullptr);

// Seed programs: every operation over a few layouts.
std::vector<std::vector<uint8_t>> check_seeds();

} // namespace fuzz

#endif
