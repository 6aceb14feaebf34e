// Dense bit-vector sets over 32-bit words, the representation of every
// data-flow set of the optimizer. Sizes are in bytes (a multiple of 4);
// nothing here knows what the bits stand for.
#include <cstring>

#include "opt/opt.h"

BitSet *bset_alloc(size_t bytes) {
  size_t n = bytes < 4 ? 4 : bytes;
  BitSet *s = static_cast<BitSet *>(alloc_or_die(n));
  memset(s, 0, n);
  return s;
}

void bset_free(BitSet *s) {
  if (s) release_block(s);
}

void bset_clear(BitSet *d, size_t bytes) { memset(d, 0, bytes); }
void bset_fill(BitSet *d, size_t bytes) { memset(d, 0xff, bytes); }
void bset_copy(BitSet *d, const BitSet *s, size_t bytes) { memmove(d, s, bytes); }

// The word loops below run four words a step, with the operands declared
// apart, so that the compiler does them in vector registers: reaching
// definitions apply them per definition to sets of every definition.
template <class Op>
void combine(BitSet *__restrict d, const BitSet *__restrict s, size_t bytes, Op op) {
  size_t n = bytes / 4, i = 0;
  for (; i + 4 <= n; i += 4) {
    d[i] = op(d[i], s[i]);
    d[i + 1] = op(d[i + 1], s[i + 1]);
    d[i + 2] = op(d[i + 2], s[i + 2]);
    d[i + 3] = op(d[i + 3], s[i + 3]);
  }
  for (; i < n; i++) d[i] = op(d[i], s[i]);
}

void bset_union(BitSet *d, const BitSet *s, size_t bytes) {
  combine(d, s, bytes, [](BitSet a, BitSet b) { return a | b; });
}

void bset_intersect(BitSet *d, const BitSet *s, size_t bytes) {
  combine(d, s, bytes, [](BitSet a, BitSet b) { return a & b; });
}

void bset_subtract(BitSet *d, const BitSet *s, size_t bytes) {
  combine(d, s, bytes, [](BitSet a, BitSet b) { return a & ~b; });
}

bool bset_equal(const BitSet *a, const BitSet *b, size_t bytes) {
  for (size_t i = 0; i < bytes / 4; i++)
    if (a[i] != b[i]) return false;
  return true;
}

bool bset_intersects(const BitSet *a, const BitSet *b, size_t bytes) {
  for (size_t i = 0; i < bytes / 4; i++)
    if (a[i] & b[i]) return true;
  return false;
}
