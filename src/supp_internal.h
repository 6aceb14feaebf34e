// Shared internals of the core implementation files (not for other areas).
#pragma once

#include "main.h"
#include "tarn.h"

// Round `value` up to a multiple of `align` (align <= 0 counts as 1).
inline int64_t round_up(int64_t value, int64_t align) {
  if (align <= 1) return value;
  int64_t rest = value % align;
  return rest ? value + align - rest : value;
}
