/*
 * Hands out memory from large blocks by moving s_current towards s_block_end, and frees the blocks
 * only together, in clear(). allocate_from_new_block sizes a block, allocate_new_block records it
 * and switches to it, and the unused tail of the block before is given up.
 */
#include "ostrale-suballocator.h"

#include "ostrale-charptr.h"

namespace ostrale {

suballocator::suballocator(uint block_size, float growth)
    : s_current(nullptr), s_block_end(nullptr), s_block_size(block_size), s_growth(growth), s_total(0) {
    allocate_new_block(block_size);
}

// The buffer stays the caller's: it is not in s_blocks, so clear() does not free it.
suballocator::suballocator(char* buffer, uint buffer_size, uint block_size, float growth)
    : s_current(buffer), s_block_end(buffer + buffer_size), s_block_size(block_size), s_growth(growth), s_total(0) {}

suballocator::~suballocator() { clear(); }

void suballocator::allocate_new_block(uint size) {
    const uint total = checked_sum(s_total, size);
    // Room in the block list first, so that a block once taken is always
    // recorded and freed.
    if (s_blocks.size() == s_blocks.capacity()) s_blocks.reserve(checked_sum(s_blocks.capacity(), s_blocks.capacity()));
    // Doubling a capacity of 0 leaves 0.
    if (s_blocks.capacity() == 0) s_blocks.reserve(1);
    char* block = new char[size];
    s_blocks.push_back(block);
    s_current = block;
    s_block_end = block + size;
    s_total = total;
}

void* suballocator::allocate_from_new_block(uint n) {
    const uint m = s_block_size > n ? s_block_size : n;
    const float grown = static_cast<float>(m) * s_growth;
    // 4294967040 is the largest float below 2^32 that still leaves room for
    // the rounding up to 16.
    if (!(grown >= 0.0f) || grown > 4294967040.0f) throw std::bad_alloc();
    uint size = (static_cast<uint>(grown) + 15) & ~15u;
    // A growth factor below 2 might not cover the request and its alignment.
    const uint least = (checked_sum(n, 16) + 15) & ~15u;
    if (size < least) size = least;
    allocate_new_block(size);
    s_block_size = size;
    char* p = aligned_ptr(s_current, n);
    s_current = p + n;
    return p;
}

void* suballocator::resize(void* p, uint old_size, uint new_size) {
    char* const c = static_cast<char*>(p);
    // The latest allocation ends at s_current and can change size in place by moving that pointer.
    if (c + old_size == s_current) {
        if (new_size <= old_size || static_cast<size_t>(s_block_end - c) >= new_size) {
            s_current = c + new_size;
            return p;
        }
        return allocate(new_size);
    }
    if (new_size <= old_size) return p;
    return allocate(new_size);
}

// s_block_size keeps its grown value, so the next block is sized from that.
void suballocator::clear() {
    for (char** b = s_blocks.begin(); b != s_blocks.end(); ++b) delete[] *b;
    s_blocks.clear();
    s_total = 0;
    s_current = s_block_end = nullptr;
}

// The arena must outlive the array.
char_array::char_array(suballocator& arena, uint size)
    : s_suballocator(&arena), array_size(size), s_data(static_cast<char*>(arena.allocate(size))) {}

}  // namespace ostrale
