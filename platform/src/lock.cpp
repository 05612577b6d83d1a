// Locks of the platform: POSIX mutexes behind an enabled flag.
#include "ostrale-lock.h"

#include <atomic>
#include <exception>

namespace ostrale {

// A disabled lock leaves s_mutex uninitialised, so each use of the mutex has to test s_enabled
// first.
lock::lock(bool enabled) : s_enabled(enabled) {
    if (s_enabled && pthread_mutex_init(&s_mutex, nullptr) != 0) throw lock_creation_failure();
}

lock::~lock() {
    if (s_enabled) pthread_mutex_destroy(&s_mutex);
}

// The three below are where the lock is taken and freed, which the
// thread-safety check takes from their declarations.
lock_acquisition::lock_acquisition(lock& l) OSTRALE_NO_THREAD_SAFETY_ANALYSIS : s_lock(l), s_held(false) {
    // s_held is set only once the mutex is taken. It becomes true for a disabled lock too, where
    // releasing just clears it.
    if (s_lock.s_enabled && pthread_mutex_lock(&s_lock.s_mutex) != 0) throw lock_acquire_failure();
    s_held = true;
}

void lock_acquisition::release() OSTRALE_NO_THREAD_SAFETY_ANALYSIS {
    if (!s_held) return;
    // Cleared before unlocking, so that a throw from here does not make the destructor unlock a
    // second time. Repeated calls do nothing.
    s_held = false;
    if (s_lock.s_enabled && pthread_mutex_unlock(&s_lock.s_mutex) != 0) throw lock_release_failure();
}

lock_acquisition::~lock_acquisition() noexcept(false) OSTRALE_NO_THREAD_SAFETY_ANALYSIS {
    if (!s_held) return;
    // Raising while another failure unwinds would end the process, so that
    // case stays silent.
    s_held = false;
    if (s_lock.s_enabled && pthread_mutex_unlock(&s_lock.s_mutex) != 0 && std::uncaught_exceptions() == 0)
        throw lock_release_failure();
}

rw_lock::rw_lock(bool enabled) : s_enabled(enabled) {
    if (!s_enabled) return;
    // A reader locks one slot and a writer locks them all, so readers on different slots run side
    // by side while a writer excludes everyone.
    for (unsigned i = 0; i < slot_count; ++i)
        if (pthread_mutex_init(&s_slots[i].mutex, nullptr) != 0) {
            // Only the slots before the failed one exist: a failure at i = 3 destroys 0, 1 and 2.
            for (unsigned j = 0; j < i; ++j) pthread_mutex_destroy(&s_slots[j].mutex);
            throw lock_creation_failure();
        }
}

rw_lock::~rw_lock() {
    if (!s_enabled) return;
    for (slot& s : s_slots) pthread_mutex_destroy(&s.mutex);
}

unsigned rw_lock::reader_slot() {
    static std::atomic<unsigned> next{0};
    // Computed once per thread and used for every rw_lock. Threads take slots in turn, wrapping
    // round after slot_count, and those on the same slot exclude each other even when reading.
    thread_local unsigned mine = next.fetch_add(1, std::memory_order_relaxed) % slot_count;
    return mine;
}

void rw_lock::lock_all() {
    // The fixed ascending order keeps two writers from deadlocking. A thread must end its own
    // reading first, because its slot is among those locked here.
    for (unsigned i = 0; i < slot_count; ++i)
        if (pthread_mutex_lock(&s_slots[i].mutex) != 0) {
            unlock_first(i);
            throw lock_acquire_failure();
        }
}

bool rw_lock::unlock_first(unsigned count) {
    bool ok = true;
    // Goes on after a failed unlock, so that one error does not leave the remaining slots locked.
    // A count of 3 frees slots 2, 1, 0.
    while (count > 0)
        if (pthread_mutex_unlock(&s_slots[--count].mutex) != 0) ok = false;
    return ok;
}

rw_lock_reading::rw_lock_reading(rw_lock& l) : s_lock(l), s_slot(0), s_held(false) {
    if (s_lock.s_enabled) {
        s_slot = rw_lock::reader_slot();
        // A thread always gets the same slot, so it must not start a second reading of this lock
        // while holding one.
        if (pthread_mutex_lock(&s_lock.s_slots[s_slot].mutex) != 0) throw lock_acquire_failure();
    }
    s_held = true;
}

bool rw_lock_reading::unlock() {
    return !s_lock.s_enabled || pthread_mutex_unlock(&s_lock.s_slots[s_slot].mutex) == 0;
}

void rw_lock_reading::release() {
    if (!s_held) return;
    s_held = false;
    if (!unlock()) throw lock_release_failure();
}

rw_lock_reading::~rw_lock_reading() noexcept(false) {
    if (!s_held) return;
    s_held = false;
    // unlock() stands first in the condition so that it runs even during unwinding; only the throw
    // is suppressed.
    if (!unlock() && std::uncaught_exceptions() == 0) throw lock_release_failure();
}

rw_lock_writing::rw_lock_writing(rw_lock& l) : s_lock(l), s_held(false) {
    // If this throws, lock_all has already freed the slots it took.
    if (s_lock.s_enabled) s_lock.lock_all();
    s_held = true;
}

void rw_lock_writing::release() {
    if (!s_held) return;
    s_held = false;
    if (s_lock.s_enabled && !s_lock.unlock_first(rw_lock::slot_count)) throw lock_release_failure();
}

rw_lock_writing::~rw_lock_writing() noexcept(false) {
    if (!s_held) return;
    s_held = false;
    if (s_lock.s_enabled && !s_lock.unlock_first(rw_lock::slot_count) && std::uncaught_exceptions() == 0)
        throw lock_release_failure();
}

}  // namespace ostrale
