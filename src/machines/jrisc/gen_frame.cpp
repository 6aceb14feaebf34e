// The function's frame: the scan that decides what the function needs (calls,
// registers it names, the frame base), the prologue with the callee-saved
// registers and the local frame, and the epilogue with the return sequence.
#include <algorithm>
#include <cstring>

#include "machines/jrisc/gen_context.h"

// Works out which registers and what setup a function needs, then writes its entry and exit code.
// The scan walks the ICs once and collects named registers, call facts and a weight for stack
// locals in g. From these it settles the frame base and, near its end, the list of registers to
// save. Prologue and epilogue both read that list, so the scan has to run before them and the list
// must stay the same in between. The prologue also builds the return text that the epilogue
// writes.
static void note_used(GenContext &g, int reg) {
  if (reg <= 0 || reg > MAXR) return;
  g.used[reg] = true;
  if (is_pair(reg)) {
    g.used[pair_lo(reg)] = true;
    g.used[pair_hi(reg)] = true;
  }
}

// Besides noting registers, this adds up how much an index base would help. Only int and long
// locals at word-aligned offsets from 0 to 128 count: a mention at offset 8 adds 4, at 40 adds 6,
// at 100 adds 8.
static void note_operand(GenContext &g, const Operand &o) {
  if (o.flags & REGOBJ) note_used(g, o.reg);
  if ((o.flags & (VAROBJ | REGOBJ)) != VAROBJ || !o.var) return;
  const Var *v = o.var;
  if (v->storage_class != AUTO && v->storage_class != REGISTER) return;
  if (v->offset < 0 || !v->type) return;
  int c = v->type->flags & NQ;
  if (c != INT && c != LONG) return;
  int64_t off = v->offset + o.value.vmax;
  if (off < 0 || off > 128 || off % 4 != 0) return;
  g.frame_weight += off <= 32 ? 4 : off <= 64 ? 6 : 8;
}

// Matches a direct call only; a call through a pointer has DREFOBJ set and is not recognized by
// name.
static bool calls_named(const IC *ic, const char *name) {
  const Operand &q = ic->q1;
  return (q.flags & (VAROBJ | DREFOBJ)) == VAROBJ && q.var && q.var->identifier &&
         strcmp(q.var->identifier, name) == 0;
}

static void note_call(GenContext &g, const IC *ic) {
  g.max_call_args = std::max<int64_t>(g.max_call_args, ic->q2.value.vmax);
  // A va_start leaves has_calls alone, so it does not by itself rule out r14 as the frame base.
  if (is_va_start(ic)) return;
  g.has_calls = true;  // inline bodies too: they may change any scratch register
  if (!is_inline_asm_call(ic)) g.needs_r27 = true;
  if (calls_named(ic, "__allocvla") || calls_named(ic, "__allocvlagpu") ||
      calls_named(ic, "__allocvladsp"))
    g.calls_allocvla = true;
}

// Has to agree with gen_wide_binary on which operations become calls: r27 is saved on the strength
// of this answer, and a routine call needs it for the return address.
bool ic_needs_routine(const IC *ic) {
  if (!is_wide(ic->optype) || is_float_code(ic->optype)) return false;
  switch (ic->code) {
    case MULT: case DIV: case MOD: return true;
    case LSHIFT: case RSHIFT: return !is_const(ic->q2);
    default: return false;
  }
}

// One near local (weight 4) does not pay for the extra move, two (weight 8) do. r14 is taken only
// without calls, since scratch registers die there; r15 asks for 9, so three near locals (12)
// qualify.
static void choose_frame_base(GenContext &g) {
  auto available = [&](int r) { return !g.used[r] && r != g.t.sp && r != g.t.fp; };
  g.chosen_base = g.frame_reg;
  if (g.frame_weight >= 5 && !g.has_calls && available(R14))
    g.chosen_base = R14;
  else if (g.frame_weight >= 9 && available(R15))
    g.chosen_base = R15;
  else
    return;
  // Counting the base as used lets choose_saved preserve it if it is callee-saved.
  note_used(g, g.chosen_base);
}

