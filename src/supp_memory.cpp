// Memory services: allocation that never returns failure to its caller.
// Out of memory is message 12, which ends the run. With -dmalloc every block
// carries a size header and is filled with 0xAA when handed out and 0xBB when
// released; debug bit 0x8000 traces every call, bit 0x10000 keeps the set of
// live blocks so that a release of a block never handed out is caught.
// Otherwise small blocks come from free lists of size classes (below).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "supp_internal.h"

bool dmalloc;
bool short_push;
bool no_inline_peephole;
bool keep_bodies;

namespace {

constexpr size_t HEADER = 8;  // -dmalloc size header in front of the block
constexpr long TRACE_CALLS = TRACE_MEMORY_CALLS;
constexpr long TRACK_BLOCKS = 0x10000;

// Live blocks under TRACK_BLOCKS (the caller's addresses).
std::unordered_set<void *> *live_blocks;

void track(void *block) {
  if (!(debug_flags & TRACK_BLOCKS)) return;
  if (!live_blocks) live_blocks = new std::unordered_set<void *>;
  live_blocks->insert(block);
}

void untrack(void *block) {
  if (!(debug_flags & TRACK_BLOCKS)) return;
  if (!live_blocks || live_blocks->erase(block) == 0) ierror("supp");
}

[[noreturn]] void out_of_memory() {
  report(12);
  raus();  // message 12 is fatal; never reached with the driver's report
}

// Small blocks come from free lists of 16-byte size classes carved out of
// large chunks: the compiler makes and drops millions of IC, type and name
// records, and a list push or pop is far cheaper than malloc and free. Each
// block has a 16-byte header with its class (0: a block of its own from
// malloc). The classes reach 1 KiB, so that the optimizer's basic blocks,
// made anew for every flow graph, are pooled too. Chunks live until the
// end of the run. Under AddressSanitizer every block is malloc's own, so
// that the sanitizer still sees each one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool POOLING = false;
#else
constexpr bool POOLING = true;
#endif
constexpr size_t POOL_HEADER = 16, POOL_STEP = 16, POOL_LIMIT = 1024, POOL_CHUNK = size_t{1} << 20;

struct FreeBlock {
  FreeBlock *next;
};
FreeBlock *free_lists[POOL_LIMIT / POOL_STEP + 1];
unsigned char *chunk_next, *chunk_end;
std::vector<void *> *chunks;  // never released: reachable until the end

size_t pool_class(size_t size) { return (size + POOL_STEP - 1) / POOL_STEP; }

void *pool_alloc(size_t size) {
  size_t c = pool_class(size);
  unsigned char *p;
  if (c > POOL_LIMIT / POOL_STEP) {
    p = static_cast<unsigned char *>(malloc(size + POOL_HEADER));
    if (!p) return nullptr;
    c = 0;
  } else if (FreeBlock *b = free_lists[c]) {
    free_lists[c] = b->next;
    p = reinterpret_cast<unsigned char *>(b);
  } else {
    size_t need = POOL_HEADER + c * POOL_STEP;
    if (static_cast<size_t>(chunk_end - chunk_next) < need) {
      chunk_next = static_cast<unsigned char *>(malloc(POOL_CHUNK));
      if (!chunk_next) return nullptr;
      if (!chunks) chunks = new std::vector<void *>;
      chunks->push_back(chunk_next);
      chunk_end = chunk_next + POOL_CHUNK;
    }
    p = chunk_next;
    chunk_next += need;
  }
  uint64_t header = c;
  memcpy(p, &header, sizeof header);
  return p + POOL_HEADER;
}

uint64_t pool_class_of(void *block) {
  uint64_t header;
  memcpy(&header, static_cast<unsigned char *>(block) - POOL_HEADER, sizeof header);
  return header;
}

void pool_free(void *block) {
  unsigned char *p = static_cast<unsigned char *>(block) - POOL_HEADER;
  uint64_t c = pool_class_of(block);
  if (c == 0) {
    free(p);
    return;
  }
  FreeBlock *b = reinterpret_cast<FreeBlock *>(p);
  b->next = free_lists[c];
  free_lists[c] = b;
}

bool pooled() { return POOLING && !dmalloc; }

// Pooled with no tracing and no tracking: the common case, taken straight.
bool plain_pooling() { return pooled() && !(debug_flags & (TRACE_CALLS | TRACK_BLOCKS)); }

}  // namespace

