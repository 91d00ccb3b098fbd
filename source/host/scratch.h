// Working memory of the hosts' own calls: a small array on the stack that
// moves to the heap when it is larger, and the console's printf-style
// formatting into it. Plain C++ without any host's types, so that both
// halves of the Pd binding and the stand-in host use the same code; each
// passes its own allocator:
//
//   struct Alloc {
//       static void *allocate(size_t bytes);          // null when there is no memory
//       static void release(void *block, size_t bytes);
//   };
#ifndef RIG_TOOLS_SCRATCH_H
#define RIG_TOOLS_SCRATCH_H

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

namespace host_core {

template <typename T, typename Alloc, int INLINE_COUNT = 64>
class Scratch {
public:
    explicit Scratch(long count) : count_(count > 0 ? count : 0) {
        if (count_ > INLINE_COUNT) data_ = static_cast<T *>(Alloc::allocate(bytes()));
    }
    ~Scratch() {
        if (data_ && data_ != inline_) Alloc::release(data_, bytes());
    }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    // Null when the heap had no room.
    T *data() { return data_; }
    long count() const { return count_; }

private:
    size_t bytes() const { return static_cast<size_t>(count_) * sizeof(T); }
    long count_;
    T inline_[INLINE_COUNT];
    T *data_ = inline_;
};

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
    Scratch<char, Alloc, 1> large(static_cast<long>(length) + 1);
    if (!large.data()) {
        hand_over(small);
        return;
    }
    vsnprintf(large.data(), static_cast<size_t>(length) + 1, format, args);
    hand_over(large.data());
}

} // namespace host_core

#endif
