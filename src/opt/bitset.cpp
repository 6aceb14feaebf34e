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

void bset_union(BitSet *d, const BitSet *s, size_t bytes) {
  for (size_t i = 0; i < bytes / 4; i++) d[i] |= s[i];
}

void bset_intersect(BitSet *d, const BitSet *s, size_t bytes) {
  for (size_t i = 0; i < bytes / 4; i++) d[i] &= s[i];
}

void bset_subtract(BitSet *d, const BitSet *s, size_t bytes) {
  for (size_t i = 0; i < bytes / 4; i++) d[i] &= ~s[i];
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
