// gen_code: one function's IC list to JRISC assembly. Runs the addressing
// pre-pass and the scan once, then generates the function twice: the first
// pass only measures (every branch in its long form) so that the second
// can choose the short "jr" wherever it surely reaches. The first pass is
// skipped where no branch could take the short form (jumps aligned for the
// workarounds, or no branch at all): the second reads nothing else of it.
// All text goes through emit(), which in the second pass feeds the
// emitter's window.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "machines/jrisc/gen_context.h"
#include "opt/opt.h"

uint64_t gen_regs_changed[2];

const char *rname(int reg) { return reg_names[reg]; }

void mark_changed(GenContext &g, int reg) {
  if (reg <= 0 || reg > MAXR) return;
  g.changed[reg / 64] |= uint64_t{1} << (reg % 64);
  if (is_pair(reg)) {
    mark_changed(g, pair_lo(reg));
    mark_changed(g, pair_hi(reg));
  }
}

int new_label(GenContext &) { return ++label_counter; }

[[noreturn]] void gen_fault(const IC *ic) {
  print_ic(stdout, ic);
  ierror("machines/jrisc/machine");
  raus();
}

// Upper bound of the bytes one line of text assembles to.
static int64_t line_bytes(const char *line, size_t len) {
  if (len < 2 || line[0] != '\t') return 0;  // labels, comments, markers
  if (strncmp(line + 1, ".long", 5) == 0) {  // a table: 4 bytes a word
    int64_t words = 1;
    for (size_t i = 6; i < len; i++) words += line[i] == ',';
    return 4 * words;
  }
  if (line[1] == '.') {  // "\t.p2alignw N": at most 2^N - 2 bytes of padding
    if (strncmp(line + 1, ".p2alignw", 9) != 0) return 0;
    const char *p = line + 10;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
    if (*p == '+') p++;
    int n = 0, digits = 0;
    for (; *p >= '0' && *p <= '9'; p++, digits++) n = std::min(n * 10 + (*p - '0'), 1000);
    return digits && n > 0 && n < 16 ? (int64_t{1} << n) - 2 : 0;
  }
  return strncmp(line + 1, "movei", 5) == 0 && (line[6] == '\t' || line[6] == ' ') ? 6 : 2;
}

static int64_t text_bytes(const char *text, size_t length) {
  int64_t total = 0;
  size_t start = 0;
  while (start < length) {
    const char *nl = static_cast<const char *>(memchr(text + start, '\n', length - start));
    size_t end = nl ? static_cast<size_t>(nl - text) : length;
    total += line_bytes(text + start, end - start);
    start = end + 1;
  }
  return total;
}

// What text_bytes would count for the text of `format`, without making the
// text: only the first characters of each line decide. False when the format
// needs vsnprintf or makes a directive line (whose count reads further).
static bool measure_format(const char *format, va_list ap, int64_t *bytes) {
  char head[8] = {};  // the line's first characters
  size_t col = 0;
  bool directive = false;
  int64_t total = 0;
  auto end_line = [&] {
    if (col >= 2 && head[0] == '\t' && head[1] == '.') directive = true;
    else if (col >= 2 && head[0] == '\t') total += memcmp(head + 1, "movei", 5) == 0 && (head[6] == '\t' || head[6] == ' ') ? 6 : 2;
    memset(head, 0, sizeof head);
    col = 0;
  };
  bool plain = format_walk(format, ap, [&](char c) {
    if (col < 7) head[col] = c;  // the character after "movei" may be the newline
    if (c == '\n') end_line();
    else col++;
  });
  if (col > 0) end_line();
  *bytes = total;
  return plain && !directive;
}

