// Standard-style containers on an arena: `vector` is the standard vector
// whose storage comes from a suballocator (or from the heap when made without
// one). Storage given up by an arena vector stays in the arena until its
// `clear`.
#ifndef OSTRALE_VECTOR_H
#define OSTRALE_VECTOR_H

#include <cstddef>
#include <new>
#include <vector>

#include "ostrale-suballocator.h"

namespace ostrale {

template <class T>
class arena_allocator {
public:
    typedef T value_type;

    arena_allocator() noexcept : s_arena(nullptr) {}
    arena_allocator(suballocator& arena) noexcept : s_arena(&arena) {}
    template <class U>
    arena_allocator(const arena_allocator<U>& other) noexcept : s_arena(other.arena()) {}

    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (n > 0xFFFFFFFFu / sizeof(T)) throw std::bad_alloc();
        if (!s_arena) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(s_arena->allocate(static_cast<uint>(bytes)));
    }
    void deallocate(T* p, size_t) noexcept {
        if (!s_arena) ::operator delete(p);
    }

    suballocator* arena() const noexcept { return s_arena; }

private:
    suballocator* s_arena;
};

template <class T, class U>
bool operator==(const arena_allocator<T>& a, const arena_allocator<U>& b) {
    return a.arena() == b.arena();
}
template <class T, class U>
bool operator!=(const arena_allocator<T>& a, const arena_allocator<U>& b) {
    return a.arena() != b.arena();
}

template <class T>
using vector = std::vector<T, arena_allocator<T>>;

}  // namespace ostrale

#endif
