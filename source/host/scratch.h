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
class scratch_array {
public:
    explicit scratch_array(long count) : count_(count > 0 ? count : 0) {
        if (count_ > INLINE_COUNT) data_ = static_cast<T *>(Alloc::allocate(bytes()));
    }
    ~scratch_array() {
        if (data_ && data_ != inline_) Alloc::release(data_, bytes());
    }
    scratch_array(const scratch_array &) = delete;
    scratch_array &operator=(const scratch_array &) = delete;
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
