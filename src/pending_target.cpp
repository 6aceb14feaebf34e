// Temporary: replaced when target lands.
#include "main.h"
#include "pending_target.h"
#include "tarn.h"

// Answers the IC generator's questions about registers and types from fixed rules: registers 1 to
// 64 are singles, and 65 to 96 each name two of them. cg_init fills the priority and availability
// tables and has to run before anyone reads those. The query functions do not look at the tables;
// arg_reg alone keeps a running count, in the state its caller passes.
const char *const cg_banner = "JRISC code generator";
Option cg_options[CG_OPTION_SLOTS];
const char *const cg_predefined_macros[] = {""};
void cg_debug_start(FILE *) {}
void cg_debug_end(FILE *) {}
void cg_end_file(FILE *) {}
int reg_availability[MAXR + 1];
int64_t param_offset_base;
bool multiple_ccs;
extern const char *const attr_keywords[7];
const char *const attr_keywords[7] = {"__interrupt", "__68k",      "__gpumain", "__gpulocal",
                                      "__dspmain",   "__dsplocal", "__blocal"};
int reg_prio[MAXR + 1];

bool cg_init() {
  for (int r = 1; r <= MAXR; r++) reg_prio[r] = 10;
  reg_prio[15] = reg_prio[16] = 1;
  for (int r : {26, 27, 28, 29, 31, 32, 77, 78, 79, 80}) reg_availability[r] = 1;
  for (int r = 33; r <= 64; r++) reg_availability[r] = 1;
  for (int r = 81; r <= 96; r++) reg_availability[r] = 1;
  return true;
}

bool reg_pair(int reg, RegPair *halves) {
  if (reg < 65 || reg > 96) return false;
  // Pair 65 is registers 1 and 2, pair 96 is 63 and 64, so the pairs cover the singles without
  // overlap.
  if (halves) *halves = {2 * reg - 129, 2 * reg - 128};
  return true;
}

bool reg_fits_type(int reg, int type) {
  int c = type & NQ;
  bool single = reg >= 1 && reg <= 64, pair = reg >= 65 && reg <= 96;
  if (c == CHAR || c == SHORT || c == INT || c == LONG || c == FLOAT || c == POINTER || c == ENUM ||
      c == BOOL)
    return single;
  if (c == LLONG || c == DOUBLE || c == LDOUBLE) return pair;
  return false;
}

int return_reg(const Type *t) {
  int c = t->flags & NQ;
  if (c == FLOAT || c == DOUBLE || c == LDOUBLE) return 65;
  if (c == STRUCT || c == UNION || c == VOID || c == ARRAY) return 0;
  return type_size(t) <= 4 ? 1 : 0;
}

int arg_reg(ArgRegState *state, const Type *t, bool variadic, const Type *) {
  int c = t->flags & NQ;
  bool fits = c == CHAR || c == SHORT || c == INT || c == LONG || c == FLOAT || c == POINTER ||
              c == ENUM;
  if (variadic || !fits || state->gprs_used >= 8) return 0;
  // Yields 3 to 10. An argument refused above gets 0 and leaves the count alone, so a later one
  // can still take the next register.
  return 3 + state->gprs_used++;
}

bool conversion_needs_code(int from, int to) {
  auto group = [](int t) {
    int c = t & NQ;
    if (c == INT || c == LONG || c == POINTER || c == ENUM) return 1;
    if (c == DOUBLE || c == LDOUBLE) return 2;
    return 0;
  };
  int a = group(from), b = group(to);
  // Group 0 matches nothing, not even itself: CHAR to CHAR answers true, INT to POINTER false.
  return !(a && a == b);
}

bool narrow_operation(int, int) { return false; }

const char *support_function(int code, int type, int) {
  int c = type & NQ;
  if (c != INT && c != LONG && c != ENUM) return nullptr;
  bool u = type & UNSIGNED;
  if (code == MULT) return "__mulint32";
  if (code == DIV && !u) return "__divint32";
  if (code == MOD) return u ? "__moduint32" : "__modint32";
  return nullptr;
}
