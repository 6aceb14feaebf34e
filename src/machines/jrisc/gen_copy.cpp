// Block copies: ASSIGN and PUSH of arrays, structs and unions (and of char
// blocks made by the builtins) as a counted load/store loop. The unit is the
// largest of 4, 2, 1 that the alignment and the size allow, so no access is
// misaligned. Source and destination addresses are copies in r30 and r28,
// the counter is r29; the operands' own registers are never modified.
#include "machines/jrisc/gen_context.h"

bool is_block_copy(const IC *ic) {
  if (ic->code != ASSIGN && ic->code != PUSH) return false;
  int c = ic->optype & NQ;
  if (c == ARRAY || c == STRUCT || c == UNION || c == VECTOR) return true;
  int64_t size = ic->code == ASSIGN ? ic->q2.value.vmax : ic->z.value.vmax;
  return c == CHAR && size != 1;
}

static int copy_unit(int64_t align, int64_t size) {
  if (align > 0 && align % 4 == 0 && size % 4 == 0) return 4;
  if (align > 0 && align % 2 == 0 && size % 2 == 0) return 2;
  return 1;
}

// Address of a memory operand into reg (the operand's object, not its value).
static void object_address(GenContext &g, int reg, const Operand &o) {
  if (o.flags & DREFOBJ) {
    if (o.flags & CONSTOBJ) {
      load_constant(g, reg, static_cast<uint64_t>(const_value(o, POINTER)));
      return;
    }
    Operand pointer = o;
    pointer.flags &= ~DREFOBJ;
    pointer.addr_mode = nullptr;
    load_value(g, reg, pointer, POINTER);
    return;
  }
  load_address(g, reg, o);
}

static void copy_loop(GenContext &g, const IC *ic, int64_t count, int unit) {
  const char *suffix = unit == 1 ? "b" : unit == 2 ? "w" : "";
  int data = temp_register(g, ic, {R28, R29, R30});
  const char *src = rname(R30), *dst = rname(R28), *cnt = rname(R29), *d = rname(data);
  emit(g, "\tmovei\t%lu,%s\n", static_cast<unsigned long>(count), cnt);
  if (g.wa & WA_ALIGN_LABELS) emit(g, "\t.p2alignw 4,0xe400\n\tnop\n");
  int loop = new_label(g);
  emit(g, "l%d:\n", loop);
  emit(g, "\tload%s\t(%s),%s\n\tstore%s\t%s,(%s)\n", suffix, src, d, suffix, d, dst);
  emit(g, "\tsubq\t1,%s\n\taddqt\t%d,%s\n", cnt, unit, src);
  if (g.wa & WA_EXTRA_NOP) {
    emit(g, "\taddqt\t%d,%s\n\tjr\tnz,l%d\n\tnop\n\tnop\n", unit, dst, loop);
  } else {
    emit(g, "\tjr\tnz,l%d\n\taddqt\t%d,%s\n# barrier\n", loop, unit, dst);
  }
}

void gen_block_copy(GenContext &g, IC *ic, int dest_ptr) {
  int64_t size = ic->code == PUSH ? ic->z.value.vmax : ic->q2.value.vmax;
  int unit = copy_unit(ic->optype2, size);
  mark_changed(g, R29);
  object_address(g, R30, ic->q1);
  if (ic->code == PUSH) {
    emit_addsub(g, "sub", ic->q2.value.vmax, g.frame_reg, R28);
    emit(g, "\tmove\t%s,%s\n", rname(g.frame_reg), rname(dest_ptr));
  } else {
    object_address(g, R28, ic->z);
  }
  if (size / unit > 0) copy_loop(g, ic, size / unit, unit);
}
