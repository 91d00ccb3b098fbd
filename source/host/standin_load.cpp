// The stand-in host's loader: opens a plug-in file as the real host does
// and runs its set-up entry.
#include "standin.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace {

using ext_main_fn = void (*)(void *);
using main_fn = int (*)(void);

void set_reason(char *reason, size_t reason_size, const std::string &text) {
    if (!reason || reason_size == 0) return;
    std::snprintf(reason, reason_size, "%s", text.c_str());
}

#ifdef _WIN32
// Casts a symbol address to a routine type; going through method keeps the
// compiler quiet about the unrelated function types.
template <typename F>
F entry_cast(FARPROC address) {
    return reinterpret_cast<F>(reinterpret_cast<method>(address));
}
#else
template <typename F>
F entry_cast(void *address) {
    return reinterpret_cast<F>(address);
}
#endif

} // namespace

// Opens the plug-in at `path` (kept open for the life of the process) and
// runs its set-up entry: `ext_main(nullptr)` when exported, else `main()`.
int standin_load(const char *path, char *reason, size_t reason_size) {
    if (!path) {
        set_reason(reason, reason_size, "no plug-in path");
        return 0;
    }
#ifdef _WIN32
    HMODULE module = LoadLibraryA(path);
    if (!module) {
        set_reason(reason, reason_size,
                   std::string("cannot load ") + path + " (error " + std::to_string(GetLastError()) + ")");
        return 0;
    }
    FARPROC ext_main = GetProcAddress(module, "ext_main");
    FARPROC plain_main = ext_main ? nullptr : GetProcAddress(module, "main");
#else
    void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char *why = dlerror();
        set_reason(reason, reason_size, std::string("cannot load ") + path + ": " + (why ? why : "unknown error"));
        return 0;
    }
    void *ext_main = dlsym(module, "ext_main");
    void *plain_main = ext_main ? nullptr : dlsym(module, "main");
#endif
    if (ext_main) {
        entry_cast<ext_main_fn>(ext_main)(nullptr);
    } else if (plain_main) {
        entry_cast<main_fn>(plain_main)();
    } else {
        set_reason(reason, reason_size, std::string(path) + " exports neither ext_main nor main");
        return 0;
    }
    set_reason(reason, reason_size, "");
    return 1;
}
