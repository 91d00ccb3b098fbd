// The model of a well-formed "loudspeaker-matrices" message, written from
// the message's definition apart from rig_check's own decoder, and the check
// of rig_check's answer against it (check_harness.cpp).
#ifndef RIG_TOOLS_FUZZ_CHECK_MODEL_H
#define RIG_TOOLS_FUZZ_CHECK_MODEL_H

#include <string>
#include <vector>

#include "check_answer.h"
#include "max_api.h"

namespace fuzz {
namespace check {

// Whether `a` is a whole number, as the message's integers may be given;
// its value in `v`.
bool integral(const t_atom &a, double &v);

// What a well-formed message holds.
struct expectation {
    bool ok = false;
    int dimension = 0, count = 0;
    std::vector<std::vector<long>> records; // loudspeaker numbers
};

// The message `m` as the model reads it; `ok` false when it is not well formed.
expectation model(const std::vector<t_atom> &m);

// The twelve messages of an answer to the message `e` describes.
// "" or what is wrong with it; `marked` whether some loudspeaker is marked
// imaginary.
std::string check_answer(const expectation &e, const std::vector<answer_message> &out, bool marked);

} // namespace check
} // namespace fuzz

#endif
