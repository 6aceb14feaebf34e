// Calls and their arguments: PUSH onto the frame register's stack, the call
// sequence with its return address for every workaround combination, the
// delayed release of argument space, "__va_start", inline-assembly bodies,
// and the calls of the code generator's own support routines.
#include <cstring>
#include <string>

#include "machines/jrisc/gen_context.h"

static const Var *named_callee(const IC *ic) {
  const Operand &q = ic->q1;
  if ((q.flags & (VAROBJ | DREFOBJ)) != VAROBJ || !q.var) return nullptr;
  return q.var;
}

bool is_va_start(const IC *ic) {
  const Var *v = named_callee(ic);
  return v && v->identifier && strcmp(v->identifier, "__va_start") == 0;
}

bool is_inline_asm_call(const IC *ic) {
  const Var *v = named_callee(ic);
  return v && v->fi && v->fi->inline_asm;
}

void release_pending(GenContext &g) {
  if (g.call_bytes != 0 || g.pending == 0) return;
  emit_addsub(g, "add", g.pending, g.frame_reg, R30);
  g.pushed -= g.pending;
  g.pending = 0;
}

static void lower_frame(GenContext &g, int64_t bytes, int busy_reg) {
  emit_addsub(g, "sub", bytes, g.frame_reg, busy_reg == R30 ? R28 : R30);
}

static void note_push(GenContext &g, int64_t bytes) {
  g.pushed += bytes;
  g.call_bytes += bytes;
  if (g.pushed > g.deepest) g.deepest = g.pushed;
}

static Operand frame_top(const GenContext &g) {
  Operand o{};
  o.flags = REGOBJ | DREFOBJ;
  o.reg = g.frame_reg;
  o.dtype = POINTER;
  return o;
}

// A char or short argument is stored as a whole long: its value then lies in
// the last bytes of the slot, where the callee reads it (big-endian).
void gen_push(GenContext &g, IC *ic) {
  int64_t bytes = ic->q2.value.vmax;
  int type = ic->optype;
  if (!ic->q1.flags) {
    lower_frame(g, bytes, 0);
  } else if (is_block_copy(ic)) {
    gen_block_copy(g, ic, R28);
  } else if (is_wide(type)) {
    load_wide(g, R28, R29, ic->q1, type);
    lower_frame(g, bytes, R30);
    store_wide(g, R28, R29, frame_top(g));
  } else {
    int reg = is_reg(ic->q1) && !is_pair(ic->q1.reg) ? ic->q1.reg : R30;
    load_value(g, reg, ic->q1, type);
    lower_frame(g, bytes, reg);
    bool narrow = op_size(type) < 4 && bytes >= 4;
    int store_type = narrow ? INT : type;
    if (narrow && bytes > 4) ierror("machines/jrisc/machine");
    store_value(g, reg, frame_top(g), store_type);
  }
  note_push(g, bytes);
}

static bool in_register(int type, int *used, int limit) {
  switch (type & NQ) {
    case CHAR: case SHORT: case INT: case LONG: case FLOAT: case POINTER: case ENUM: case BOOL:
      if (*used < limit) {
        (*used)++;
        return true;
      }
      return false;
    default: return false;
  }
}

static int64_t slot_bytes(int64_t size) { return (size + 3) / 4 * 4; }

// Stack bytes of the named parameters (and of a hidden result pointer).
static int64_t named_stack_bytes(const GenContext &g) {
  const Type *ft = g.func->type;
  if (!ft) return 0;
  int used = 0;
  int64_t bytes = 0;
  if (ft->next) {
    int rc = ft->next->flags & NQ;
    if ((rc == STRUCT || rc == UNION || rc == LLONG) && !in_register(POINTER, &used, g.t.gpr_args))
      bytes += 4;
  }
  const StructDecl *params = ft->members;
  for (int i = 0; params && i < params->count; i++) {
    const Type *t = params->members[i].type;
    if (!t || (t->flags & NQ) == VOID) continue;
    if (!in_register(t->flags, &used, g.t.gpr_args)) bytes += slot_bytes(type_size(t));
  }
  return bytes;
}

static void gen_va_start(GenContext &g) {
  emit(g, "\tmove\t%s,%s\n", rname(g.frame_base), rname(R0));
  int64_t pushed = g.frame_base == g.frame_reg ? g.pushed : 0;  // r14/r15 do not move
  emit_addsub(g, "add", g.frame_size + pushed + named_stack_bytes(g), R0, R30);
  mark_changed(g, R0);
}

static void gen_inline_body(GenContext &g, const char *text) {
  if (g.measuring) {
    for (const char *p = text; *p; p++)
      if (*p == '\n') g.pos += 6;
    g.pos += 6;
    return;
  }
  if (g.f) asm_emit_inline(g.f, text);
}

