// Runs of elements of unknown final length built inside an arena, and texts
// copied into an arena. Neither frees anything: the arena keeps the storage.
#ifndef OSTRALE_EXTEND_H
#define OSTRALE_EXTEND_H

#include <new>

#include "ostrale-assertion.h"
#include "ostrale-charptr.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"
#include "ostrale-types.h"

namespace ostrale {

// Grows by doubling through the arena's resize, so while it is the arena's
// latest allocation it grows where it stands without copying.
template <class T>
class extensible_array {
public:
    extensible_array(suballocator& arena, uint initial_allocation)
        : s_suballocator(&arena),
          s_allocation(static_cast<T*>(arena.allocate(bytes(initial_allocation)))),
          s_allocation_size(initial_allocation),
          s_length(0) {
        OSTRALE_CHECK(initial_allocation > 0, "../common/inc/ostrale-extend");
    }
    extensible_array(const extensible_array&) = delete;
    extensible_array& operator=(const extensible_array&) = delete;
    // Gives the unused tail back to the arena.
    ~extensible_array() { shrink(); }

    void append(const T& value) {
        if (s_length == s_allocation_size) grow_to(s_allocation_size < 0x80000000u ? 2 * s_allocation_size : 0x100000000ull);
        OSTRALE_CHECK(s_allocation_size > s_length, "../common/inc/ostrale-extend");
        s_allocation[s_length++] = value;
    }

    // Sets the length to n, growing the capacity to exactly n when needed;
    // new elements are left for the caller to write.
    void resize(uint n) {
        if (n > s_allocation_size) grow_to(n);
        s_length = n;
    }

    T* rightsize() {
        OSTRALE_CHECK(s_length <= s_allocation_size, "../common/inc/ostrale-extend");
        if (s_length < s_allocation_size) {
            T* new_allocation = shrink();
            OSTRALE_CHECK(new_allocation == s_allocation, "../common/inc/ostrale-extend");
        }
        return s_allocation;
    }

    T& operator[](uint n) {
        OSTRALE_CHECK(n < s_length, "../common/inc/ostrale-extend");
        return s_allocation[n];
    }

    uint length() const { return s_length; }
    uint allocation_size() const { return s_allocation_size; }

private:
    static uint bytes(unsigned long long n) {
        if (n > 0xFFFFFFFFull / sizeof(T)) throw std::bad_alloc();
        return static_cast<uint>(n * sizeof(T));
    }

    void grow_to(unsigned long long n) {
        T* grown = static_cast<T*>(s_suballocator->resize(s_allocation, bytes(s_allocation_size), bytes(n)));
        if (grown != s_allocation)
            for (uint i = 0; i < s_length; ++i) grown[i] = s_allocation[i];
        s_allocation = grown;
        s_allocation_size = static_cast<uint>(n);
    }

    T* shrink() noexcept {
        if (s_length >= s_allocation_size) return s_allocation;
        T* p = static_cast<T*>(s_suballocator->resize(s_allocation, s_allocation_size * sizeof(T), s_length * sizeof(T)));
        s_allocation_size = s_length;
        return p;
    }

    suballocator* s_suballocator;
    T* s_allocation;
    uint s_allocation_size;
    uint s_length;
};

// A text whose characters are copied into an arena, for texts that must
// outlive their source.
class text_suballocation {
public:
    text_suballocation(suballocator& arena, const text& source);
    // One character per byte, each byte taken as 0-255 (no decoding).
    text_suballocation(suballocator& arena, const char* bytes);

    text get_text() const { return s_text; }

private:
    [[maybe_unused]] suballocator* s_arena;  // where the characters live
    uint s_length;
    character* s_storage;
    text s_text;
};

}  // namespace ostrale

#endif
