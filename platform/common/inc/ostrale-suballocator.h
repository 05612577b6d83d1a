// The arena behind every kit container, and the heap allocators the host
// hands to the kit. Objects built in an arena are never freed one by one:
// `clear` or the destructor drops every block at once.
#ifndef OSTRALE_SUBALLOCATOR_H
#define OSTRALE_SUBALLOCATOR_H

#include <cstdint>
#include <new>

#include "ostrale-array.h"
#include "ostrale-types.h"

namespace ostrale {

class memory_allocator_interface {
public:
    virtual void* allocate(uint size) = 0;
    virtual void deallocate(void* p) = 0;
    virtual ~memory_allocator_interface() {}
};

// Global array new and delete; keeps no count.
class new_delete_memory_allocator : public memory_allocator_interface {
public:
    new_delete_memory_allocator() {}
    void* allocate(uint size) override { return ::operator new[](size); }
    void deallocate(void* p) override { ::operator delete[](p); }
    ~new_delete_memory_allocator() override {}
    virtual uint total_memory_allocated() const { return 0; }
};

class suballocator {
public:
    // Takes the first block of block_size bytes at once.
    suballocator(uint block_size, float growth);
    // Starts over the caller's buffer, which stays the caller's; blocks are
    // taken only once it is used up.
    suballocator(char* buffer, uint buffer_size, uint block_size, float growth);
    suballocator(const suballocator&) = delete;
    suballocator& operator=(const suballocator&) = delete;
    ~suballocator();

    // n bytes, aligned to 16, 8 or 4 when n is at least that large.
    void* allocate(uint n) {
        char* p = aligned_ptr(s_current, n);
        if (p <= s_block_end && static_cast<size_t>(s_block_end - p) >= n) {
            s_current = p + n;
            return p;
        }
        return allocate_from_new_block(n);
    }

    static char* aligned_ptr(void* p, uint n) {
        uintptr_t a = reinterpret_cast<uintptr_t>(p);
        if (n >= 16)
            a = (a + 15) & ~static_cast<uintptr_t>(15);
        else if (n >= 8)
            a = (a + 7) & ~static_cast<uintptr_t>(7);
        else if (n >= 4)
            a = (a + 3) & ~static_cast<uintptr_t>(3);
        else if (n == 3)
            a += 1;
        return reinterpret_cast<char*>(a);
    }

    // Takes a block of exactly size bytes and makes it current.
    void allocate_new_block(uint size);

    // Grows or shrinks the allocation p of old_size bytes: in place when p is
    // the most recent allocation and the block has room, else fresh storage
    // (the caller copies what it needs; the old bytes stay where they are).
    void* resize(void* p, uint old_size, uint new_size);

    // Drops every block; the next allocation takes a block grown from the
    // last size. The caller's initial buffer is not touched.
    void clear();

    // Starts over the caller's buffer as a new arena over it with this
    // block size would, without building one: every block is dropped, and
    // the next one taken is block_size bytes grown again.
    void restart(char* buffer, uint buffer_size, uint block_size) {
        if (s_blocks.size() != 0) clear();
        s_current = buffer;
        s_block_end = buffer + buffer_size;
        s_block_size = block_size;
        s_total = 0;
    }

    template <class T>
    void construct(T* p, const T& value) {
        ::new (static_cast<void*>(p)) T(value);
    }
    template <class T>
    void destroy(T* p) {
        p->~T();
    }

    uint total_allocated() const { return s_total; }
    uint block_size() const { return s_block_size; }

private:
    void* allocate_from_new_block(uint n);

    resizable_array<char*> s_blocks;
    char* s_current;
    char* s_block_end;
    uint s_block_size;
    float s_growth;
    uint s_total;
};

}  // namespace ostrale

#endif
