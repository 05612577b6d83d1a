#include "zoz-heap.h"

#include <string.h>

#include "kose.h"

namespace {

uint32_t block_size(const infmcb_free* b) {
  return static_cast<uint32_t>(b->sizeWord & 0x7FFF) * 2;
}

void set_size(infmcb_free* b, uint32_t size, bool inUse) {
  b->sizeWord = static_cast<uint16_t>((size / 2) | (inUse ? INF_IN_USE : 0));
}

unsigned char* bytes(infmcb_free* b) {
  return reinterpret_cast<unsigned char*>(b);
}

infmcb_free* block_at(unsigned char* p) {
  return reinterpret_cast<infmcb_free*>(p);
}

// First fit over every segment; null when no free block is big enough.
void* take_block(infheap* heap, uint32_t b) {
  for (infhseg* seg = heap->first; seg; seg = seg->next) {
    infmcb_free** link = &seg->freeHead;
    for (infmcb_free* f = seg->freeHead; f; link = &f->nextFree,
                      f = f->nextFree) {
      uint32_t s = block_size(f);
      if (s < b) continue;
      if (s > b && s - b >= 12) {
        infmcb_free* rest = block_at(bytes(f) + b);
        set_size(rest, s - b, false);
        rest->nextFree = f->nextFree;
        *link = rest;
        s = b;
      } else {
        *link = f->nextFree;
      }
      set_size(f, s, true);
      f->tag = INF_TAG_SEGMENT;
      return bytes(f) + INF_BLOCK_HEADER;
    }
  }
  return nullptr;
}

}  // namespace

infhseg* alloc_hseg(uint16_t size) {
  // A segment must hold its header and at least one smallest block.
  if (size < INF_SEGMENT_HEADER + 16) return nullptr;
  auto* seg = static_cast<infhseg*>(kos_malloc(size));
  if (!seg) return nullptr;
  seg->next = nullptr;
  seg->area = reinterpret_cast<unsigned char*>(seg) + INF_SEGMENT_HEADER;
  seg->areaSize = static_cast<uint16_t>(size - INF_SEGMENT_HEADER);
  seg->magic = INF_SEGMENT_MAGIC;
  infmcb_free* all = block_at(seg->area);
  set_size(all, seg->areaSize & ~7u, false);
  all->tag = 0;
  all->total = 0;
  all->nextFree = nullptr;
  seg->freeHead = all;
  return seg;
}

int heap_create(infheap* heap, uint16_t firstSize, uint16_t growth) {
  heap->first = alloc_hseg(firstSize);
  if (!heap->first) return -2;
  heap->growth = growth;
  heap->magic = INF_HEAP_MAGIC;
  return 0;
}

infheap* INF_HEAP_get(const char* name, uint16_t firstKb, uint16_t growthKb) {
  auto* heap = static_cast<infheap*>(kos_malloc(sizeof(infheap)));
  if (!heap) return nullptr;
  memset(heap, 0, sizeof *heap);
  // Kilobytes times 1024 in 16 bits: 64 and more wrap.
  uint16_t first = firstKb ? static_cast<uint16_t>(firstKb * 1024u)
                           : static_cast<uint16_t>(INF_DEFAULT_FIRST);
  uint16_t growth = growthKb ? static_cast<uint16_t>(growthKb * 1024u)
                             : static_cast<uint16_t>(INF_DEFAULT_GROWTH);
  if (heap_create(heap, first, growth) != 0) {
    kos_free(heap);
    return nullptr;
  }
  // The name is only a label: copied as strncpy would, unterminated at 24.
  if (name) {
    size_t n = strnlen(name, sizeof heap->name);
    memcpy(heap->name, name, n);
  }
  return heap;
}

void* alloc_large(uint32_t n) {
  uint64_t total = ((uint64_t(n) + 7) & ~uint64_t(7)) + INF_BLOCK_HEADER;
  if (total > 0xFFFFFFFFu) return nullptr;
  auto* b = static_cast<infmcb_free*>(kos_malloc(total));
  if (!b) return nullptr;
  b->sizeWord = 0;
  b->tag = INF_TAG_LARGE;
  b->total = static_cast<uint32_t>(total);
  return bytes(b) + INF_BLOCK_HEADER;
}