static void choose_saved(GenContext &g) {
  g.saved.clear();
  // Going upwards keeps the list in increasing order, which fixes each register's stack slot. r27
  // joins whenever something is called, even if the target lists it as scratch or reserved.
  for (int r = R0; r <= reg_r(31); r++) {
    bool callee_saved = g.used[r] && !g.t.reserved[r] && !g.t.scratch[r];
    if (callee_saved || (r == R27 && g.needs_r27)) g.saved.push_back(r);
  }
}

// Labels that precede the padding of aligned labels (workaround bit 4), so
// that a branch can tell whether the word before its target is padding.
static void number_pad_labels(GenContext &g) {
  if (!(g.wa & WA_ALIGN_LABELS)) return;
  for (IC *ic = g.first; ic; ic = ic->next)
    if (ic->code == LABEL) g.pad_label[ic->optype] = new_label(g);
}

void scan_function(GenContext &g) {
  for (IC *ic = g.first; ic; ic = ic->next) {
    if (ic->code == CALL) note_call(g, ic);
    if (ic_needs_routine(ic)) g.needs_r27 = true;
    if (ic->code == ALLOCREG || ic->code == FREEREG) {
      note_used(g, ic->q1.reg);
      continue;
    }
    if (ic->code == GETRETURN || ic->code == SETRETURN) continue;  // return registers are scratch
    note_operand(g, ic->q1);
    note_operand(g, ic->q2);
    note_operand(g, ic->z);
  }
  // The weight, the call flag and the used registers are final only after the whole walk.
  // choose_saved reads the used registers, so a step that claims another one must come before it.
  choose_frame_base(g);
  find_switch_chains(g);
  if (opt_bits & 1) find_narrow_equalities(g), find_post_decrements(g), find_post_increments(g);
  hold_loop_targets(g);
  choose_saved(g);
  number_pad_labels(g);
  if (g.wa & WA_ALIGN_LABELS) g.start_label = new_label(g);
}

// The jump goes through r27, so the epilogue must have reloaded it by then. The nops fill the slot
// after the jump, two of them when WA_EXTRA_NOP is set.
static std::string return_sequence(const GenContext &g) {
  std::string jump = std::string("\tjump\t(") + rname(R27) + ")\n";
  const char *align = "\t.p2alignw 2,0xe400\n";
  if (g.wa & WA_ALIGN_JUMPS) return align + jump + ((g.wa & WA_EXTRA_NOP) ? "\tnop\n\tnop\n" : "\tnop\n");
  if (g.wa & WA_EXTRA_NOP) return jump + "\tnop\n\tnop\n";
  return jump + "\tnop ;bds\n";
}

static void emit_header(GenContext &g) {
  if (!g.measuring && g.f) emit_function_section(g.f, g.func);
  emit(g, "\t.align\t%s\n", (g.wa & WA_ALIGN_LABELS) ? "8" : "2");
  const Var *v = g.func;
  if (v->storage_class == STATIC) {
    emit(g, "l%ld:\n", static_cast<long>(v->offset));
  } else {
    if (!(v->flags & VAR_INLINE) || (v->flags & VAR_EXTERN_INLINE)) emit(g, "\t.global\t_%s\n", v->identifier);
    emit(g, "_%s:\n", v->identifier);
  }
  if (g.wa & WA_ALIGN_LABELS) emit(g, "l%d:\n", g.start_label);
}

// Saving through an index base needs r14 (or sp itself as r14/r15); r14 can
// serve only when it is not one of the registers being saved.
static int save_base(const GenContext &g) {
  // Returns 0 when registers are to be pushed one by one. Two registers take four instructions
  // either way; three take six as pushes but five through a base: adjust sp, copy it, three
  // stores.
  int sp = g.t.sp;
  if (sp == R14 || sp == R15) return sp;
  if (g.saved.size() < 3) return 0;
  if (std::find(g.saved.begin(), g.saved.end(), R14) != g.saved.end()) return 0;
  return R14;
}