// move pc / jump with the return address landing right after the delay
// slot. Under the long-word alignment of jumps alone the alignment goes
// before "move pc" and exactly one setup instruction of 2 mod 4 bytes (the
// target's movei, or a nop) sits between it and the jump.
static void call_sequence(GenContext &g, const std::string &symbol, int target) {
  const char *ra = rname(R27);
  const char *align = "\t.p2alignw 2,0xe400\n";
  bool bit1 = g.wa & WA_ALIGN_JUMPS, bit2 = g.wa & WA_EXTRA_NOP;
  if (!symbol.empty() && !(bit1 && !bit2)) emit(g, "\tmovei\t%s,%s\n", symbol.c_str(), rname(target));
  mark_changed(g, R27);
  mark_changed(g, target);
  if (bit2) {
    if (bit1) emit(g, "%s", align);
    emit(g, "\tmove\tpc,%s\n\taddq\t8,%s\n", ra, ra);
    emit(g, "\tjump\t(%s)\n\tnop\n\tnop\n", rname(target));
    return;
  }
  if (bit1) {
    emit(g, "%s\tmove\tpc,%s\n", align, ra);
    int setup = 2;
    if (symbol.empty()) {
      emit(g, "\tnop\n");
    } else {
      emit(g, "\tmovei\t%s,%s\n", symbol.c_str(), rname(target));
      setup = 6;
    }
    emit(g, "\tjump\t(%s)\n\taddq\t%d,%s\n# barrier\n", rname(target), 6 + setup, ra);
    return;
  }
  emit(g, "\tmove\tpc,%s\n\tjump\t(%s)\n\taddq\t6,%s\n# barrier\n", ra, rname(target), ra);
}

void call_routine(GenContext &g, const char *name) {
  call_sequence(g, std::string("_") + name, R30);
  mark_changed(g, R28);
  mark_changed(g, R29);
}

static void note_clobbers(GenContext &g, const IC *ic) {
  const Var *v = named_callee(ic);
  if (v && v->fi && (v->fi->fi_flags & FI_ALL_REGS)) {
    for (int r = 1; r <= MAXR; r++)
      if (fi_reg_changed(v->fi, r)) mark_changed(g, r);
    return;
  }
  for (int r = 1; r <= MAXR; r++)
    if (g.t.scratch[r]) mark_changed(g, r);
}

static void release_call_args(GenContext &g, int64_t bytes) {
  g.call_bytes -= bytes;
  g.pending += bytes;
  if (g.t.no_delayed_popping || g.calls_allocvla || g.pushed > g.pending) {
    emit_addsub(g, "add", bytes, g.frame_reg, R30);
    g.pending -= bytes;
    g.pushed -= bytes;
  }
}

static int bank_of_var(const Var *v) { return v && v->vattr ? bank_of(v->vattr) : -1; }

// A callee in another local-memory bank goes through the bank switcher,
// with its address in register gpr-args+2 and the bank number in r28.
static bool gen_banked_call(GenContext &g, const Var *callee) {
  int bank = bank_of_var(callee);
  if (bank < 0 || bank == bank_of_var(g.func)) return false;
  int addr_reg = g.t.gpr_args + 2;
  emit(g, "\tmovei\t%s,%s\n", symbol_of(g, callee, 0).c_str(), rname(addr_reg));
  emit(g, "\tmove%c\t%d,%s\n", bank < 32 ? 'q' : 'i', bank, rname(R28));
  mark_changed(g, addr_reg);
  mark_changed(g, R28);
  const char *core = function_space(callee) == SPACE_GPU_LOCAL ? "gpu" : "dsp";
  call_sequence(g, std::string("___") + core + "callbanked", R30);
  return true;
}

void gen_call(GenContext &g, IC *ic) {
  int64_t bytes = ic->q2.value.vmax;
  if (is_va_start(ic)) {
    gen_va_start(g);
  } else if (is_inline_asm_call(ic)) {
    gen_inline_body(g, named_callee(ic)->fi->inline_asm);
    note_clobbers(g, ic);
  } else {
    const Operand &q = ic->q1;
    if ((q.flags & (REGOBJ | DREFOBJ)) == (REGOBJ | DREFOBJ)) {
      call_sequence(g, "", q.reg);
    } else if (q.flags & DREFOBJ) {
      Operand pointer = q;
      pointer.flags &= ~DREFOBJ;
      load_value(g, R30, pointer, POINTER);
      call_sequence(g, "", R30);
    } else if (!gen_banked_call(g, q.var)) {
      call_sequence(g, symbol_of(g, q.var, 0), R30);
    }
    note_clobbers(g, ic);
  }
  if (bytes) release_call_args(g, bytes);
}
