/*
 * Tests a heap that cuts its blocks from a chain of segments and gives requests too big for a
 * segment a large block of their own. Every block has an 8-byte header in front of the caller's
 * pointer, and the helpers step back to it to read tag, size and in-use bit. Freed neighbours
 * merge and a segment left wholly free is released, so several tests hold on to one block to keep
 * theirs in place. The failure tests build their own heaps and make allocations fail on purpose.
 */
#include "zoz-heap.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "kose.h"

namespace {

infmcb_free* header(void* p) {
  return reinterpret_cast<infmcb_free*>(static_cast<unsigned char*>(p) - 8);
}

// The low 15 bits count units of 2 bytes, so a 16-byte block stores 8. The mask takes away the
// in-use bit.
uint32_t size_of(void* p) { return (header(p)->sizeWord & 0x7FFF) * 2u; }

int segments(const infheap* h) {
  int n = 0;
  for (const infhseg* s = h->first; s; s = s->next) ++n;
  return n;
}

class Heap : public ::testing::Test {
 protected:
  // Zeros ask for the default sizes: a first segment of 16 KB and a growth of 4096 bytes.
  void SetUp() override {
    heap_ = INF_HEAP_get("morvel", 0, 0);
    ASSERT_NE(nullptr, heap_);
  }
  void TearDown() override { INF_HEAP_destroy(heap_); }
  infheap* heap_ = nullptr;
};

TEST_F(Heap, CreationDefaults) {
  EXPECT_EQ(INF_HEAP_MAGIC, heap_->magic);
  EXPECT_EQ(4096, heap_->growth);
  EXPECT_STREQ("morvel", heap_->name);
  ASSERT_EQ(1, segments(heap_));
  EXPECT_EQ(INF_SEGMENT_MAGIC, heap_->first->magic);
  EXPECT_EQ(16384 - INF_SEGMENT_HEADER, heap_->first->areaSize);
}

TEST_F(Heap, BlockSizesAndTags) {
  struct Case {
    uint32_t request;
    uint32_t block;  // 0: a large block
  };
  // A request is rounded up to a multiple of 8 and the header added: 9 gives 16 + 8 = 24, and 100
  // gives 104 + 8 = 112. 32744 is the biggest that still comes from a segment; one byte more makes
  // a large block.
  const Case cases[] = {{1, 16}, {8, 16}, {9, 24}, {100, 112},
                        {32744, 32752}, {32745, 0}, {40000, 0}};
  for (const Case& c : cases) {
    void* p = INF_HEAP_alloc(heap_, c.request);
    ASSERT_NE(nullptr, p) << c.request;
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 8);
    // Fills all that was asked for before the header is read and the block freed.
    memset(p, 0xAB, c.request);
    if (c.block) {
      EXPECT_EQ(INF_TAG_SEGMENT, header(p)->tag) << c.request;
      EXPECT_EQ(c.block, size_of(p)) << c.request;
      EXPECT_TRUE(header(p)->sizeWord & INF_IN_USE);
    } else {
      EXPECT_EQ(INF_TAG_LARGE, header(p)->tag) << c.request;
      EXPECT_EQ(((c.request + 7) & ~7u) + 8, header(p)->total);
    }
    EXPECT_EQ(0, INF_HEAP_free(heap_, p)) << c.request;
  }
  EXPECT_EQ(nullptr, INF_HEAP_alloc(heap_, 0));
  EXPECT_EQ(nullptr, INF_HEAP_alloc(nullptr, 8));
}

TEST_F(Heap, BiggestSegmentBlockGetsASegmentOfItsOwn) {
  void* p = INF_HEAP_alloc(heap_, 32744);
  ASSERT_NE(nullptr, p);
  // The first segment (16 KB) cannot hold it: a second one of exactly the
  // block plus the segment header was added.
  ASSERT_EQ(2, segments(heap_));
  EXPECT_EQ(32752, heap_->first->next->areaSize);
  EXPECT_EQ(0, INF_HEAP_free(heap_, p));
}

TEST_F(Heap, EmptySegmentIsReleasedAndGrowthDoubles) {
  void* p = INF_HEAP_alloc(heap_, 100);
  ASSERT_EQ(0, INF_HEAP_free(heap_, p));
  EXPECT_EQ(0, segments(heap_));  // even the first segment goes
  // Blocks of 3000 bytes, kept, until five segments have been added.
  std::vector<int> added;
  while (added.size() < 5) {
    int before = segments(heap_);
    // These blocks are left for TearDown to release with the heap. Each takes 3008 bytes, so the
    // first 4096-byte segment holds one and the second call already adds the next segment.
    ASSERT_NE(nullptr, INF_HEAP_alloc(heap_, 3000));
    if (segments(heap_) == before) continue;
    const infhseg* last = heap_->first;
    while (last->next) last = last->next;
    // areaSize leaves out the segment header, so it is added back to get the full size. Sizes
    // double from 4096 and stop at 32768.
    added.push_back(last->areaSize + INF_SEGMENT_HEADER);
  }
  EXPECT_EQ((std::vector<int>{4096, 8192, 16384, 32768, 32768}), added);
}