void emit(GenContext &g, const char *format, ...) {
  char small[256];
  va_list ap;
  if (g.measuring) {
    int64_t bytes;
    va_start(ap, format);
    bool measured = measure_format(format, ap, &bytes);
    va_end(ap);
    if (measured) {
      g.pos += bytes;
      return;
    }
  }
  va_start(ap, format);
  int n = asm_format(small, sizeof small, format, ap);
  va_end(ap);
  if (n < 0) return;
  std::string big;
  const char *text = small;
  if (static_cast<size_t>(n) >= sizeof small) {
    big.resize(n + 1);
    va_start(ap, format);
    vsnprintf(big.data(), n + 1, format, ap);
    va_end(ap);
    big.resize(n);
    text = big.c_str();
  }
  if (g.measuring) {
    g.pos += text_bytes(text, static_cast<size_t>(n));
    return;
  }
  if (g.f) asm_emit_text(g.f, text, strlen(text));  // as far as a NUL, like "%s"
}

static void set_busy(GenContext &g, int reg, bool busy) {
  if (reg <= 0 || reg > MAXR) return;
  g.busy[reg] = busy;
  if (is_pair(reg)) {
    g.busy[pair_lo(reg)] = busy;
    g.busy[pair_hi(reg)] = busy;
  }
}

// The scheduler sees only the text: the code of an IC that accesses
// volatile memory is fenced by barriers, so that no access moves across it
// (a device register read twice, or written and then read, keeps its order).
static bool touches_volatile(const IC *ic) {
  // A label's or branch's optype is its label number; a call is a barrier.
  if (ic->code == CALL || ic->code == ALLOCREG || ic->code == FREEREG || ic->code == LABEL ||
      ic->code == NOP || is_branch(ic->code))
    return false;
  if ((ic->optype | ic->optype2) & VOLATILE) return true;
  return operand_is_volatile(ic->q1) || operand_is_volatile(ic->q2) || operand_is_volatile(ic->z);
}

static void gen_one_ic(GenContext &g, IC *ic);

static void gen_ic(GenContext &g, IC *ic) {
  bool fenced = touches_volatile(ic);
  if (fenced) emit(g, "# barrier\n");
  gen_one_ic(g, ic);
  if (fenced) emit(g, "# barrier\n");
}

static void gen_one_ic(GenContext &g, IC *ic) {
  auto chain = g.switch_at.find(ic);
  if (chain != g.switch_at.end()) {
    release_pending(g);
    gen_switch(g, ic, chain->second);
    return;
  }
  if (g.switch_skip.count(ic) || g.post_dec_copy.count(ic) || g.post_inc_copy.count(ic) ||
      g.post_inc_skip.count(ic))
    return;
  auto post_dec = g.post_dec_test.find(ic);
  if (post_dec != g.post_dec_test.end()) {
    release_pending(g);
    gen_post_decrement_test(g, ic, post_dec->second);
    return;
  }
  bool keeps_flags = is_branch(ic->code) || ic->code == ALLOCREG || ic->code == FREEREG || ic->code == NOP;
  if (!keeps_flags) g.cmp_ic = nullptr;
  switch (ic->code) {
    case ALLOCREG: set_busy(g, ic->q1.reg, true); return;
    case FREEREG: set_busy(g, ic->q1.reg, false); return;
    case NOP: return;
    case LABEL:
      release_pending(g);
      load_held_targets(g, ic);
      gen_label(g, ic->optype);
      return;
    case BEQ: case BNE: case BLT: case BGE: case BLE: case BGT: case BRA:
      release_pending(g);
      gen_branch(g, ic);
      return;
    case TEST:
      release_pending(g);
      gen_test(g, ic);
      break;
    case COMPARE:
      release_pending(g);
      gen_compare(g, ic);
      break;
    case ASSIGN: case MOVEFROMREG: case MOVETOREG: gen_assign(g, ic); break;
    case PUSH: gen_push(g, ic); break;
    case CALL: gen_call(g, ic); break;
    case ADDRESS: gen_address(g, ic); break;
    case GETRETURN: gen_getreturn(g, ic); break;
    case SETRETURN: gen_setreturn(g, ic); break;
    case CONVERT: gen_convert(g, ic); break;
    case MINUS: case BITNOT: gen_unary(g, ic); break;
    case OR: case XOR: case AND: case LSHIFT: case RSHIFT: case ADD: case SUB:
    case MULT: case DIV: case MOD: case ADDI2P: case SUBIFP: case SUBPFP:
      gen_binary(g, ic);
      break;
    default: gen_fault(ic);
  }
  release_temps(g);
  auto add = g.post_inc_add.find(ic);
  if (add != g.post_inc_add.end()) {
    gen_binary(g, add->second);
    release_temps(g);
  }
}

