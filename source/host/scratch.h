// Working memory of the hosts' own calls: a small array on the stack that
// moves to the heap when it is larger. Plain C++ without any host's types,
// so that both halves of the Pd binding and the stand-in host use the same
// code; each passes its own allocator:
//
//   struct Alloc {
//       static void *allocate(size_t bytes);          // null when there is no memory
//       static void release(void *block, size_t bytes);
//   };
#ifndef RIG_TOOLS_SCRATCH_H
#define RIG_TOOLS_SCRATCH_H

#include <stddef.h>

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

} // namespace host_core

#endif
