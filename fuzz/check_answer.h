// The checks of rig_check's answer messages that the harness shares
// (check_harness.cpp): the form of an answer's later figures against its
// first seven.
#ifndef RIG_TOOLS_FUZZ_CHECK_ANSWER_H
#define RIG_TOOLS_FUZZ_CHECK_ANSWER_H

#include <string>
#include <vector>

#include "max_api.h"

namespace fuzz {
namespace check {

struct answer_message {
    std::string selector;
    std::vector<t_atom> atoms;
};

bool is_float_in(const t_atom &a, double low, double high);
bool is_none(const answer_message &m);

// The five later messages of out[7..11], against the first seven; `marked`
// whether some loudspeaker is marked imaginary. "" or the broken promise.
std::string check_later(const std::vector<answer_message> &out, bool marked);

} // namespace check
} // namespace fuzz

#endif
