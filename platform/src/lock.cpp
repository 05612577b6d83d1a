// Locks of the platform: POSIX mutexes behind an enabled flag.
#include "ostrale-lock.h"

#include <exception>

namespace ostrale {

lock::lock(bool enabled) : s_enabled(enabled) {
    if (s_enabled && pthread_mutex_init(&s_mutex, nullptr) != 0) throw lock_creation_failure();
}

lock::~lock() {
    if (s_enabled) pthread_mutex_destroy(&s_mutex);
}

// The three below are where the lock is taken and freed, which the
// thread-safety check takes from their declarations.
lock_acquisition::lock_acquisition(lock& l) OSTRALE_NO_THREAD_SAFETY_ANALYSIS : s_lock(l), s_held(false) {
    if (s_lock.s_enabled && pthread_mutex_lock(&s_lock.s_mutex) != 0) throw lock_acquire_failure();
    s_held = true;
}

void lock_acquisition::release() OSTRALE_NO_THREAD_SAFETY_ANALYSIS {
    if (!s_held) return;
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

}  // namespace ostrale
