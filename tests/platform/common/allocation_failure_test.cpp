// Replaces the global array allocator with a malloc-backed one that can be
// told to fail; see allocation-failure.h.
#include "allocation-failure.h"

#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

namespace {
thread_local long countdown = -1;
thread_local long live = 0;

void* take(std::size_t n) {
    if (countdown >= 0) {
        if (countdown == 0) {
            countdown = -1;
            throw std::bad_alloc();
        }
        --countdown;
    }
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    ++live;
    return p;
}

void give(void* p) {
    if (!p) return;
    --live;
    std::free(p);
}
}  // namespace

void* operator new[](std::size_t n) { return take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return take(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete[](void* p) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }

namespace ostrale_test {

void fail_array_new_after(long successes) { countdown = successes; }
void stop_failing_array_new() { countdown = -1; }
long live_array_blocks() { return live; }

namespace {

TEST(AllocationFailure, FailsAfterTheGivenNumberAndBalances) {
    const long before = live_array_blocks();
    {
        array_new_failure armed(1);
        char* first = new char[4];
        EXPECT_THROW(static_cast<void>(new char[4]), std::bad_alloc);
        char* third = new char[4];  // disarmed after the failure
        delete[] first;
        delete[] third;
    }
    EXPECT_EQ(before, live_array_blocks());
}

}  // namespace
}  // namespace ostrale_test
