// Reading message scripts and layout files, writing the picture.
#include "input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#  include <fcntl.h>
#  include <unistd.h>
#endif

namespace hostrun {

// Moves whole files between disk and memory for hostrun, reporting failure as text: an empty
// string means success, anything else is the reason. Reading checks the path's type with stat
// before opening it, then collects the bytes in chunks and leaves the text empty on failure.
// Writing truncates the target first, so a failure partway leaves a partial file behind.
std::string read_input_file(const std::string &path, std::string &text) {
    text.clear();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file";
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return std::strerror(errno);
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may overwrite errno.
    const int error = errno;
    std::fclose(file);
    if (failed) {
        text.clear();
        return std::strerror(error);
    }
    return "";
}

std::string write_output_file(const std::string &path, const std::string &text) {
#ifdef _WIN32
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return std::strerror(errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Kept for the same reason: the file is closed on both outcomes, and the close may change
    // errno.
    const int write_error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) return std::strerror(write_error);
    if (!closed) return std::strerror(errno);
    return "";
#else
    // Opened without blocking, so that a fifo without a reader fails (ENXIO)
    // instead of waiting; writes block again once it is open.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, 0666);
    if (fd < 0) return errno == ENXIO ? "a fifo that nothing reads" : std::strerror(errno);
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        // A signal arrived before any byte was written, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so EIO stands in; retrying it could loop forever.
            const int error = n < 0 ? errno : EIO;
            close(fd);
            return std::strerror(error);
        }
        // A write may take only part of the range; the next one resumes after the bytes accepted.
        done += static_cast<size_t>(n);
    }
    // Some write errors surface only at close, so success waits for it.
    if (close(fd) != 0) return std::strerror(errno);
    return "";
#endif
}

} // namespace hostrun
