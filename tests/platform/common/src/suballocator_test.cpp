/*
 * Checks suballocator, an arena that hands out aligned pieces of a current block by moving forward
 * through it and takes a larger block when a request does not fit. The tests follow raw addresses
 * and two figures: total_allocated, the bytes of the blocks the arena took itself, and block_size,
 * from which the next block grows. Later tests arm array_new_failure to see that a failed block
 * leaves the arena usable and loses nothing. The closing ones cover the plain heap allocator and
 * vector on an arena.
 */
#include "ostrale-suballocator.h"

#include <cstdint>
#include <cstring>
#include <new>

#include <gtest/gtest.h>

#include "../allocation-failure.h"
#include "ostrale-charptr.h"
#include "ostrale-extend.h"
#include "ostrale-vector.h"

namespace ostrale {
namespace {

using ostrale_test::array_new_failure;
using ostrale_test::live_array_blocks;

// Turns a pointer into a number, for remainders and for distances between pointers that may not
// belong to one array.
uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(Suballocator, FirstBlockIsTakenAtOnce) {
    suballocator arena(1024, 2.0f);
    EXPECT_EQ(1024u, arena.total_allocated());
    EXPECT_EQ(1024u, arena.block_size());
}

TEST(Suballocator, AlignmentBySize) {
    struct row {
        uint n;
        uintptr_t p, expected;
    };
    // In these rows sizes up to 2 stay where they are, 4 to 7 go to a multiple of 4, 8 to 15 to a
    // multiple of 8, and 16 and up to a multiple of 16. Size 3 moves up by one from both of its
    // addresses. The pointers are made up and must not be read through.
    const row rows[] = {
        {0, 0x1001, 0x1001}, {1, 0x1001, 0x1001}, {2, 0x1003, 0x1003}, {3, 0x1000, 0x1001},
        {3, 0x1003, 0x1004}, {4, 0x1001, 0x1004}, {7, 0x1004, 0x1004}, {8, 0x1001, 0x1008},
        {15, 0x1009, 0x1010}, {16, 0x1001, 0x1010}, {100, 0x1010, 0x1010},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.expected, address(suballocator::aligned_ptr(reinterpret_cast<void*>(r.p), r.n))) << r.n;
}

TEST(Suballocator, AllocationsBumpWithinTheBlock) {
    suballocator arena(1024, 2.0f);
    char* first = static_cast<char*>(arena.allocate(4));
    EXPECT_EQ(0u, address(first) % 4);
    char* three = static_cast<char*>(arena.allocate(3));
    EXPECT_EQ(first + 5, three);  // first + 4 is aligned to 4, and 3 bytes skip one
    char* two = static_cast<char*>(arena.allocate(2));
    EXPECT_EQ(three + 3, two);
    arena.allocate(1);
    char* sixteen = static_cast<char*>(arena.allocate(16));
    EXPECT_EQ(0u, address(sixteen) % 16);
    // two + 3 is the first free byte after the two-byte and one-byte pieces, so the gap is padding
    // only.
    EXPECT_LT(address(sixteen) - address(two + 3), 16u);
    EXPECT_EQ(1024u, arena.total_allocated());
}

TEST(Suballocator, ExactFitStaysInTheBlock) {
    suballocator arena(1024, 2.0f);
    char* start = static_cast<char*>(arena.allocate(16));
    // 16 + 1008 fills the block to its last byte. The next request, even for one byte, takes a
    // block of 1024 x 2 = 2048.
    char* rest = static_cast<char*>(arena.allocate(1024 - 16));
    EXPECT_EQ(start + 16, rest);
    EXPECT_EQ(1024u, arena.total_allocated());
    arena.allocate(1);
    EXPECT_EQ(1024u + 2048u, arena.total_allocated());
}

TEST(Suballocator, BlockGrowth) {
    struct row {
        uint first, request;
        uint block;
    };
    const row rows[] = {
        {1024, 1025, 2064},  // 1025 x 2 = 2050, rounded up to 16
        {1024, 1500, 3008},
        {1024, 5000, 10000},
        {1024, 2000, 4000},
    };
    for (const row& r : rows) {
        suballocator arena(r.first, 2.0f);
        arena.allocate(r.request);
        EXPECT_EQ(r.block, arena.block_size()) << r.request;
        EXPECT_EQ(r.first + r.block, arena.total_allocated());
    }
    suballocator arena(1024, 2.0f);
    arena.allocate(5000);
    // 9000 bytes no longer fit behind the 5000 in the block of 10000. Doubling that block gives
    // 20000, more than the 18000 the request alone would lead to.
    arena.allocate(9000);
    EXPECT_EQ(20000u, arena.block_size());
    suballocator doubling(1024, 2.0f);
    // The first request fits in 1024, the second takes a block of 2048 that also holds the third,
    // and the fourth takes 4096.
    for (int i = 0; i < 4; ++i) doubling.allocate(1000);
    EXPECT_EQ(1024u + 2048u + 4096u, doubling.total_allocated());
    EXPECT_EQ(4096u, doubling.block_size());
}

TEST(Suballocator, ResizeInPlaceAndFresh) {
    suballocator arena(1024, 2.0f);
    char* p = static_cast<char*>(arena.allocate(8));
    // Shrinking the latest allocation gives its tail back, so the next four bytes start at p + 4.
    EXPECT_EQ(p, arena.resize(p, 8, 4));
    EXPECT_EQ(p + 4, arena.allocate(4));
    char* q = static_cast<char*>(arena.allocate(4));
    EXPECT_EQ(q, arena.resize(q, 4, 8));
    EXPECT_EQ(q + 8, arena.allocate(1));
    // q is no longer the latest allocation.
    std::memset(q, 'q', 8);
    // The byte handed out after q blocks growth in place, so resize goes to fresh storage that
    // must not overlap the old eight bytes, which stay as they were.
    char* moved = static_cast<char*>(arena.resize(q, 8, 16));
    EXPECT_NE(q, moved);
    EXPECT_TRUE(moved >= q + 8 || moved + 16 <= q);
    EXPECT_EQ('q', q[7]);
    // Shrinking needs no room, so an older allocation keeps its address.
    EXPECT_EQ(q, arena.resize(q, 8, 2));
}

TEST(Suballocator, ResizeOfLatestBeyondTheBlockTakesFreshStorage) {
    suballocator arena(64, 2.0f);
    char* p = static_cast<char*>(arena.allocate(32));
    char* grown = static_cast<char*>(arena.resize(p, 32, 100));
    EXPECT_NE(p, grown);
    EXPECT_EQ(64u + 208u, arena.total_allocated());  // 100 x 2, rounded up to 16
}

TEST(Suballocator, ClearDropsBlocksAndRegrows) {
    suballocator arena(1024, 2.0f);
    arena.allocate(100);
    arena.clear();
    EXPECT_EQ(0u, arena.total_allocated());
    // clear resets the total but not the block size of 1024, so the next block is already doubled.
    arena.allocate(1);
    EXPECT_EQ(2048u, arena.total_allocated());
    arena.clear();
    // Called directly, allocate_new_block takes exactly the size it is given, here 2048, without
    // growing it.
    arena.allocate_new_block(arena.block_size());
    EXPECT_EQ(2048u, arena.total_allocated());
    EXPECT_EQ(0u, address(arena.allocate(16)) % 16);
}

// Containers on an arena that outlive its clear (as a stage that recycles
// its arena leaves them) give nothing back and touch nothing when they go.
TEST(Suballocator, ClearWithLiveContainers) {
    suballocator arena(64, 2.0f);
    {
        extensible_array<character> word(arena, 4);
        word.append(character('a'));
        vector<uint> numbers(arena);
        for (uint i = 0; i < 100; ++i) numbers.push_back(i);
        // The containers still point into the blocks dropped here. They may be destroyed
        // afterwards, but not used.
        arena.clear();
        EXPECT_EQ(0u, arena.total_allocated());
    }
    char* p = static_cast<char*>(arena.allocate(10));
    std::memset(p, 0, 10);
    EXPECT_GT(arena.total_allocated(), 0u);
}

TEST(Suballocator, CallerBufferIsUsedFirstAndNotFreed) {
    // Aligned to 16, so that the first piece starts at the buffer itself and 48 + 16 bytes fill it
    // exactly.
    alignas(16) char buffer[64];
    {
        suballocator arena(buffer, sizeof buffer, 1024, 2.0f);
        EXPECT_EQ(0u, arena.total_allocated());
        EXPECT_EQ(buffer, arena.allocate(48));
        EXPECT_EQ(buffer + 48, arena.allocate(16));
        EXPECT_EQ(0u, arena.total_allocated());
        char* p = static_cast<char*>(arena.allocate(1));
        EXPECT_TRUE(p < buffer || p >= buffer + sizeof buffer);
        // The buffer is not counted, and the first block is already grown from 1024.
        EXPECT_EQ(2048u, arena.total_allocated());
    }
    buffer[0] = 'x';  // still the caller's
}

// Started over, an arena answers as a new one over the same buffer: the
// buffer first, no block counted, the next block of the first size again.
TEST(Suballocator, RestartAnswersAsANewArenaOverTheBuffer) {
    alignas(16) char buffer[64];
    suballocator arena(buffer, sizeof buffer, 1024, 2.0f);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(buffer, arena.allocate(48)) << round;
        arena.allocate(16);
        if (round > 0) arena.allocate(5000);  // blocks grown past the first size
        arena.allocate(1);
        EXPECT_NE(0u, arena.total_allocated());
        arena.restart(buffer, sizeof buffer, 1024);
        EXPECT_EQ(0u, arena.total_allocated());
        // From the second round on, the request for 5000 has raised the block size to 10000, so
        // restart has to set it back.
        EXPECT_EQ(1024u, arena.block_size());
    }
    EXPECT_EQ(buffer, arena.allocate(64));
    arena.allocate(1);
    EXPECT_EQ(2048u, arena.total_allocated()) << "the first block grown from 1024, as a new arena takes it";
}

TEST(Suballocator, ConstructAndDestroyOwnedValues) {
    const long before = live_array_blocks();
    {
        suballocator arena(1024, 2.0f);
        char_ptr* name = static_cast<char_ptr*>(arena.allocate(sizeof(char_ptr)));
        // allocate returns raw storage, so the value is built in it by construct. It must be
        // destroyed before the arena goes, since char_ptr holds a block of its own that the count
        // at the end would show as left over.
        arena.construct(name, char_ptr("english"));
        EXPECT_STREQ("english", *name);
        arena.destroy(name);
    }
    EXPECT_EQ(before, live_array_blocks());
}

TEST(Suballocator, FailedBlockKeepsTheCurrentOne) {
    const long before = live_array_blocks();
    {
        suballocator arena(64, 2.0f);
        char* p = static_cast<char*>(arena.allocate(32));
        {
            array_new_failure armed(0);
            EXPECT_THROW(arena.allocate(100), std::bad_alloc);
        }
        // A failed request changes neither figure, and the 32 bytes left in the old block can
        // still be handed out.
        EXPECT_EQ(64u, arena.total_allocated());
        EXPECT_EQ(64u, arena.block_size());
        EXPECT_EQ(p + 32, arena.allocate(32));
        {
            array_new_failure armed(0);
            EXPECT_THROW(suballocator(1024, 2.0f), std::bad_alloc);
        }
        // The block list is reserved before the block is taken: whichever of
        // the two fails, no block is lost.
        for (long successes = 0; successes < 2; ++successes) {
            suballocator fresh(16, 2.0f);
            // Built and cleared before the failure is armed, so that it falls on
            // allocate_new_block and not on the constructor.
            fresh.clear();
            array_new_failure armed(successes);
            EXPECT_THROW(
                for (int i = 0; i < 8; ++i) fresh.allocate_new_block(16), std::bad_alloc);
        }
    }
    EXPECT_EQ(before, live_array_blocks());
}

TEST(Suballocator, BlockSizesBeyond32BitsAreAMemoryFailure) {
    suballocator arena(1024, 2.0f);
    // Twice 0xF0000000 does not fit in 32 bits. Wrapped around, it would give a block smaller than
    // the request; instead the arena throws and keeps its current block.
    EXPECT_THROW(arena.allocate(0xF0000000u), std::bad_alloc);
    EXPECT_EQ(1024u, arena.total_allocated());
    EXPECT_NE(nullptr, arena.allocate(8));
}

TEST(Suballocator, SmallGrowthStillHoldsTheRequest) {
    // With a factor of 1 the growth adds nothing, so the block has to be sized by the request and
    // not by the 16 bytes before it.
    suballocator arena(16, 1.0f);
    char* p = static_cast<char*>(arena.allocate(3000));
    std::memset(p, 0, 3000);
    EXPECT_GE(arena.block_size(), 3000u);
}

TEST(NewDeleteMemoryAllocator, KeepsNoCount) {
    new_delete_memory_allocator heap;
    memory_allocator_interface& allocator = heap;
    void* p = allocator.allocate(100);
    std::memset(p, 0, 100);
    allocator.deallocate(p);
    EXPECT_EQ(0u, heap.total_memory_allocated());
}

TEST(ArenaVector, StorageComesFromTheArena) {
    suballocator arena(64, 2.0f);
    vector<uint> numbers(arena);
    // The 64 numbers need more than the first 64 bytes, so the arena's total must rise if the
    // vector draws on it.
    for (uint i = 0; i < 64; ++i) numbers.push_back(i);
    EXPECT_EQ(63u, numbers[63]);
    EXPECT_GT(arena.total_allocated(), 64u);
    vector<uint> heap;
    heap.resize(3, 7);
    EXPECT_EQ(7u, heap[2]);
}

}  // namespace
}  // namespace ostrale
