// The JRISC target as the machine-independent compiler sees it: type sizes
// and alignments, register names and the layout limits of the frame.
#pragma once

#include <cstdint>

#include "tarn.h"

// Sizes and alignments in bytes, indexed by type code 0..MAX_TYPE. Filled
// with the JRISC values; the driver raises zero alignments to 1.
extern int64_t type_sizes[MAX_TYPE + 1];
extern int64_t type_aligns[MAX_TYPE + 1];

extern int char_bit;          // bits in a char
extern int64_t max_align;     // largest alignment of any type
extern int64_t stack_align;   // alignment of stack argument slots; 0 = max_align

// Register names, indexed by register number 0..MAXR ("noreg" for 0),
// followed by "sp" and "fp".
extern const char *reg_names[MAXR + 3];