static void start_pass(GenContext &g, bool measuring) {
  g.measuring = measuring;
  g.pos = 0;
  g.pushed = g.pending = g.call_bytes = g.deepest = 0;
  g.cmp_type = 0;
  g.cmp_mode = CondMode::sign;
  g.cmp_branch = 0;
  g.cmp_cond = nullptr;
  g.cmp_ic = nullptr;
  g.changed[0] = g.changed[1] = 0;
  g.spilled.clear();
  for (int r = 0; r <= MAXR; r++) g.busy[r] = false, g.sign_of[r] = 0;
  label_counter = g.label_base;
  for (const IC *b : g.held_order) g.held_target[b].jump_label = new_label(g);
}

static void run_pass(GenContext &g, bool measuring) {
  start_pass(g, measuring);
  gen_prologue(g);
  for (IC *ic = g.first; ic; ic = ic->next) {
    gen_ic(g, ic);
    auto held = g.held_until.find(ic);
    if (held != g.held_until.end())
      for (int r : held->second) {
        set_busy(g, r, false);
        for (int v = 0; v <= MAXR; v++)
          if (g.sign_of[v] == r) g.sign_of[v] = 0;
      }
  }
  gen_epilogue(g);
}

// Whether the second pass could choose a short "jr": only a branch IC can,
// and only when jumps need no workaround alignment.
static bool may_branch_short(const GenContext &g) {
  if (g.wa & WA_ALIGN_JUMPS) return false;
  for (const IC *ic = g.first; ic; ic = ic->next)
    if (is_branch(ic->code)) return true;
  return false;
}

// What the first pass would leave in cmp_rejected for the second: the
// floating-point mark of the function's last TEST or COMPARE.
static bool last_compare_rejected(const GenContext &g) {
  bool rejected = false;
  for (const IC *ic = g.first; ic; ic = ic->next)
    if (ic->code == TEST || ic->code == COMPARE) rejected = is_float_code(ic->optype);
  return rejected;
}

static void init_context(GenContext &g, FILE *f, IC *first, Var *func, int64_t frame_size) {
  g.f = f;
  g.first = first;
  g.func = func;
  g.frame_size = (frame_size + 3) / 4 * 4;
  read_target_facts(&g.t);
  g.space = function_space(func);
  g.local = g.space == SPACE_GPU_LOCAL || g.space == SPACE_DSP_LOCAL;
  g.wa = g.local ? 0 : g.t.workaround;
  g.frame_reg = g.frame_base = g.t.fp;
}

void gen_code(FILE *f, IC *first, Var *func, int64_t frame_size) {
  if (debug_flags & 1) printf("gen_code()\n");
  if (!asm_peephole) asm_peephole = jrisc_peephole;
  GenContext g;
  const Var *outer = target_function;
  target_function = func;
  init_context(g, f, first, func, frame_size);
  addressing_prepass(g);
  scan_function(g);
  g.label_base = label_counter;
  if (may_branch_short(g)) run_pass(g, true);
  else g.cmp_rejected = last_compare_rejected(g);
  run_pass(g, false);
  gen_regs_changed[0] = g.changed[0];
  gen_regs_changed[1] = g.changed[1];
  target_function = outer;
}
