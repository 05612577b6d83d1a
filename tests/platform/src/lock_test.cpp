#include "ostrale-lock.h"

#include <gtest/gtest.h>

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

TEST(ConditionVariableThreadTest, WaitWakesOnSignal) {
    lock guard(true);
    condition_variable ready(true);
    bool flag = false;
    std::thread producer([&] {
        lock_acquisition hold(guard);
        flag = true;
        ready.signal();
    });
    {
        lock_acquisition hold(guard);
        while (!flag) ready.wait(guard);
    }
    producer.join();
    EXPECT_TRUE(flag);
    ready.broadcast();
}

TEST(ConditionVariableLockTest, DisabledConditionReturnsAtOnce) {
    lock inert(false);
    condition_variable idle(false);
    lock_acquisition hold(inert);
    idle.wait(inert);
    idle.signal();
    idle.broadcast();
    SUCCEED();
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

TEST(LockTest, LockFailuresCarryTheirFixedTexts) {
    EXPECT_STREQ(lock_creation_failure().what(), "An error occurred while trying to create a lock");
    EXPECT_STREQ(lock_acquire_failure().what(), "An error occurred while trying to acquire a lock");
    EXPECT_STREQ(lock_release_failure().what(), "An error occurred while trying to release a lock");
    EXPECT_STREQ(lock_destroy_failure().what(), "An error occurred while trying to destroy a lock");
}

}  // namespace
}  // namespace ostrale
