// Switchable locks over POSIX mutexes, the scoped holder that takes one for
// the span of an operation, and the kit's condition variable. A lock built
// disabled never touches the system: every operation is one flag test.
#ifndef OSTRALE_LOCK_H
#define OSTRALE_LOCK_H

#include <pthread.h>

#include "ostrale-failure.h"
#include "ostrale-thread-annotations.h"

namespace ostrale {

// Given to the platform's constructor: 0 makes every lock of the platform a
// real mutex, any other value makes all of its locking inert.
enum platform_threading_option { platform_threading_enabled = 0, platform_threading_disabled = 1 };

// A POSIX condition call that returned non-zero; the text names the cause.
class condition_variable_failure : public failure {
public:
    explicit condition_variable_failure(const char* description) : failure(description) {}
};

class condition_variable;

// A non-recursive mutex that exists only when the lock is enabled.
class OSTRALE_CAPABILITY("mutex") lock {
public:
    explicit lock(bool enabled);
    // A failing destroy is not raised: locks are members of objects whose
    // destructors must not throw.
    ~lock();
    lock(const lock&) = delete;
    lock& operator=(const lock&) = delete;

    bool enabled() const { return s_enabled; }

private:
    friend class lock_acquisition;
    friend class condition_variable;
    bool s_enabled;
    pthread_mutex_t s_mutex;
};

// Holds a lock from construction until release() or destruction, so that
// every exit of a guarded operation, a failure too, frees the lock.
class OSTRALE_SCOPED_CAPABILITY lock_acquisition {
public:
    explicit lock_acquisition(lock& l) OSTRALE_ACQUIRE(l);
    ~lock_acquisition() noexcept(false) OSTRALE_RELEASE();
    lock_acquisition(const lock_acquisition&) = delete;
    lock_acquisition& operator=(const lock_acquisition&) = delete;

    // Ends the hold early; does nothing when no longer held.
    void release() OSTRALE_RELEASE();
    bool held() const { return s_held; }

private:
    lock& s_lock;
    bool s_held;
};

// A reader/writer lock for data that is read far more often than written.
// A reader takes one of several mutexes, chosen by its thread, each on a
// cache line of its own, so readers of different threads touch no common
// memory and their holds scale with the threads; a writer takes every one of
// them, in order, and so excludes all readers and other writers.
class OSTRALE_CAPABILITY("mutex") rw_lock {
public:
    explicit rw_lock(bool enabled);
    ~rw_lock();
    rw_lock(const rw_lock&) = delete;
    rw_lock& operator=(const rw_lock&) = delete;

    bool enabled() const { return s_enabled; }

private:
    friend class rw_lock_reading;
    friend class rw_lock_writing;
    static const unsigned slot_count = 16;
    struct alignas(64) slot {
        pthread_mutex_t mutex;
    };
    // The slot the calling thread reads under.
    static unsigned reader_slot();
    void lock_all();
    // Frees the first count slots, last first; false when a mutex refused.
    bool unlock_first(unsigned count);

    bool s_enabled;
    slot s_slots[slot_count];
};

// Holds an rw_lock for reading, as lock_acquisition holds a lock.
class OSTRALE_SCOPED_CAPABILITY rw_lock_reading {
public:
    explicit rw_lock_reading(rw_lock& l) OSTRALE_ACQUIRE_SHARED(l);
    ~rw_lock_reading() noexcept(false) OSTRALE_RELEASE();
    rw_lock_reading(const rw_lock_reading&) = delete;
    rw_lock_reading& operator=(const rw_lock_reading&) = delete;

    void release() OSTRALE_RELEASE();
    bool held() const { return s_held; }

private:
    bool unlock();
    rw_lock& s_lock;
    unsigned s_slot;
    bool s_held;
};

// Holds an rw_lock for writing: no reader and no other writer meanwhile.
class OSTRALE_SCOPED_CAPABILITY rw_lock_writing {
public:
    explicit rw_lock_writing(rw_lock& l) OSTRALE_ACQUIRE(l);
    ~rw_lock_writing() noexcept(false) OSTRALE_RELEASE();
    rw_lock_writing(const rw_lock_writing&) = delete;
    rw_lock_writing& operator=(const rw_lock_writing&) = delete;

    void release() OSTRALE_RELEASE();
    bool held() const { return s_held; }

private:
    rw_lock& s_lock;
    bool s_held;
};

// A POSIX condition that exists only when enabled; it waits on the mutex of
// an enabled lock that the caller holds.
class condition_variable {
public:
    explicit condition_variable(bool enabled);
    ~condition_variable() noexcept(false);
    condition_variable(const condition_variable&) = delete;
    condition_variable& operator=(const condition_variable&) = delete;

    void wait(lock& held) OSTRALE_REQUIRES(held);
    void signal();
    void broadcast();

    // Maps a POSIX result code to its failure; 0 returns normally.
    static void handle_error(int result);

private:
    bool s_enabled;
    pthread_cond_t s_condition;
};

}  // namespace ostrale

#endif
