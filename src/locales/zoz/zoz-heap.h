// A small named heap: first-fit blocks with splitting and coalescing in
// segments taken from the operating-system layer; requests too large for a
// segment are allocated apart ("large blocks", unknown to the heap after).
#ifndef ZOZ_HEAP_H
#define ZOZ_HEAP_H

#include <stddef.h>
#include <stdint.h>

// A block: 8-byte header, then the caller's bytes.  A free block keeps the
// next free block of its segment right after its header.
struct infmcb_free {
  uint16_t sizeWord;   // bits 0-14: size / 2 (header included); 0x8000 in use
  uint16_t tag;        // INF_TAG_SEGMENT or INF_TAG_LARGE
  uint32_t total;      // large blocks: total bytes; unused in segments
  infmcb_free* nextFree;
};

struct infhseg {
  infhseg* next;          // next segment, null at the chain's end
  unsigned char* area;    // start of the block area
  infmcb_free* freeHead;  // free list in address order
  uint16_t areaSize;      // bytes in the block area
  uint16_t magic;         // INF_SEGMENT_MAGIC
};

struct infheap {
  infhseg* first;   // null when the heap holds no segment
  uint16_t magic;   // INF_HEAP_MAGIC
  uint16_t growth;  // byte size of the next segment to add
  char name[24];    // strncpy'd, not always terminated
};

enum {
  INF_HEAP_MAGIC = 809,
  INF_SEGMENT_MAGIC = 536,
  INF_TAG_SEGMENT = 0x9800,
  INF_TAG_LARGE = 0xD801,
  INF_IN_USE = 0x8000,
  INF_BLOCK_HEADER = 8,
  // The segment header holds three pointers here, so it takes 32 bytes.
  INF_SEGMENT_HEADER = (sizeof(infhseg) + 7) & ~size_t(7),
  INF_MAX_SEGMENT_BLOCK = 32752,
  INF_DEFAULT_FIRST = 16384,
  INF_DEFAULT_GROWTH = 4096,
  INF_MAX_GROWTH = 32768
};

// New heap with a first segment of firstKb kilobytes (0: 16 KB) and a growth
// size of growthKb kilobytes (0: 4 KB), both held in 16 bits; null when the
// record or the first segment cannot be allocated.
infheap* INF_HEAP_get(const char* name, uint16_t firstKb, uint16_t growthKb);
// At least n bytes, 8-byte aligned; null for n 0 or when out of memory.
void* INF_HEAP_alloc(infheap* heap, uint32_t n);
// 0 (freed, or null p); -2 when p is no block of this heap.
int INF_HEAP_free(infheap* heap, void* p);
void* INF_HEAP_realloc(infheap* heap, void* p, uint32_t n);
char* INF_HEAP_strcpy(infheap* heap, const char* s);
// Frees every segment and the record; large blocks are not freed.
int INF_HEAP_destroy(infheap* heap);
char* my_strtok(char* text, const char* delimiters, char** save);

// Inner operations, open for tests.
int heap_create(infheap* heap, uint16_t firstSize, uint16_t growth);
infhseg* alloc_hseg(uint16_t size);
void* alloc_large(uint32_t n);
infmcb_free* get_mcb(void* p);
int free_mcb(infheap* heap, infmcb_free* block);

#endif
