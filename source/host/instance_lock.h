// One lock per instance, over the host's mutex. The host may deliver two
// messages to one instance at once (a scheduler thread and the user
// interface's thread), so a method changes or reads the instance's state
// only while it holds the instance's lock, and sends through an outlet only
// after releasing it: an outlet call runs the objects downstream, which may
// send back into this instance.
//
//   creation:  if (!instance_lock_new(lock)) return nullptr;  (before object_alloc)
//   a method:  { const instance_lock_held held(x->lock); ...state... }  then send
//   free:      instance_lock_free(x->lock);
#ifndef RIG_TOOLS_INSTANCE_LOCK_H
#define RIG_TOOLS_INSTANCE_LOCK_H

#include "max_api.h"

// Makes a plain (not recursive) lock; false when the host has none to give,
// and the creation then fails.
inline bool instance_lock_new(t_systhread_mutex &lock) {
    lock = nullptr;
    return systhread_mutex_new(&lock, SYSTHREAD_MUTEX_NORMAL) == 0;
}

inline void instance_lock_free(t_systhread_mutex lock) { systhread_mutex_free(lock); }

// Holds the lock for the life of the scope.
class instance_lock_held {
public:
    explicit instance_lock_held(t_systhread_mutex lock) : lock_(lock) { systhread_mutex_lock(lock_); }
    ~instance_lock_held() { systhread_mutex_unlock(lock_); }
    instance_lock_held(const instance_lock_held &) = delete;
    instance_lock_held &operator=(const instance_lock_held &) = delete;

private:
    t_systhread_mutex lock_;
};

#endif