void *alloc_or_die(size_t size) {
  if (size == 0) size = 1;
  if (plain_pooling()) {
    size_t c = pool_class(size);
    if (c <= POOL_LIMIT / POOL_STEP && free_lists[c]) {  // the usual case, inline
      FreeBlock *b = free_lists[c];
      free_lists[c] = b->next;
      uint64_t header = c;
      memcpy(b, &header, sizeof header);
      return reinterpret_cast<unsigned char *>(b) + POOL_HEADER;
    }
    void *p = pool_alloc(size);
    if (!p) out_of_memory();
    return p;
  }
  size_t total = dmalloc ? size + HEADER : size;
  unsigned char *p = static_cast<unsigned char *>(pooled() ? pool_alloc(total) : malloc(total));
  if (!p) out_of_memory();
  if (debug_flags & TRACE_CALLS) {
    printf("malloc %p (s=%lu)\n", static_cast<void *>(p), static_cast<unsigned long>(total));
    fflush(stdout);
  }
  if (dmalloc) {
    uint64_t header = total;
    memcpy(p, &header, HEADER);
    p += HEADER;
    memset(p, 0xAA, size);
  }
  track(p);
  return p;
}

void *realloc_or_die(void *block, size_t size) {
  if (!block) return alloc_or_die(size);
  if (size == 0) size = 1;
  unsigned char *old = static_cast<unsigned char *>(block);
  if (dmalloc) old -= HEADER;
  char old_text[32];  // the old address, for the trace only
  snprintf(old_text, sizeof old_text, "%p", static_cast<void *>(old));
  untrack(block);
  size_t total = dmalloc ? size + HEADER : size;
  unsigned char *p;
  if (pooled() && pool_class_of(block) != 0) {  // a pooled block moves to a new one
    p = static_cast<unsigned char *>(pool_alloc(total));
    if (!p) out_of_memory();
    memcpy(p, block, std::min(total, static_cast<size_t>(pool_class_of(block) * POOL_STEP)));
    pool_free(block);
  } else if (pooled()) {
    p = static_cast<unsigned char *>(realloc(old - POOL_HEADER, total + POOL_HEADER));
    if (p) p += POOL_HEADER;  // the header (class 0) moved with the block
  } else {
    p = static_cast<unsigned char *>(realloc(old, total));
  }
  if (!p) out_of_memory();
  if (debug_flags & TRACE_CALLS) {
    printf("realloc %s to %p (s=%lu)\n", old_text, static_cast<void *>(p), static_cast<unsigned long>(total));
    fflush(stdout);
  }
  if (dmalloc) {
    uint64_t header = total;
    memcpy(p, &header, HEADER);
    p += HEADER;
  }
  track(p);
  return p;
}

void release_block(void *block) {
  if (plain_pooling()) {
    if (block) pool_free(block);
    return;
  }
  if (debug_flags & TRACE_CALLS) {
    printf("free %p\n", block);
    fflush(stdout);
  }
  if (!block) return;
  untrack(block);
  unsigned char *p = static_cast<unsigned char *>(block);
  if (dmalloc) {
    p -= HEADER;
    uint64_t total;
    memcpy(&total, p, HEADER);
    memset(p, 0xBB, total);
  }
  if (pooled()) pool_free(p);
  else free(p);
}

char *copy_string(const char *text) {
  if (!text) return nullptr;
  size_t n = strlen(text) + 1;
  char *copy = static_cast<char *>(alloc_or_die(n));
  memcpy(copy, text, n);
  return copy;
}

void release_tracked_blocks() {
  delete live_blocks;
  live_blocks = nullptr;
}

size_t tracked_block_count() { return live_blocks ? live_blocks->size() : 0; }

// ---------------------------------------------------------------------------
// qsort_generic: Hoare partitioning around the middle element; recursion
// into the smaller part keeps the stack depth logarithmic.

namespace {

void swap_bytes(unsigned char *a, unsigned char *b, size_t size) {
  for (size_t i = 0; i < size; i++) {
    unsigned char t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

}  // namespace

void qsort_generic(void *base, size_t count, size_t size,
                   int (*compare)(const void *, const void *)) {
  unsigned char *a = static_cast<unsigned char *>(base);
  unsigned char *pivot = static_cast<unsigned char *>(alloc_or_die(size));
  while (count > 1) {
    memcpy(pivot, a + ((count - 1) / 2) * size, size);
    size_t i = 0, j = count - 1;
    for (;;) {
      while (compare(a + i * size, pivot) < 0) i++;
      while (compare(a + j * size, pivot) > 0) j--;
      if (i >= j) break;
      swap_bytes(a + i * size, a + j * size, size);
      i++;
      j--;
    }
    // [0, j] and [j+1, count) are the two parts.
    size_t left = j + 1, right = count - left;
    if (left < right) {
      qsort_generic(a, left, size, compare);
      a += left * size;
      count = right;
    } else {
      qsort_generic(a + left * size, right, size, compare);
      count = left;
    }
  }
  release_block(pivot);
}
