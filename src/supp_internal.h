// Shared internals of the core implementation files (not for other areas).
#pragma once

#include "main.h"
#include "tarn.h"

// Debug bit of the memory services' call trace (every allocation and release).
constexpr long TRACE_MEMORY_CALLS = 0x8000;

// Releases a record field that is often empty without the call, unless the
// trace must show the release of the empty field too.
inline void release_field(void *block) {
  if (block || (debug_flags & TRACE_MEMORY_CALLS)) release_block(block);
}

// Round `value` up to a multiple of `align` (align <= 0 counts as 1).
inline int64_t round_up(int64_t value, int64_t align) {
  if (align <= 1) return value;
  int64_t rest = value % align;
  return rest ? value + align - rest : value;
}
