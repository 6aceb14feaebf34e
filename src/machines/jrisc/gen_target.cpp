// What the code generator reads from the target description, the options and
// the diagnostics, gathered in one place: the register roles, the option
// values, the text section and the floating-point error.
#include <cstdio>
#include <cstring>
#include <string>

#include "machines/jrisc/gen_context.h"

// A code-generator option looked up by its name (options that not every
// table carries).
static bool cg_flag_given(const char *name) {
  for (const Option &o : cg_options)
    if (o.name && strcmp(o.name, name) == 0) return o.kind & OPT_SET;
  return false;
}

void read_target_facts(TargetFacts *t) {
  *t = TargetFacts{};
  t->sp = target_opts.sp_reg;
  t->fp = target_opts.fp_reg;
  t->gpr_args = target_opts.gpr_args;
  t->workaround = static_cast<unsigned>(target_opts.workaround);
  t->hwmodu = target_opts.hwmodu;
  t->no_delayed_popping = target_opts.no_delayed_popping;
  t->n_flag_compares = cg_flag_given("n-flag-compares");
  t->opt_size = opt_size;
  for (int r = 1; r <= MAXR; r++) {
    t->scratch[r] = reg_scratch[r];
    t->reserved[r] = reg_availability[r] == 1;
  }
  // The pair r28/r29 is the code generator's: its halves never hold values.
  for (int r : {R27, R28, R29, R30, reg_r(31), t->sp, t->fp}) {
    t->reserved[r] = true;
    t->scratch[r] = false;
  }
}

bool gen_option_no_peephole() { return target_opts.no_peephole; }

void emit_function_section(FILE *f, Var *func) {
  if (!select_section(f, func)) switch_section(f, SEC_TEXT);
}

// Message 97 ("invalid types for operation <%s>") located at the IC's line.
void float_not_supported(const GenContext &g, const IC *ic, const char *operation) {
  if (g.measuring || !g.f) return;
  constexpr int kInvalidOperation = 97;
  std::string what = std::string("floating-point ") + operation;
  InputPosition saved = input_pos;
  input_pos.token_line = ic->line;
  if (ic->file) input_pos.parse_file = ic->file;
  input_pos.line_text = nullptr;
  report(kInvalidOperation, what.c_str());
  input_pos = saved;
}
