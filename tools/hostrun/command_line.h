// hostrun's command line: its options, read into one record, and the usage
// text. Tool code, no plug-in uses it.
#ifndef RIG_TOOLS_COMMAND_LINE_H
#define RIG_TOOLS_COMMAND_LINE_H

#include <string>
#include <vector>

namespace hostrun {

// One -e message or one -f file, in command-line order.
struct input_source {
    bool is_file;
    std::string text;    // the message, or the file name
    std::string content; // a file's text, once read
};

struct run_options {
    bool help = false;
    std::string plugin_dir;
    std::string layout_file; // --layout
    std::string svg_file;    // --svg
    bool report = false;     // --report
    bool print = false;      // --print
    std::vector<input_source> sources;
    std::string class_name;
    std::vector<std::string> creation_args;
};

// The usage text, with the report's fields as the layout view lists them,
// each meaning wrapped to the width of the text.
std::string usage();

// Reads the command line into `options`; returns an empty text, or the
// reason of a usage error.
std::string parse_command_line(int argc, char **argv, run_options &options);

} // namespace hostrun

#endif
