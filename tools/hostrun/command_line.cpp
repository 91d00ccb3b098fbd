// hostrun's command line (command_line.h).
#include "command_line.h"

#include <algorithm>
#include <sstream>

#include "atom_io.h"
#include "layout_view.h"

namespace hostrun {

namespace {

constexpr const char *USAGE =
    "usage: hostrun [options] CLASS [CREATION-ARG ...]\n"
    "       hostrun --layout FILE.json --print\n"
    "Loads the plug-in CLASS, creates one instance with the creation arguments\n"
    "and sends it messages; prints its outlet messages and console lines.\n"
    "Options come before CLASS; after it, only numbers may start with '-'.\n"
    "  -e MESSAGE   send one message (may be repeated)\n"
    "  -f FILE      send the messages of FILE, one per line (may be repeated)\n"
    "               without -e and -f, messages are read from standard input\n"
    "  --path DIR   look for the plug-in in DIR (default: beside hostrun)\n"
    "  --layout FILE.json\n"
    "               send first one \"ls-directions\" message with the loudspeakers\n"
    "               of a JSON layout file (imaginary ones after the real ones;\n"
    "               then \"imaginary N ...\" to rig_check and rig_pan)\n"
    "  --print      with --layout and no CLASS: print that message as one line\n"
    "               (to paste into a message box) and stop\n"
    "  --svg FILE   after the messages, draw the last \"loudspeaker-matrices\"\n"
    "               message into FILE (SVG)\n"
    "  --report     at the end, print one line of figures on that message,\n"
    "               \"report: KEY=VALUE ...\" (\"report: none\" without one):\n";

constexpr const char *USAGE_END =
    "  --           end of options: all after CLASS are creation arguments\n"
    "  -h, --help   this text\n";

// Whether a word after the class name would be an option before it: a '-'
// that does not start a number.
bool looks_like_option(const std::string &arg) {
    if (arg.empty() || arg[0] != '-') return false;
    const std::vector<t_atom> words = atom_io::read_words(arg);
    return words.empty() || (words[0].a_type != A_LONG && words[0].a_type != A_FLOAT);
}

// --print writes the layout file's message and runs nothing: the reason it
// cannot with these options, or an empty text. `after` counts the words
// after the options.
std::string print_conflict(const run_options &options, int after) {
    if (options.layout_file.empty()) return "--print needs --layout FILE.json";
    if (after > 0) return "--print runs no object: no CLASS after it";
    if (!options.sources.empty() || !options.svg_file.empty() || options.report)
        return "--print runs no object: no -e, -f, --svg or --report with it";
    return "";
}

} // namespace

std::string usage() {
    constexpr size_t KEY_COLUMN = 4, MEANING_COLUMN = 22, WIDTH = 79;
    std::string text = USAGE;
    for (const layout_view::report_field &field : layout_view::REPORT_FIELDS) {
        std::string line = std::string(KEY_COLUMN, ' ') + field.key;
        line.resize(std::max(line.size() + 1, MEANING_COLUMN), ' ');
        bool line_has_words = false;
        std::istringstream words(field.meaning);
        std::string word;
        while (words >> word) {
            if (line_has_words && line.size() + 1 + word.size() > WIDTH) {
                text += line + "\n";
                line = std::string(MEANING_COLUMN, ' ');
                line_has_words = false;
            }
            line += (line_has_words ? " " : "") + word;
            line_has_words = true;
        }
        text += line + "\n";
    }
    return text + USAGE_END;
}

std::string parse_command_line(int argc, char **argv, run_options &options) {
    int i = 1;
    bool options_ended = false; // by "--"
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            options_ended = true;
            break;
        }
        if (arg.empty() || arg[0] != '-') break;
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            return "";
        }
        if (arg == "--report") {
            options.report = true;
            continue;
        }
        if (arg == "--print") {
            options.print = true;
            continue;
        }
        // Options that take a value.
        if (arg == "-e" || arg == "-f" || arg == "--path" || arg == "--layout" || arg == "--svg") {
            if (i + 1 >= argc) return "option " + arg + " needs a value";
            std::string value = argv[++i];
            if (arg == "--path") {
                options.plugin_dir = value;
            } else if (arg == "--layout") {
                options.layout_file = value;
            } else if (arg == "--svg") {
                options.svg_file = value;
            } else {
                options.sources.push_back(input_source{arg == "-f", value, ""});
            }
            continue;
        }
        return "unknown option " + arg;
    }
    if (options.print) return print_conflict(options, argc - i);
    if (i >= argc) return "no CLASS given";
    options.class_name = argv[i++];
    if (options.class_name.empty()) return "empty CLASS";
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        // A creation argument that reads as an option is one written in the
        // wrong place; a number such as -30 is an argument.
        if (!options_ended && looks_like_option(arg))
            return "option " + arg + " after the class name " + options.class_name +
                   ": options go before CLASS; -- before CLASS makes " + arg + " a creation argument";
        options.creation_args.push_back(arg);
    }
    return "";
}

} // namespace hostrun
