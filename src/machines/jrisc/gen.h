// The JRISC code generator's interface: gen_code turns the IC list of one
// function into assembly text, and the assembly peephole that runs in the
// emitter's window.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tarn.h"

// Addressing mode the pre-pass attaches to an operand (Operand::addr_mode):
// base register plus constant byte offset, or base plus index register.
constexpr int AM_OFFSET = 1;
constexpr int AM_INDEX = 2;
struct AddrMode {
  int kind;      // AM_OFFSET or AM_INDEX
  int base;      // r14 or r15
  int64_t offset;  // AM_OFFSET: bytes
  int index;     // AM_INDEX: index register
};

// Writes the function `func` whose ICs start at `first` and whose locals take
// `frame_size` bytes. With no stream only the changed-register set is
// computed. Rewrites some ICs in place (addressing modes, equal-size CONVERTs).
void gen_code(FILE *f, IC *first, Var *func, int64_t frame_size);

// Registers 1..MAXR that the last gen_code run may change (bit r of word r/64).
extern uint64_t gen_regs_changed[2];
inline bool gen_reg_changed(int r) { return (gen_regs_changed[r / 64] >> (r % 64)) & 1; }

// The assembly peephole, installed as the emitter's asm_peephole hook.
bool jrisc_peephole(AsmWindow *w, int newest, int count);
// Forgets the flag tracking and inline mode (start of a run or a test).
void reset_peephole();
