// Injected failures of the global array allocator, through which the kit's
// arrays, strings and arena blocks take their memory. Disarmed by default,
// and per thread, so it only ever affects the test that arms it.
#ifndef OSTRALE_TEST_ALLOCATION_FAILURE_H
#define OSTRALE_TEST_ALLOCATION_FAILURE_H

namespace ostrale_test {

// The array allocation after the next `successes` ones throws bad_alloc.
void fail_array_new_after(long successes);
void stop_failing_array_new();
// Array blocks taken and not yet given back by this thread.
long live_array_blocks();

// Arms the failure for one scope.
struct array_new_failure {
    explicit array_new_failure(long successes) { fail_array_new_after(successes); }
    ~array_new_failure() { stop_failing_array_new(); }
};

}  // namespace ostrale_test

#endif