void* INF_HEAP_alloc(infheap* heap, uint32_t n) {
  if (!heap || n == 0) return nullptr;
  if (n > INF_MAX_SEGMENT_BLOCK) return alloc_large(n);
  uint16_t b = static_cast<uint16_t>(((n + 7) & ~7u) + INF_BLOCK_HEADER);
  if (b > INF_MAX_SEGMENT_BLOCK) return alloc_large(n);
  if (void* p = take_block(heap, b)) return p;
  uint32_t want = b + INF_SEGMENT_HEADER;
  if (heap->growth > want) want = heap->growth;
  infhseg* seg = alloc_hseg(static_cast<uint16_t>(want));
  if (!seg) return nullptr;
  infhseg** tail = &heap->first;
  while (*tail) tail = &(*tail)->next;
  *tail = seg;
  heap->growth = heap->growth >= 16384
                     ? static_cast<uint16_t>(INF_MAX_GROWTH)
                     : static_cast<uint16_t>(heap->growth * 2);
  return take_block(heap, b);
}

infmcb_free* get_mcb(void* p) {
  if (!p) return nullptr;
  infmcb_free* b = block_at(static_cast<unsigned char*>(p) - INF_BLOCK_HEADER);
  if (!(b->tag & 0x8000) || !(b->tag & 0x1800)) return nullptr;
  return b;
}

static bool is_large(const infmcb_free* b) { return (b->tag & 0x4001) != 0; }

int free_mcb(infheap* heap, infmcb_free* block) {
  infhseg* prevSeg = nullptr;
  infhseg* seg = heap->first;
  unsigned char* at = bytes(block);
  for (; seg; prevSeg = seg, seg = seg->next) {
    if (at >= seg->area && at < seg->area + seg->areaSize) break;
  }
  if (!seg) return -2;
  // A block already free would corrupt the list if linked in again.
  if (!(block->sizeWord & INF_IN_USE)) return -2;
  block->sizeWord &= 0x7FFF;

  infmcb_free* pred = nullptr;
  infmcb_free* succ = seg->freeHead;
  while (succ && bytes(succ) < at) {
    pred = succ;
    succ = succ->nextFree;
  }
  infmcb_free* merged = block;
  if (!pred) {
    seg->freeHead = block;
  } else if (bytes(pred) + block_size(pred) == at) {
    set_size(pred, block_size(pred) + block_size(block), false);
    merged = pred;
  } else {
    pred->nextFree = block;
  }
  if (succ && bytes(merged) + block_size(merged) == bytes(succ)) {
    set_size(merged, block_size(merged) + block_size(succ), false);
    merged->nextFree = succ->nextFree;
  } else {
    merged->nextFree = succ;
  }
  infmcb_free* head = seg->freeHead;
  if (head && bytes(head) == seg->area &&
      block_size(head) >= (seg->areaSize & ~7u)) {
    if (prevSeg)
      prevSeg->next = seg->next;
    else
      heap->first = seg->next;
    kos_free(seg);
    return 1;
  }
  return 0;
}

int INF_HEAP_free(infheap* heap, void* p) {
  if (!p) return 0;
  infmcb_free* b = get_mcb(p);
  if (!b) return -2;
  if (is_large(b)) {
    kos_free(b);
    return 0;
  }
  if (!heap) return -2;
  return free_mcb(heap, b) < 0 ? -2 : 0;
}

void* INF_HEAP_realloc(infheap* heap, void* p, uint32_t n) {
  if (!p) return INF_HEAP_alloc(heap, n);
  infmcb_free* old = get_mcb(p);
  if (!old) return nullptr;
  bool large = is_large(old);
  if (n == 0) {
    INF_HEAP_free(heap, p);
    return nullptr;
  }
  void* q = INF_HEAP_alloc(heap, n);
  if (!q) return nullptr;
  uint32_t usable = (large ? old->total : block_size(old)) - INF_BLOCK_HEADER;
  memcpy(q, p, n < usable ? n : usable);
  if (large) {
    kos_free(old);
  } else if (free_mcb(heap, old) < 0) {
    INF_HEAP_free(heap, q);
    return nullptr;
  }
  return q;
}

char* INF_HEAP_strcpy(infheap* heap, const char* s) {
  if (!s) return nullptr;
  size_t n = strlen(s) + 1;
  if (n > 0xFFFFFFFFu) return nullptr;
  auto* copy = static_cast<char*>(INF_HEAP_alloc(heap, static_cast<uint32_t>(n)));
  if (copy) memcpy(copy, s, n);
  return copy;
}

int INF_HEAP_destroy(infheap* heap) {
  if (!heap) return 0;
  for (infhseg* seg = heap->first; seg;) {
    infhseg* next = seg->next;
    kos_free(seg);
    seg = next;
  }
  kos_free(heap);
  return 0;
}

char* my_strtok(char* text, const char* delimiters, char** save) {
  return strtok_r(text, delimiters, save);
}
