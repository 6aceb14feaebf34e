// What the code generator reads from the target description, the options and
// the diagnostics, gathered in one place: the register roles, the option
// values, memory spaces, the text section and the floating-point error.
#include <cstdio>
#include <string>

#include "machines/jrisc/gen_context.h"

void read_target_facts(TargetFacts *t) {
  *t = TargetFacts{};
  t->opt_size = opt_size;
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

void emit_function_section(FILE *f, Var *func) {
  switch (function_space(func)) {
    case SPACE_GPU_LOCAL: asm_emit(f, "\t.section\t\".gpu\",\"acrwx\"\n"); return;
    case SPACE_DSP_LOCAL: asm_emit(f, "\t.section\t\".dsp\",\"acrwx\"\n"); return;
    default: asm_emit(f, "\t.text\n"); return;
  }
}

// Message 97 ("invalid types for operation <%s>") located at the IC's line.
void float_not_supported(const IC *ic, const char *operation) {
  constexpr int kInvalidOperation = 97;
  std::string what = std::string("floating-point ") + operation;
  InputPosition saved = input_pos;
  input_pos.token_line = ic->line;
  if (ic->file) input_pos.parse_file = ic->file;
  input_pos.line_text = nullptr;
  report(kInvalidOperation, what.c_str());
  input_pos = saved;
}
