// Companion of the fuzz target:
//   fuzz_tool seeds DIR [SCRIPT...]  writes the built-in seed programs and
//       one program per message script (see encode_script_text) into DIR;
//   fuzz_tool show [--target NAME] FILE...  prints each program of the fuzz
//       target NAME (targets.def; rig when not given) as messages and the
//       verdict of the checks; exit status 1 when a check failed.
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "targets.h"

namespace {

bool write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// "DIR-NAME" of ".../DIR/NAME", so that scripts of one name in two folders
// stay apart.
std::string seed_name(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return path;
    const size_t before = slash == 0 ? std::string::npos : path.find_last_of('/', slash - 1);
    const size_t from = before == std::string::npos ? 0 : before + 1;
    return path.substr(from, slash - from) + "-" + path.substr(slash + 1);
}

int seeds(const std::string &dir, int count, char **scripts) {
    int written = 0;
    const std::vector<std::vector<uint8_t>> builtin = fuzz::builtin_seeds();
    for (size_t i = 0; i < builtin.size(); ++i)
        written += write_file(dir + "/builtin-" + std::to_string(i), builtin[i]);
    for (int i = 0; i < count; ++i) {
        std::ifstream in(scripts[i]);
        if (!in) {
            fprintf(stderr, "fuzz_tool: cannot read %s\n", scripts[i]);
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        written += write_file(dir + "/script-" + seed_name(scripts[i]), fuzz::encode_script_text(text.str()));
    }
    printf("fuzz_tool: %d seed programs in %s\n", written, dir.c_str());
    return 0;
}

int show(const fuzz::fuzz_target &target, int count, char **files) {
    int status = 0;
    for (int i = 0; i < count; ++i) {
        std::ifstream in(files[i], std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string bytes = buffer.str();
        std::string transcript;
        const std::string fault =
            target.run(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), &transcript);
        printf("== %s\n%s== %s\n", files[i], transcript.c_str(), fault.empty() ? "ok" : fault.c_str());
        if (!fault.empty()) status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char **argv) {
    fuzz::register_classes();
    if (argc >= 3 && strcmp(argv[1], "seeds") == 0) return seeds(argv[2], argc - 3, argv + 3);
    if (argc >= 3 && strcmp(argv[1], "show") == 0) {
        const bool named = strcmp(argv[2], "--target") == 0;
        const char *name = named ? (argc > 3 ? argv[3] : "") : "rig";
        const fuzz::fuzz_target *target = fuzz::find_target(name);
        if (!target) {
            fprintf(stderr, "fuzz_tool: no fuzz target %s in targets.def\n", name);
            return 2;
        }
        const int first = named ? 4 : 2;
        if (first < argc) return show(*target, argc - first, argv + first);
    }
    fprintf(stderr, "usage: fuzz_tool seeds DIR [SCRIPT...] | fuzz_tool show [--target NAME] FILE...\n");
    return 2;
}