// Order 0 frees a and then b, so b must join the free block before it and the free rest after it.
// Order 1 frees b first, which joins the rest, and then a joins both.
TEST_F(Heap, NeighboursMergeInEitherOrder) {
  for (int order = 0; order < 2; ++order) {
    void* keep = INF_HEAP_alloc(heap_, 64);  // keeps the segment alive
    void* a = INF_HEAP_alloc(heap_, 64);
    void* b = INF_HEAP_alloc(heap_, 64);
    ASSERT_TRUE(keep && a && b);
    EXPECT_EQ(0, INF_HEAP_free(heap_, order ? b : a));
    EXPECT_EQ(0, INF_HEAP_free(heap_, order ? a : b));
    infhseg* seg = heap_->first;
    ASSERT_NE(nullptr, seg->freeHead);
    // a, b and the rest of the area are one free block again.
    EXPECT_EQ(static_cast<unsigned char*>(a) - 8,
              reinterpret_cast<unsigned char*>(seg->freeHead));
    EXPECT_EQ(nullptr, seg->freeHead->nextFree);
    // This empties the segment, which is then released, so the second round starts on a new one.
    EXPECT_EQ(0, INF_HEAP_free(heap_, keep));
  }
}

TEST_F(Heap, SmallRemainderIsHandedOutWhole) {
  void* keep = INF_HEAP_alloc(heap_, 8);
  void* a = INF_HEAP_alloc(heap_, 24);  // 32-byte block
  // Stands between a and the free rest of the segment; without it a would merge on being freed and
  // leave no gap of exactly 32 bytes.
  void* fence = INF_HEAP_alloc(heap_, 8);
  ASSERT_TRUE(keep && a && fence);
  ASSERT_EQ(0, INF_HEAP_free(heap_, a));
  // 16 + 8 bytes needed, 32 free: the 8 left over stay with the block.
  void* b = INF_HEAP_alloc(heap_, 16);
  ASSERT_EQ(a, b);
  EXPECT_EQ(32u, size_of(b));
  // A 32-byte block has 24 bytes for the caller, more than the 16 asked for. The reallocation must
  // carry all 24 over, as it goes by the size of the block.
  memset(b, 'x', 24);
  void* c = INF_HEAP_realloc(heap_, b, 100);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(0, memcmp(c, std::string(24, 'x').data(), 24));
}

TEST_F(Heap, FreeRefusesForeignPointers) {
  EXPECT_EQ(0, INF_HEAP_free(heap_, nullptr));
  // Stands in for a block: the header would lie at the start and the caller's pointer 8 bytes in.
  // Zero bytes give it no valid tag; the tag and size set below make it look real, so only the
  // search through the segments can refuse it.
  alignas(8) unsigned char fake[32] = {};
  EXPECT_EQ(-2, INF_HEAP_free(heap_, fake + 8));  // tag lacks bit 15
  infmcb_free* f = reinterpret_cast<infmcb_free*>(fake);
  f->tag = INF_TAG_SEGMENT;
  f->sizeWord = 8 | INF_IN_USE;
  EXPECT_EQ(-2, INF_HEAP_free(heap_, fake + 8));  // in no segment
  void* p = INF_HEAP_alloc(heap_, 8);
  // Keeps the segment from being released, so that the header of p can still be read when p is
  // freed a second time.
  void* keep = INF_HEAP_alloc(heap_, 8);
  EXPECT_EQ(0, INF_HEAP_free(heap_, p));
  EXPECT_EQ(-2, INF_HEAP_free(heap_, p));  // already free
  EXPECT_EQ(0, INF_HEAP_free(heap_, keep));
}

