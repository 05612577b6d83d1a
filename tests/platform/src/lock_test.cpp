#include "ostrale-lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ostrale {
namespace {

// Several threads bump a plain counter under the lock; with a real mutex no
// increment is lost (and the thread sanitizer sees no race).
TEST(LockThreadTest, EnabledLockExcludesOtherThreads) {
    lock guard(true);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                lock_acquisition hold(guard);
                ++counter;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(counter, 4L * 20000);
}

// Readers see the two halves of a pair always equal while writers change
// both; more threads than the lock has reader slots, so slots are shared.
TEST(RwLockThreadTest, WritersExcludeReadersAndEachOther) {
    rw_lock guard(true);
    long first = 0, second = 0;
    std::atomic<long> torn{0}, reads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 20; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i) {
                if (t % 5 == 0) {
                    rw_lock_writing hold(guard);
                    ++first;
                    ++second;
                } else {
                    rw_lock_reading hold(guard);
                    if (first != second) ++torn;
                    ++reads;
                }
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(reads, 16L * 5000);
    EXPECT_EQ(first, 4L * 5000);
    EXPECT_EQ(second, 4L * 5000);
}

TEST(RwLockTest, DisabledLockIsInertAndReleaseEndsTheHoldOnce) {
    rw_lock inert(false);
    EXPECT_FALSE(inert.enabled());
    rw_lock_writing write(inert);
    rw_lock_reading read(inert);  // no deadlock
    EXPECT_TRUE(read.held());
    read.release();
    read.release();
    EXPECT_FALSE(read.held());
    rw_lock real(true);
    {
        rw_lock_writing hold(real);
        hold.release();
        EXPECT_FALSE(hold.held());
    }
    // Released early and destroyed: the lock is free for a writer again.
    rw_lock_writing again(real);
    EXPECT_TRUE(again.held());
}

TEST(LockTest, DisabledLockIsInertButMarksHolds) {
    lock inert(false);
    EXPECT_FALSE(inert.enabled());
    lock_acquisition first(inert);
    EXPECT_TRUE(first.held());
    // A disabled lock may be "taken" any number of times by one thread.
    lock_acquisition second(inert);
    EXPECT_TRUE(second.held());
    second.release();
    EXPECT_FALSE(second.held());
    second.release();
    EXPECT_FALSE(second.held());
}

TEST(LockTest, ReleaseEndsTheHoldOnce) {
    lock guard(true);
    {
        lock_acquisition hold(guard);
        hold.release();
        EXPECT_FALSE(hold.held());
        hold.release();  // nothing left to release
        // Free again: another acquisition in the same thread does not block.
        lock_acquisition again(guard);
        EXPECT_TRUE(again.held());
    }
    lock_acquisition after(guard);
    EXPECT_TRUE(after.held());
}

TEST(LockTest, FailureInsideGuardedOperationLeavesLockFree) {
    lock guard(true);
    EXPECT_THROW(
        {
            lock_acquisition hold(guard);
            throw std::runtime_error("load failed");
        },
        std::runtime_error);
    // Taken again from another thread: it would never return if the
    // unwinding had left the mutex locked.
    bool taken = false;
    std::thread other([&] {
        lock_acquisition hold(guard);
        taken = hold.held();
    });
    other.join();
    EXPECT_TRUE(taken);
}

// The waiters are inside wait, their lock given up, before the flag is set:
// only the wake-up can bring them out. Each checks the flag after waking, as
// a waiter must (wake-ups may be spurious).
void wake_waiters(int waiters, bool all) {
    lock guard(true);
    condition_variable ready(true);
    int waiting = 0, woken = 0;
    bool flag = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < waiters; ++t)
        threads.emplace_back([&] {
            lock_acquisition hold(guard);
            ++waiting;
            while (!flag) ready.wait(guard);
            EXPECT_TRUE(hold.held());
            ++woken;
        });
    for (;;) {
        lock_acquisition hold(guard);
        // The waiters hold the lock until wait gives it up: seeing them all
        // counted here means they are all waiting.
        if (waiting == waiters) {
            flag = true;
            if (all)
                ready.broadcast();
            else
                for (int t = 0; t < waiters; ++t) ready.signal();
            break;
        }
        hold.release();
        std::this_thread::yield();
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(woken, waiters);
}

TEST(ConditionVariableThreadTest, WaitWakesOnSignal) { wake_waiters(1, false); }

TEST(ConditionVariableThreadTest, BroadcastWakesEveryWaiter) { wake_waiters(3, true); }

// No signal ever comes: a disabled condition must not wait for one, whether
// the lock is real or inert, and leaves the caller's hold as it was.
TEST(ConditionVariableLockTest, DisabledConditionReturnsAtOnce) {
    for (bool real : {false, true}) {
        lock guard(real);
        condition_variable idle(false);
        lock_acquisition hold(guard);
        int returned = 0;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NO_THROW(idle.wait(guard));
            ++returned;
        }
        EXPECT_EQ(returned, 3);
        EXPECT_TRUE(hold.held());
        EXPECT_NO_THROW(idle.signal());
        EXPECT_NO_THROW(idle.broadcast());
        hold.release();
        // The hold is the caller's to end: the lock is free afterwards.
        lock_acquisition again(guard);
        EXPECT_TRUE(again.held());
    }
}

TEST(ConditionVariableLockTest, HandleErrorMapsPosixCodes) {
    EXPECT_NO_THROW(condition_variable::handle_error(0));
    struct {
        int code;
        const char* text;
    } cases[] = {
        {EAGAIN, "Failed to initialize a condition variable"},
        {ENOMEM, "Insufficient memory"},
        {EINVAL, "Invalid address for condition variable"},
        {EBUSY, "Internal synchronization error in condition variable"},
        {-1, "Internal synchronization error in condition variable"},
    };
    for (const auto& c : cases) {
        try {
            condition_variable::handle_error(c.code);
            ADD_FAILURE() << "no failure for " << c.code;
        } catch (const condition_variable_failure& f) {
            EXPECT_STREQ(f.what(), c.text) << c.code;
            EXPECT_EQ(f.error_number(), general_error);
        }
    }
}

}  // namespace
}  // namespace ostrale
