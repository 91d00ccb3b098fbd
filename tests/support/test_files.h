// Files of the source tree that tests replay: a folder's files by suffix,
// and a file's bytes.
#ifndef RIG_TOOLS_TESTS_TEST_FILES_H
#define RIG_TOOLS_TESTS_TEST_FILES_H

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The files of `dir` whose name ends in `suffix` (any, when empty), hidden
// ones left out, sorted; none when the folder cannot be read.
inline std::vector<std::string> files_in(const std::string &dir, const std::string &suffix) {
    std::vector<std::string> out;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name[0] != '.' && name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The bytes of a file; empty when it cannot be read.
inline std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

#endif
