// What the code generator reads from the target description, the options and
// the diagnostics, gathered in one place: the register roles, the option
// values, memory spaces, the text section and the floating-point error.
#include <cstdio>

#include "machines/jrisc/gen_context.h"

void read_target_facts(TargetFacts *t) {
  *t = TargetFacts{};
  for (int r = 1; r <= 15; r++) t->scratch[r] = true;     // r0..r14
  for (int p = 65; p <= 72; p++) t->scratch[p] = true;    // r0/r1..r14/r15
  for (int r : {R27, R28, R29, R30, reg_r(31), t->sp, t->fp, 78, 79}) t->reserved[r] = true;
  for (int r = 33; r <= 64; r++) t->reserved[r] = true;
  for (int r = 81; r <= MAXR; r++) t->reserved[r] = true;
}

int function_space(const Var *func) { return object_space(func) ? object_space(func) : SPACE_GPU_MAIN; }

int object_space(const Var *v) {
  if (!v) return 0;
  for (int space : {SPACE_GPU_MAIN, SPACE_GPU_LOCAL, SPACE_DSP_MAIN, SPACE_DSP_LOCAL})
    if (v->attr_bits & static_cast<uint64_t>(space)) return space;
  return 0;
}

bool gen_option_no_peephole() { return false; }

void emit_function_section(FILE *f, Var *) { asm_emit(f, "\t.text\n"); }

void float_not_supported(const IC *ic, const char *operation) {
  fprintf(stderr, "floating-point %s is not supported (line %d)\n", operation, ic->line);
}
