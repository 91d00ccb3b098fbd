// The host's mutex calls in the stand-in host: a real lock per handle, and
// stricter than a plain mutex where that finds a fault sooner. A thread
// that locks a plain lock it holds already (it would wait for itself for
// ever), unlocks one it does not hold, or frees one still held, stops the
// process; an error-checking lock answers those with an error instead, and
// a recursive one counts.
#include "standin.h"

#include "native_lock.h"

#include <atomic>
#include <new>
#include <unordered_set>

using standin_detail::host_fault;
using standin_detail::native_held;
using standin_detail::native_lock;

struct t_systhread_mutex_record {
    native_lock lock;
    long kind = SYSTHREAD_MUTEX_NORMAL;
    // The holding thread (its thread_mark), or null; read by threads that
    // do not hold the lock, to tell "mine" from "someone's".
    std::atomic<const void *> owner{nullptr};
    long depth = 0; // the holder's locks; written by the holder only
};

namespace {

// The error the calls answer; 0 is success.
constexpr long MUTEX_ERROR = 1;

// One per thread: its address names the thread.
thread_local char thread_mark;

const void *this_thread() { return &thread_mark; }

// The handles not yet freed, so that a stale or foreign handle stops the
// process, and the count the tests read.
struct mutex_table {
    native_lock lock;
    std::unordered_set<t_systhread_mutex> live;
    long fail_countdown = 0;
};

mutex_table &table() {
    static mutex_table *t = new mutex_table;
    return *t;
}

void check_live(t_systhread_mutex m, const char *what) {
    mutex_table &t = table();
    const native_held held(t.lock);
    if (!t.live.count(m)) host_fault(what, m);
}

bool held_here(t_systhread_mutex m) { return m->owner.load(std::memory_order_relaxed) == this_thread(); }

void take(t_systhread_mutex m) {
    m->owner.store(this_thread(), std::memory_order_relaxed);
    m->depth = 1;
}

} // namespace

long systhread_mutex_new(t_systhread_mutex *pmutex, long flags) {
    if (!pmutex) return MUTEX_ERROR;
    *pmutex = nullptr;
    if (flags != SYSTHREAD_MUTEX_NORMAL && flags != SYSTHREAD_MUTEX_ERRORCHECK && flags != SYSTHREAD_MUTEX_RECURSIVE)
        return MUTEX_ERROR;
    mutex_table &t = table();
    const native_held held(t.lock);
    if (t.fail_countdown > 0 && --t.fail_countdown == 0) return MUTEX_ERROR;
    t_systhread_mutex m = new (std::nothrow) t_systhread_mutex_record;
    if (!m) return MUTEX_ERROR;
    m->kind = flags;
    t.live.insert(m);
    *pmutex = m;
    return 0;
}

long systhread_mutex_lock(t_systhread_mutex m) {
    check_live(m, "systhread_mutex_lock of a mutex it did not hand out");
    if (held_here(m)) {
        if (m->kind == SYSTHREAD_MUTEX_RECURSIVE) {
            ++m->depth;
            return 0;
        }
        if (m->kind == SYSTHREAD_MUTEX_ERRORCHECK) return MUTEX_ERROR;
        host_fault("systhread_mutex_lock of a plain mutex the thread holds already (it would never return)", m);
    }
    m->lock.lock();
    take(m);
    return 0;
}

long systhread_mutex_trylock(t_systhread_mutex m) {
    check_live(m, "systhread_mutex_trylock of a mutex it did not hand out");
    if (held_here(m)) {
        if (m->kind != SYSTHREAD_MUTEX_RECURSIVE) return MUTEX_ERROR;
        ++m->depth;
        return 0;
    }
    if (!m->lock.try_lock()) return MUTEX_ERROR;
    take(m);
    return 0;
}

long systhread_mutex_unlock(t_systhread_mutex m) {
    check_live(m, "systhread_mutex_unlock of a mutex it did not hand out");
    if (!held_here(m)) {
        if (m->kind == SYSTHREAD_MUTEX_ERRORCHECK) return MUTEX_ERROR;
        host_fault("systhread_mutex_unlock of a mutex the thread does not hold", m);
    }
    if (--m->depth > 0) return 0;
    m->owner.store(nullptr, std::memory_order_relaxed);
    m->lock.unlock();
    return 0;
}

long systhread_mutex_free(t_systhread_mutex m) {
    if (!m) return MUTEX_ERROR;
    mutex_table &t = table();
    {
        const native_held held(t.lock);
        if (!t.live.erase(m)) host_fault("systhread_mutex_free of a mutex it did not hand out", m);
    }
    if (m->owner.load(std::memory_order_relaxed)) host_fault("systhread_mutex_free of a mutex still held", m);
    delete m;
    return 0;
}

long standin_live_mutexes(void) {
    mutex_table &t = table();
    const native_held held(t.lock);
    return static_cast<long>(t.live.size());
}

void standin_fail_mutex(long n) {
    mutex_table &t = table();
    const native_held held(t.lock);
    t.fail_countdown = n > 0 ? n : 0;
}
