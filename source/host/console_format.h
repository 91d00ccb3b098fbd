// The console's printf-style formatting, shared by the hosts: a text of
// any length, in a stack buffer or, when longer, in scratch memory from the
// host's own allocator (scratch.h).
#ifndef RIG_TOOLS_CONSOLE_FORMAT_H
#define RIG_TOOLS_CONSOLE_FORMAT_H

#include <stdarg.h>
#include <stdio.h>

#include "scratch.h"

namespace host_core {

// The console line of a printf-style format and its arguments, handed to
// `hand_over` as a writable, terminated text. Without memory for a long text
// it is delivered cut to what the stack buffer holds.
template <typename Alloc, typename Sink>
void console_vprint(const char *format, va_list args, Sink &&hand_over) {
    if (!format) format = "";
    constexpr int SMALL_TEXT = 512;
    char small[SMALL_TEXT];
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(small, sizeof small, format, measure);
    va_end(measure);
    if (length < 0) small[0] = '\0';
    if (length < SMALL_TEXT) {
        hand_over(small);
        return;
    }
    scratch_array<char, Alloc, 1> large(static_cast<long>(length) + 1);
    if (!large.data()) {
        hand_over(small);
        return;
    }
    vsnprintf(large.data(), static_cast<size_t>(length) + 1, format, args);
    hand_over(large.data());
}

} // namespace host_core

#endif