TEST_F(Heap, ReallocCopiesWhatFits) {
  char* p = static_cast<char*>(INF_HEAP_alloc(heap_, 64));
  memcpy(p, "0123456789", 10);
  // Shrinking moves to a block of the new size, 8 + 8 = 16 bytes, and copies only the bytes that
  // fit.
  char* q = static_cast<char*>(INF_HEAP_realloc(heap_, p, 4));
  ASSERT_NE(nullptr, q);
  EXPECT_EQ(0, memcmp(q, "0123", 4));
  EXPECT_EQ(16u, size_of(q));

  char* big = static_cast<char*>(INF_HEAP_alloc(heap_, 40000));
  memset(big, 'L', 40000);
  char* moved = static_cast<char*>(INF_HEAP_realloc(heap_, big, 50000));
  ASSERT_NE(nullptr, moved);
  EXPECT_EQ(std::string(40000, 'L'), std::string(moved, 40000));
  // A new size of 0 frees the block and returns null, so here null is no failure.
  EXPECT_EQ(nullptr, INF_HEAP_realloc(heap_, moved, 0));  // freed

  void* fresh = INF_HEAP_realloc(heap_, nullptr, 10);
  EXPECT_NE(nullptr, fresh);
  alignas(8) unsigned char fake[16] = {};
  // A pointer the heap does not know gives null, with nothing allocated for the caller.
  EXPECT_EQ(nullptr, INF_HEAP_realloc(heap_, fake + 8, 10));
  INF_HEAP_free(heap_, q);
  INF_HEAP_free(heap_, fresh);
}

TEST_F(Heap, StrcpyAndStrtok) {
  // The tokenizer takes a non-const string, so it works on the heap's copy and not on a literal.
  // Passing null goes on from the place kept in save.
  char* s = INF_HEAP_strcpy(heap_, "a,b");
  ASSERT_NE(nullptr, s);
  EXPECT_STREQ("a,b", s);
  EXPECT_EQ(nullptr, INF_HEAP_strcpy(heap_, nullptr));
  char* save = nullptr;
  EXPECT_STREQ("a", my_strtok(s, ",", &save));
  EXPECT_STREQ("b", my_strtok(nullptr, ",", &save));
  EXPECT_EQ(nullptr, my_strtok(nullptr, ",", &save));
  INF_HEAP_free(heap_, s);
}

TEST(HeapFailures, AllocationFailuresAreReportedAsNull) {
  // The number says which allocation from now on fails, counting from 1; 0 turns the failures off.
  // Creating a heap takes two, the record and then the first segment.
  kos_fail_allocations_after(1);
  EXPECT_EQ(nullptr, INF_HEAP_get("x", 0, 0));  // record
  kos_fail_allocations_after(2);
  EXPECT_EQ(nullptr, INF_HEAP_get("x", 0, 0));  // first segment
  kos_fail_allocations_after(0);

  // Sizes are in KB. A 512-byte request takes 520 of the 1024 bytes, so the 912 needed for a
  // request of 900 cannot fit beside it.
  infheap* h = INF_HEAP_get("x", 1, 1);
  ASSERT_NE(nullptr, h);
  void* a = INF_HEAP_alloc(h, 512);
  ASSERT_NE(nullptr, a);
  kos_fail_allocations_after(1);
  EXPECT_EQ(nullptr, INF_HEAP_alloc(h, 900));    // needs a new segment
  EXPECT_EQ(nullptr, INF_HEAP_alloc(h, 40000));  // large block
  // A failed reallocation must leave the old block alone, because the caller still owns it.
  EXPECT_EQ(nullptr, INF_HEAP_realloc(h, a, 900));
  kos_fail_allocations_after(0);
  EXPECT_EQ(1, segments(h));  // nothing half-linked
  EXPECT_EQ(0, INF_HEAP_free(h, a));             // a stayed valid
  INF_HEAP_destroy(h);
  EXPECT_EQ(0, INF_HEAP_destroy(nullptr));
}

TEST(HeapFailures, FirstSegmentSizeThatWrapsIsRefused) {
  // 64 KB wraps to 0 in 16 bits: no segment can be made of that.
  EXPECT_EQ(nullptr, INF_HEAP_get("x", 64, 0));
  // 63 is the largest first size that fits: 63 * 1024 is 64512. A growth of 64 does not stop the
  // heap from being made.
  infheap* h = INF_HEAP_get("x", 63, 64);
  ASSERT_NE(nullptr, h);
  EXPECT_EQ(63 * 1024 - INF_SEGMENT_HEADER, h->first->areaSize);
  INF_HEAP_destroy(h);
}

TEST(HeapFailures, DestroyLeavesLargeBlocksToTheirOwner) {
  infheap* h = INF_HEAP_get("x", 0, 0);
  void* large = INF_HEAP_alloc(h, 50000);
  ASSERT_NE(nullptr, large);
  INF_HEAP_destroy(h);
  memset(large, 1, 50000);  // still valid after the heap is gone
  // A large block belongs to no segment, so destroying the heap does not release it. The owner
  // must free it, and its tag is enough for that without a heap.
  EXPECT_EQ(0, INF_HEAP_free(nullptr, large));
}

}  // namespace