// The index counts words, not bytes, and slot 0 uses the plain indirect form.
static std::string indexed(int base, size_t index) {
  if (index == 0) return "(" + std::string(rname(base)) + ")";
  return "(" + std::string(rname(base)) + "+" + std::to_string(index) + ")";
}

static void save_registers(GenContext &g) {
  int sp = g.t.sp, k = static_cast<int>(g.saved.size());
  if (k == 0) return;
  mark_changed(g, sp);
  int base = save_base(g);
  if (base == 0) {
    for (int r : g.saved) {
      emit(g, "\tsubq\t4,%s\n", rname(sp));
      emit(g, "\tstore\t%s,(%s)\n", rname(r), rname(sp));
    }
    return;
  }
  mark_changed(g, base);
  emit_addsub(g, "sub", 4 * k, sp, R30);
  if (base != sp) emit(g, "\tmove\t%s,%s\n", rname(sp), rname(base));
  // With three registers saved, the first goes to word 2 and the last to word 0. This is the
  // layout that the pushes above also produce.
  for (int i = 0; i < k; i++)
    emit(g, "\tstore\t%s,%s\n", rname(g.saved[i]), indexed(base, k - 1 - i).c_str());
}

static void restore_registers(GenContext &g) {
  int sp = g.t.sp, k = static_cast<int>(g.saved.size());
  if (k == 0) return;
  int base = save_base(g);
  if (base == 0) {
    // Pops run backwards because the last register pushed lies at the lowest address.
    for (int i = k - 1; i >= 0; i--) {
      emit(g, "\tload\t(%s),%s\n", rname(sp), rname(g.saved[i]));
      emit(g, "\taddq\t4,%s\n", rname(sp));
    }
    return;
  }
  // sp is raised only after all the loads, so no saved word is read from below the stack pointer.
  if (base != sp) emit(g, "\tmove\t%s,%s\n", rname(sp), rname(base));
  for (int i = k - 1; i >= 0; i--)
    emit(g, "\tload\t%s,%s\n", indexed(base, k - 1 - i).c_str(), rname(g.saved[i]));
  emit(g, "# barrier\n");
  emit_addsub(g, "add", 4 * k, sp, R30);
}

void gen_prologue(GenContext &g) {
  g.ret_seq = return_sequence(g);
  for (int r = 1; r <= MAXR; r++)
    if (g.t.reserved[r] || g.used[r]) mark_changed(g, r);
  // Until the chosen base has been loaded, the frame can only be reached through the frame
  // register.
  g.frame_base = g.frame_reg;
  emit_header(g);
  save_registers(g);
  emit_addsub(g, "sub", g.frame_size, g.frame_reg, R30);
  if (g.chosen_base != g.frame_reg) {
    emit(g, "\tmove\t%s,%s\n", rname(g.frame_reg), rname(g.chosen_base));
    mark_changed(g, g.chosen_base);
    g.busy[g.chosen_base] = true;
  }
  g.frame_base = g.chosen_base;
}

void gen_epilogue(GenContext &g) {
  g.call_bytes = 0;
  // Call arguments whose release was delayed go together with the locals: 8 pending bytes and a
  // 16-byte frame give one addition of 24.
  emit_addsub(g, "add", g.pending + g.frame_size, g.frame_reg, R30);
  g.pushed -= g.pending;
  g.pending = 0;
  // restore_registers may overwrite r14 or reload r15, so the chosen base no longer counts as the
  // frame base from here.
  g.frame_base = g.frame_reg;
  restore_registers(g);
  emit(g, "%s", g.ret_seq.c_str());
  emit(g, "# stacksize=%lu%s\n", 0UL, "+??");
}
