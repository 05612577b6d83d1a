// The kit's condition variable: a POSIX condition behind an enabled flag.
#include <cerrno>
#include <exception>

#include "ostrale-lock.h"

namespace ostrale {

condition_variable::condition_variable(bool enabled) : s_enabled(enabled) {
    if (s_enabled) handle_error(pthread_cond_init(&s_condition, nullptr));
}

condition_variable::~condition_variable() noexcept(false) {
    if (!s_enabled) return;
    int result = pthread_cond_destroy(&s_condition);
    if (std::uncaught_exceptions() == 0) handle_error(result);
}

void condition_variable::wait(lock& held) {
    // Waiting on a disabled lock's mutex would use a mutex that was never
    // made; such a wait returns at once like a disabled condition's.
    if (!s_enabled || !held.s_enabled) return;
    handle_error(pthread_cond_wait(&s_condition, &held.s_mutex));
}

void condition_variable::signal() {
    if (s_enabled) handle_error(pthread_cond_signal(&s_condition));
}

void condition_variable::broadcast() {
    if (s_enabled) handle_error(pthread_cond_broadcast(&s_condition));
}

void condition_variable::handle_error(int result) {
    switch (result) {
        case 0:
            return;
        case EAGAIN:
            throw condition_variable_failure("Failed to initialize a condition variable");
        case ENOMEM:
            throw condition_variable_failure("Insufficient memory");
        case EINVAL:
            throw condition_variable_failure("Invalid address for condition variable");
        default:
            throw condition_variable_failure("Internal synchronization error in condition variable");
    }
}

}  // namespace ostrale
