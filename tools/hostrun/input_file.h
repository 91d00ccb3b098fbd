// Files that hostrun reads and writes on a user's behalf: message scripts
// and layout files in, the picture out. Tool code, no plug-in uses it.
#ifndef RIG_TOOLS_INPUT_FILE_H
#define RIG_TOOLS_INPUT_FILE_H

#include <string>

namespace hostrun {

// Reads the whole of the regular file `path` into `text`. Returns an empty
// string, or why it cannot: anything but a regular file (a folder, a fifo,
// a device) is refused before it is opened, since reading one may never
// end or never stop growing.
std::string read_input_file(const std::string &path, std::string &text);

// Writes `text` to `path`, created or truncated. Returns an empty string, or
// why it cannot be written. A fifo that nobody reads is refused at once
// rather than waited for.
std::string write_output_file(const std::string &path, const std::string &text);

} // namespace hostrun

#endif
