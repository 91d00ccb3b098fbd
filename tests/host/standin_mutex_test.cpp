// The stand-in host's mutex calls: a real lock per handle, the three kinds
// (plain, error-checking, recursive), the faults it stops on, and the
// accounting and forced failure of creations.
#include <gtest/gtest.h>

#include <thread>

#include "standin.h"

namespace {

// From another thread: 0 when it could take the lock (and gave it back).
long trylock_elsewhere(t_systhread_mutex m) {
    long result = -1;
    std::thread other([&] {
        result = systhread_mutex_trylock(m);
        if (result == 0) systhread_mutex_unlock(m);
    });
    other.join();
    return result;
}

t_systhread_mutex made(long kind) {
    t_systhread_mutex m = nullptr;
    EXPECT_EQ(systhread_mutex_new(&m, kind), 0);
    EXPECT_NE(m, nullptr);
    return m;
}

TEST(HostMutex, ExcludesOtherThreadsUntilUnlockedForEveryKind) {
    for (long kind : {SYSTHREAD_MUTEX_NORMAL, SYSTHREAD_MUTEX_ERRORCHECK, SYSTHREAD_MUTEX_RECURSIVE}) {
        t_systhread_mutex m = made(kind);
        EXPECT_EQ(systhread_mutex_lock(m), 0);
        EXPECT_NE(trylock_elsewhere(m), 0) << kind;
        EXPECT_EQ(systhread_mutex_unlock(m), 0);
        EXPECT_EQ(trylock_elsewhere(m), 0) << kind;
        EXPECT_EQ(systhread_mutex_free(m), 0);
    }
}

TEST(HostMutex, ARecursiveLockCountsAndAnErrorCheckingOneAnswersMisuse) {
    t_systhread_mutex recursive = made(SYSTHREAD_MUTEX_RECURSIVE);
    EXPECT_EQ(systhread_mutex_lock(recursive), 0);
    EXPECT_EQ(systhread_mutex_trylock(recursive), 0);
    EXPECT_EQ(systhread_mutex_unlock(recursive), 0);
    EXPECT_NE(trylock_elsewhere(recursive), 0);
    EXPECT_EQ(systhread_mutex_unlock(recursive), 0);
    EXPECT_EQ(trylock_elsewhere(recursive), 0);
    systhread_mutex_free(recursive);

    t_systhread_mutex checking = made(SYSTHREAD_MUTEX_ERRORCHECK);
    EXPECT_NE(systhread_mutex_unlock(checking), 0);
    EXPECT_EQ(systhread_mutex_lock(checking), 0);
    EXPECT_NE(systhread_mutex_lock(checking), 0);
    EXPECT_NE(systhread_mutex_trylock(checking), 0);
    EXPECT_EQ(systhread_mutex_unlock(checking), 0);
    systhread_mutex_free(checking);
}

TEST(HostMutex, CountsLiveMutexesAndFailsTheNthCreation) {
    const long live = standin_live_mutexes();
    t_systhread_mutex m = nullptr;
    EXPECT_NE(systhread_mutex_new(&m, 3), 0) << "no such kind";
    EXPECT_NE(systhread_mutex_new(nullptr, SYSTHREAD_MUTEX_NORMAL), 0);
    standin_fail_mutex(2);
    t_systhread_mutex first = made(SYSTHREAD_MUTEX_NORMAL);
    EXPECT_NE(systhread_mutex_new(&m, SYSTHREAD_MUTEX_NORMAL), 0);
    EXPECT_EQ(m, nullptr);
    t_systhread_mutex third = made(SYSTHREAD_MUTEX_NORMAL);
    EXPECT_EQ(standin_live_mutexes(), live + 2);
    systhread_mutex_free(first);
    systhread_mutex_free(third);
    EXPECT_EQ(standin_live_mutexes(), live);
}

// Each would hang or corrupt a real host's lock.
TEST(HostMutexDeath, MisuseOfAPlainLockStops) {
    EXPECT_DEATH(
        {
            t_systhread_mutex m = made(SYSTHREAD_MUTEX_NORMAL);
            systhread_mutex_lock(m);
            systhread_mutex_lock(m);
        },
        "holds already");
    EXPECT_DEATH(systhread_mutex_unlock(made(SYSTHREAD_MUTEX_NORMAL)), "does not hold");
    EXPECT_DEATH(
        {
            t_systhread_mutex m = made(SYSTHREAD_MUTEX_NORMAL);
            systhread_mutex_lock(m);
            systhread_mutex_free(m);
        },
        "still held");
    int local = 0;
    EXPECT_DEATH(systhread_mutex_lock(reinterpret_cast<t_systhread_mutex>(&local)), "did not hand out");
    EXPECT_DEATH(
        {
            t_systhread_mutex m = made(SYSTHREAD_MUTEX_NORMAL);
            systhread_mutex_free(m);
            systhread_mutex_free(m);
        },
        "did not hand out");
}

} // namespace
