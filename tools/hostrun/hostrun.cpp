// hostrun: loads one plug-in into the stand-in host, creates one instance,
// delivers messages to it and prints what it sends and writes, one line per
// event, on standard output.
//
//   hostrun [options] CLASS [CREATION-ARG ...]   (the options: command_line.h)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "atom_io.h"
#include "command_line.h"
#include "input_file.h"
#include "layout_view.h"
#include "message_reader.h"
#include "standin.h"

#ifdef _WIN32
#  include <fcntl.h>
#  include <io.h>
#  include <windows.h>
#else
#  include <unistd.h>
#endif

namespace {

using hostrun::input_source;
using hostrun::parse_command_line;
using hostrun::run_options;
using hostrun::usage;

#ifdef _WIN32
constexpr const char *PLUGIN_SUFFIX = ".mxe64";
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr const char *PLUGIN_SUFFIX = ".so";
constexpr char PATH_SEPARATOR = '/';
#endif

// Exit status of every failure that stops the run before the messages.
constexpr int EXIT_FAILED = 2;

int fail(const std::string &reason) {
    std::fflush(stdout);
    std::fprintf(stderr, "hostrun: %s\n", reason.c_str());
    return EXIT_FAILED;
}

void print_line(const std::string &line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

// What the instance sent, as far as steps after the last message need it.
struct outlet_listener {
    // Atoms of the last "loudspeaker-matrices" message.
    std::vector<t_atom> last_matrices;
    bool have_matrices = false;
};

void on_outlet(void *context, t_object *, t_symbol *selector, long argc, const t_atom *argv) {
    auto *listener = static_cast<outlet_listener *>(context);
    std::string line = selector ? selector->s_name : "";
    for (long i = 0; i < argc; ++i) line += ' ' + atom_io::format_atom(argv[i]);
    print_line(line);
    if (selector && std::strcmp(selector->s_name, "loudspeaker-matrices") == 0) {
        listener->last_matrices.assign(argv, argv + argc);
        listener->have_matrices = true;
    }
}

void on_console(void *, t_object *, int is_error, const char *text) {
    std::string line = is_error ? "error: " : "post: ";
    line += text;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    print_line(line);
}

// The folder of the running executable ("." when it cannot be found).
std::string executable_dir(const char *argv0) {
    std::string exe;
#ifdef _WIN32
    char buffer[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    if (length > 0 && length < sizeof buffer) exe.assign(buffer, length);
#else
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length > 0 && static_cast<size_t>(length) < sizeof buffer) exe.assign(buffer, static_cast<size_t>(length));
#endif
    if (exe.empty() && argv0) exe = argv0;
    size_t slash = exe.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return slash == 0 ? exe.substr(0, 1) : exe.substr(0, slash);
}

void send_line(t_object *x, const std::string &line) {
    t_symbol *selector = nullptr;
    std::vector<t_atom> args;
    if (!hostrun::read_message(line, selector, args)) return;
    standin_send(x, selector, static_cast<long>(args.size()), args.data());
    std::fflush(stdout);
}

constexpr const char *LAYOUT_SELECTOR = "ls-directions";

// The arguments of the "ls-directions" message of a layout file.
std::vector<t_atom> layout_arguments(const layout_view::layout_message &layout) {
    std::vector<t_atom> args(1 + layout.angles.size());
    atom_setlong(&args[0], layout.dimension);
    for (size_t i = 0; i < layout.angles.size(); ++i) atom_setfloat(&args[i + 1], layout.angles[i]);
    return args;
}

// The message of a layout file, sent before all others.
void send_layout(t_object *x, const layout_view::layout_message &layout) {
    std::vector<t_atom> args = layout_arguments(layout);
    standin_send(x, gensym(LAYOUT_SELECTOR), static_cast<long>(args.size()), args.data());
    std::fflush(stdout);
}

// Whole numbers up to this magnitude (2^53) are exactly integers too.
constexpr double WHOLE_NUMBER_LIMIT = 9007199254740992.0;

// The same message as one line of text, to be pasted into a message box:
// numbers printed exactly, as every outlet message is, but a whole angle
// as an integer ("30", not "30."), as a user types it; the object reads
// both alike. Negative zero stays a float, its sign kept.
void print_layout(const layout_view::layout_message &layout) {
    std::string line = LAYOUT_SELECTOR;
    for (t_atom a : layout_arguments(layout)) {
        if (a.a_type == A_FLOAT) {
            const double v = a.a_w.w_float;
            const bool negative_zero = v == 0.0 && std::signbit(v);
            if (v == std::trunc(v) && std::fabs(v) <= WHOLE_NUMBER_LIMIT && !negative_zero)
                atom_setlong(&a, static_cast<t_atom_long>(v));
        }
        line += ' ' + atom_io::format_atom(a);
    }
    print_line(line);
}

// Its imaginary loudspeakers, to a class that takes them.
void send_imaginary(t_object *x, const std::string &class_name, const layout_view::layout_message &layout) {
    if (layout.imaginary.empty() || !layout_view::takes_imaginary(class_name)) return;
    std::vector<t_atom> args(layout.imaginary.size());
    for (size_t i = 0; i < args.size(); ++i) atom_setlong(&args[i], layout.imaginary[i]);
    standin_send(x, gensym("imaginary"), static_cast<long>(args.size()), args.data());
    std::fflush(stdout);
}

// Steps on what the run produced, after the last message: the picture,
// then the report line. Returns the exit status.
int after_messages(const run_options &options, const outlet_listener &listener, const std::vector<int> &imaginary) {
    if (options.svg_file.empty() && !options.report) return 0;
    layout_view::decoded_matrices view;
    bool have_view = false;
    if (listener.have_matrices) {
        const std::string why = layout_view::decode_matrices(static_cast<long>(listener.last_matrices.size()),
                                                             listener.last_matrices.data(), view);
        have_view = why.empty();
        view.imaginary = imaginary;
        if (!have_view)
            std::fprintf(stderr, "hostrun: the last loudspeaker-matrices message cannot be read: %s\n", why.c_str());
    }
    // The coverage figures are the costly part: computed once for both.
    layout_view::coverage_summary coverage{};
    if (have_view) coverage = layout_view::compute_coverage(view);
    if (!options.svg_file.empty()) {
        if (!have_view) {
            std::fprintf(stderr, "hostrun: no loudspeaker-matrices message to draw: %s not written\n",
                         options.svg_file.c_str());
        } else {
            std::ostringstream svg;
            layout_view::write_svg(view, svg, &coverage);
            const std::string why = hostrun::write_output_file(options.svg_file, svg.str());
            if (!why.empty()) return fail("cannot write " + options.svg_file + ": " + why);
        }
    }
    if (options.report) print_line(layout_view::report_line(have_view ? &view : nullptr, &coverage));
    return 0;
}

// Delivers the lines of standard input as they come. Returns an empty
// string, or the fault of the line that stopped the reading.
std::string send_standard_input(t_object *x) {
    std::string line;
    size_t number = 0;
    int c;
    bool more = true;
    while (more) {
        c = std::getchar();
        if (c != '\n' && c != EOF) {
            line += static_cast<char>(c);
            // Stop past the limit (and a carriage return) rather than read an
            // endless line whole.
            if (line.size() <= hostrun::MAX_LINE_BYTES + 1) continue;
        } else if (!line.empty() && line.back() == '\r') {
            line.pop_back(); // as in a script
        }
        more = c != EOF;
        if (!more && line.empty()) break;
        ++number;
        const std::string why = hostrun::line_fault(line);
        if (!why.empty()) return "standard input: line " + std::to_string(number) + ": " + why;
        send_line(x, line);
        line.clear();
    }
    return "";
}

int run(int argc, char **argv) {
    run_options options;
    std::string usage_error = parse_command_line(argc, argv, options);
    if (!usage_error.empty()) return fail(usage_error + " (hostrun --help for usage)");
    if (options.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }

    // Every file is read, and its lines checked, before the instance exists.
    for (input_source &source : options.sources) {
        if (!source.is_file) continue;
        std::string why = hostrun::read_input_file(source.text, source.content);
        if (!why.empty()) return fail("cannot read " + source.text + ": " + why);
        why = hostrun::check_lines(source.content);
        if (!why.empty()) return fail(source.text + ": " + why);
    }
    layout_view::layout_message layout;
    if (!options.layout_file.empty()) {
        const std::string why = layout_view::read_layout_file(options.layout_file, layout);
        if (!why.empty()) return fail(why);
        for (const std::string &note : layout.notes) std::fprintf(stderr, "hostrun: %s\n", note.c_str());
    }
    if (options.print) {
        print_layout(layout);
        return 0;
    }

    std::string dir = options.plugin_dir.empty() ? executable_dir(argv[0]) : options.plugin_dir;
    std::string plugin = dir + PATH_SEPARATOR + options.class_name + PLUGIN_SUFFIX;
    if (std::FILE *probe = std::fopen(plugin.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        return fail("unknown class " + options.class_name + ": no plug-in " + plugin);
    }

    outlet_listener listener;
    standin_set_listener(on_outlet, on_console, &listener);
    char reason[1024];
    if (!standin_load(plugin.c_str(), reason, sizeof reason)) return fail(reason);

    std::vector<t_atom> creation;
    for (const std::string &arg : options.creation_args) {
        std::vector<t_atom> words = atom_io::read_words(arg);
        creation.insert(creation.end(), words.begin(), words.end());
    }
    t_object *x = standin_new(options.class_name.c_str(), static_cast<long>(creation.size()), creation.data());
    std::fflush(stdout);
    if (!x)
        return fail("cannot create " + options.class_name + ": " + plugin +
                    " registers no such class, or its creation failed");

    if (!options.layout_file.empty()) {
        send_layout(x, layout);
        send_imaginary(x, options.class_name, layout);
    }
    if (options.sources.empty()) {
        const std::string why = send_standard_input(x);
        if (!why.empty()) {
            standin_free(x);
            return fail(why);
        }
    } else {
        for (const input_source &source : options.sources) {
            if (!source.is_file) {
                send_line(x, source.text);
                continue;
            }
            size_t at = 0;
            std::string line;
            while (hostrun::next_line(source.content, at, line)) send_line(x, line);
        }
    }

    standin_free(x);
    int status = after_messages(options, listener, layout.imaginary);
    std::fflush(stdout);
    return status;
}

} // namespace

int main(int argc, char **argv) {
#ifdef _WIN32
    // The same bytes on every platform: no CR added before LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // The readers answer bad input with a reason; what is left is memory
    // running out on a huge input, which still ends in one line.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        return fail("out of memory");
    }
}
