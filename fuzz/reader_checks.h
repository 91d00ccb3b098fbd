// The robustness checks of hostrun's readers: a layout file and a message
// script, each read the way hostrun reads it, followed through to what the
// run would print and draw, and checked against what hostrun promises (one
// line naming the file and the place for a refusal; a decodable message,
// a report line and a well-formed picture otherwise). The libFuzzer targets
// and the regression tests share them.
#ifndef RIG_TOOLS_FUZZ_READER_CHECKS_H
#define RIG_TOOLS_FUZZ_READER_CHECKS_H

#include <string>

namespace fuzz {

// `text` as the JSON layout file of --layout: its "ls-directions" message
// goes to a fresh rig_layout instance with "bang", and the answer is
// reported and drawn. The layout class must be registered
// (register_classes). Returns "" when every promise held, else the first
// broken one.
std::string check_layout_file(const std::string &text);

// `text` as a message script of -f: every line read into a message as
// hostrun reads it and checked word by word; the last
// "loudspeaker-matrices" line is decoded, reported and drawn as the
// object's own message would be. Returns "" or the first broken promise.
std::string check_message_script(const std::string &text);

} // namespace fuzz

#endif
