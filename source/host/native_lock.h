// The stand-in host's own lock: the platform's plain mutex (the Windows
// tree's compiler has no std::mutex). Not recursive. Used by the host for
// its tables and under every mutex it hands to the objects.
#ifndef RIG_TOOLS_NATIVE_LOCK_H
#define RIG_TOOLS_NATIVE_LOCK_H

#ifdef _WIN32
#  include <windows.h>
#else
#  include <mutex>
#endif

namespace standin_detail {

class native_lock {
public:
    native_lock() = default;
    native_lock(const native_lock &) = delete;
    native_lock &operator=(const native_lock &) = delete;
#ifdef _WIN32
    void lock() { AcquireSRWLockExclusive(&lock_); }
    bool try_lock() { return TryAcquireSRWLockExclusive(&lock_) != 0; }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
#else
    void lock() { lock_.lock(); }
    bool try_lock() { return lock_.try_lock(); }
    void unlock() { lock_.unlock(); }

private:
    std::mutex lock_;
#endif
};

// Holds a native_lock for the life of the scope.
class native_held {
public:
    explicit native_held(native_lock &lock) : lock_(lock) { lock_.lock(); }
    ~native_held() { lock_.unlock(); }
    native_held(const native_held &) = delete;
    native_held &operator=(const native_held &) = delete;

private:
    native_lock &lock_;
};

// Stops the process after one line on standard error: a misuse that would
// corrupt memory, or hang, in the real host.
[[noreturn]] void host_fault(const char *what, const void *address);

} // namespace standin_detail

#endif
