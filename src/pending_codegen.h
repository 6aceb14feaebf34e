// Temporary: replaced when codegen lands (declared by its gen.h).
#pragma once

#include <cstdint>
#include <cstdio>

#include "tarn.h"

void gen_code(FILE *f, IC *first, Var *func, int64_t frame_size);
extern uint64_t gen_regs_changed[2];
