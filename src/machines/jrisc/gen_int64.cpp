// 64-bit values (long long, and the moves of double): register pairs hold
// the low word in the first register and the high word in the second;
// memory holds the high word first (big-endian). Addition, subtraction,
// logic, constant shifts and compares are inline carry sequences; the
// multiplication, division, remainder and variable shifts call the routines
// of runtime/int64.s, which take the first operand in r28/r29, further
// operands on the sp stack (popped by the routine) and return in r28/r29.
#include <utility>

#include "machines/jrisc/gen_context.h"

// Generates code for 8-byte values by working on two 32-bit words. Most operations bring the first
// operand into r28 (low) and r29 (high), combine it there with the second, and hand the result to
// store_wide; negation leaves its high word in r30 instead. Memory operands are reached through an
// address built in a scratch register and stepped by 4 from the high word to the low one. Compares
// and tests store no result: they leave flags and record in g which condition the following branch
// must use, so nothing may disturb the flags in between.
bool is_wide(int type) {
  int c = type & NQ;
  return c == LLONG || c == DOUBLE || c == LDOUBLE;
}

// Address of a memory operand into `reg`.
static void wide_address(GenContext &g, int reg, const Operand &o) {
  // For a dereferenced operand the address is the pointer's own value, so a copy of the operand
  // without DREFOBJ is loaded as a pointer. The caller's operand stays as it was.
  if (o.flags & DREFOBJ) {
    Operand pointer = o;
    pointer.flags &= ~DREFOBJ;
    pointer.addr_mode = nullptr;
    if (o.flags & CONSTOBJ) {
      load_constant(g, reg, static_cast<uint64_t>(const_value(o, POINTER)));
      return;
    }
    load_value(g, reg, pointer, POINTER);
    return;
  }
  load_address(g, reg, o);
}

void load_wide(GenContext &g, int lo, int hi, const Operand &o, int type) {
  if (is_reg(o)) {
    int slo = pair_lo(o.reg), shi = pair_hi(o.reg);
    if (slo == hi && shi == lo) ierror("machines/jrisc/machine");
    if (slo == hi) std::swap(slo, shi), std::swap(lo, hi);
    if (slo != lo) emit(g, "\tmove\t%s,%s\n", rname(slo), rname(lo));
    if (shi != hi) emit(g, "\tmove\t%s,%s\n", rname(shi), rname(hi));
    return;
  }
  // The constant 0x100000002 puts 2 into lo and 1 into hi.
  if (is_const(o)) {
    uint64_t v = const_value64(o, type);
    load_constant(g, lo, v & 0xffffffffu);
    load_constant(g, hi, v >> 32);
    return;
  }
  if ((o.flags & (DREFOBJ | REGOBJ)) == (DREFOBJ | REGOBJ) && o.reg == hi) {
    emit(g, "\tmove\t%s,%s\n\taddqt\t4,%s\n", rname(hi), rname(lo), rname(lo));
    emit(g, "\tload\t(%s),%s\n\tload\t(%s),%s\n", rname(lo), rname(lo), rname(hi), rname(hi));
    return;
  }
  // lo serves as the address until the end: the high word is read at the address, the low word at
  // address + 4, and that last load replaces the address. No third register is needed here.
  wide_address(g, lo, o);
  emit(g, "\tload\t(%s),%s\n\taddqt\t4,%s\n", rname(lo), rname(hi), rname(lo));
  emit(g, "\tload\t(%s),%s\n", rname(lo), rname(lo));
}

void store_wide(GenContext &g, int lo, int hi, const Operand &z) {
  if (is_reg(z)) {
    mark_changed(g, z.reg);
    int dlo = pair_lo(z.reg), dhi = pair_hi(z.reg);
    // The destination's low register still holds the high word, so that word must move out first.
    // The normal order below suits the opposite overlap, where the destination's high register
    // holds the low word.
    if (dlo == hi) {
      emit(g, "\tmove\t%s,%s\n", rname(hi), rname(dhi));
      emit(g, "\tmove\t%s,%s\n", rname(lo), rname(dlo));
      return;
    }
    if (dlo != lo) emit(g, "\tmove\t%s,%s\n", rname(lo), rname(dlo));
    if (dhi != hi) emit(g, "\tmove\t%s,%s\n", rname(hi), rname(dhi));
    return;
  }
  // The address goes in whichever code-generator register the value leaves.
  int a = lo != R30 && hi != R30 ? R30 : lo != R28 && hi != R28 ? R28 : R29;
  // The pointer register may belong to a variable, so only a copy of it is advanced to the low
  // word.
  if ((z.flags & (DREFOBJ | REGOBJ)) == (DREFOBJ | REGOBJ)) {
    emit(g, "\tstore\t%s,(%s)\n", rname(hi), rname(z.reg));
    emit(g, "\tmove\t%s,%s\n", rname(z.reg), rname(a));
  } else {
    wide_address(g, a, z);
    emit(g, "\tstore\t%s,(%s)\n", rname(hi), rname(a));
  }
  emit(g, "\taddqt\t4,%s\n\tstore\t%s,(%s)\n", rname(a), rname(lo), rname(a));
}

// Only a move with no register on either side passes through r28/r29; otherwise the pair itself is
// loaded or stored directly.
void gen_wide_assign(GenContext &g, const Operand &src, const Operand &dst, int type) {
  if (is_reg(dst)) {
    mark_changed(g, dst.reg);
    load_wide(g, pair_lo(dst.reg), pair_hi(dst.reg), src, type);
  } else if (is_reg(src)) {
    store_wide(g, pair_lo(src.reg), pair_hi(src.reg), dst);
  } else {
    load_wide(g, R28, R29, src, type);
    store_wide(g, R28, R29, dst);
  }
}

// The second operand's words: its own pair, or r30 (low) and a borrowed
// register (high).
static std::pair<int, int> second_operand(GenContext &g, const IC *ic, const Operand &o, int type) {
  // These are the operand's own registers, not copies, so callers may read them but must not
  // change them.
  if (is_reg(o)) return {pair_lo(o.reg), pair_hi(o.reg)};
  // r28 and r29 are kept out because the caller loads the first operand there next.
  int t = temp_register(g, ic, {R28, R29, R30});
  load_wide(g, R30, t, o, type);
  return {R30, t};
}

static void push_word(GenContext &g, int reg) {
  emit(g, "\tsubqt\t4,%s\n\tstore\t%s,(%s)\n", rname(g.t.sp), rname(reg), rname(g.t.sp));
}

// Signedness matters for division, remainder and right shift only; the low 64 bits of a product or
// a left shift are the same either way.
static const char *routine_name(const IC *ic) {
  bool u = ic->optype & UNSIGNED;
  switch (ic->code) {
    case MULT: return "__mulint64";
    case DIV: return u ? "__divuint64" : "__divint64";
    case MOD: return u ? "__moduint64" : "__modint64";
    case LSHIFT: return "__shlint64";
    case RSHIFT: return u ? "__shruint64" : "__shrint64";
    default: gen_fault(ic);
  }
}

// The second operand is pushed first because it passes through r28/r29, which must end up holding
// the first operand. A shift count goes as one word, the low one if the count is 64 bits wide;
// other operands go low word first, leaving the high word at the lower address.
static void call_wide_routine(GenContext &g, IC *ic) {
  mark_changed(g, g.t.sp);
  if (ic->code == LSHIFT || ic->code == RSHIFT) {
    int count_type = ic->optype2;
    if (is_wide(count_type)) {
      load_wide(g, R28, R29, ic->q2, count_type);
    } else {
      load_value(g, R28, ic->q2, count_type);
    }
    push_word(g, R28);
  } else {
    load_wide(g, R28, R29, ic->q2, ic->optype);
    push_word(g, R28);
    push_word(g, R29);
  }
  load_wide(g, R28, R29, ic->q1, ic->optype);
  call_routine(g, routine_name(ic));
}

// Expects n from 1 to 63. For n = 4, r30 takes the top 4 bits of the low word (a right shift by
// 28), which are then ORed into the shifted high word; the copy must be made before the low word
// shifts. For n = 40 the low word moves up and shifts by 8 more, and the low word becomes 0.
static void shift_left(GenContext &g, int n, int lo, int hi) {
  const char *l = rname(lo), *h = rname(hi), *t = rname(R30);
  if (n < 32) {
    emit(g, "\tmove\t%s,%s\n\tshrq\t%d,%s\n", l, t, 32 - n, t);
    emit(g, "\tshlq\t%d,%s\n\tor\t%s,%s\n\tshlq\t%d,%s\n", n, h, t, h, n, l);
    return;
  }
  emit(g, "\tmove\t%s,%s\n", l, h);
  if (n > 32) emit(g, "\tshlq\t%d,%s\n", n - 32, h);
  emit(g, "\tmoveq\t0,%s\n", l);
}

// Mirror image of shift_left, with the same range for n. At 40, the low word becomes the old high
// word shifted by 8.
static void shift_right(GenContext &g, int n, int lo, int hi, bool arithmetic) {
  const char *l = rname(lo), *h = rname(hi), *t = rname(R30);
  const char *op = arithmetic ? "sharq" : "shrq";
  if (n < 32) {
    emit(g, "\tmove\t%s,%s\n\tshlq\t%d,%s\n", h, t, 32 - n, t);
    emit(g, "\tshrq\t%d,%s\n\tor\t%s,%s\n\t%s\t%d,%s\n", n, l, t, l, op, n, h);
    return;
  }
  emit(g, "\tmove\t%s,%s\n", h, l);
  if (n > 32) emit(g, "\t%s\t%d,%s\n", op, n - 32, l);
  // The high word is now only sign: shifting by 31 leaves 0 or all ones. It had to be copied to
  // the low word first.
  if (arithmetic)
    emit(g, "\tsharq\t31,%s\n", h);
  else
    emit(g, "\tmoveq\t0,%s\n", h);
}

static void constant_shift(GenContext &g, IC *ic) {
  // The mask keeps the count within what the shift helpers handle, so 65 shifts by 1.
  int n = static_cast<int>(const_value(ic->q2, ic->optype2) & 63);
  load_wide(g, R28, R29, ic->q1, ic->optype);
  // The value is already in r28/r29, where gen_wide_binary expects the result.
  if (n == 0) return;
  if (ic->code == LSHIFT)
    shift_left(g, n, R28, R29);
  else
    shift_right(g, n, R28, R29, !(ic->optype & UNSIGNED));
}

static void word_ops(GenContext &g, IC *ic) {
  auto [blo, bhi] = second_operand(g, ic, ic->q2, ic->optype);
  load_wide(g, R28, R29, ic->q1, ic->optype);
  const char *op_lo = nullptr, *op_hi = nullptr;
  switch (ic->code) {
    case ADD: op_lo = "add", op_hi = "addc"; break;
    case SUB: op_lo = "sub", op_hi = "subc"; break;
    case AND: op_lo = op_hi = "and"; break;
    case OR: op_lo = op_hi = "or"; break;
    case XOR: op_lo = op_hi = "xor"; break;
    default: gen_fault(ic);
  }
  // The low words go first because addc and subc take the carry they leave; nothing that changes C
  // may come between. Adding 1 to 0xffffffff gives a low word of 0 with carry, and a high word of
  // 1.
  emit(g, "\t%s\t%s,%s\n", op_lo, rname(blo), rname(R28));
  emit(g, "\t%s\t%s,%s\n", op_hi, rname(bhi), rname(R29));
}

void gen_wide_binary(GenContext &g, IC *ic) {
  switch (ic->code) {
    case ADD: case SUB: case AND: case OR: case XOR: word_ops(g, ic); break;
    case LSHIFT: case RSHIFT:
      if (is_const(ic->q2))
        constant_shift(g, ic);
      else
        call_wide_routine(g, ic);
      break;
    case MULT: case DIV: case MOD: call_wide_routine(g, ic); break;
    default: gen_fault(ic);
  }
  // Inline sequences and support routines alike leave their result in r28/r29, so one store serves
  // them all.
  store_wide(g, R28, R29, ic->z);
}

void gen_wide_unary(GenContext &g, IC *ic) {
  load_wide(g, R28, R29, ic->q1, ic->optype);
  if (ic->code == BITNOT) {
    emit(g, "\tnot\t%s\n\tnot\t%s\n", rname(R28), rname(R29));
    store_wide(g, R28, R29, ic->z);
    return;
  }
  // neg leaves the borrow of 0 - low in C; moveq keeps the flags. No
  // fourth register: the allocator may hold every other one over this IC.
  emit(g, "\tneg\t%s\n\tmoveq\t0,%s\n", rname(R28), rname(R30));
  // Computes 0 - high - borrow in r30. For the value 1, the low word becomes 0xffffffff with a
  // borrow and the high word 0 - 0 - 1, also 0xffffffff.
  emit(g, "\tsubc\t%s,%s\n", rname(R29), rname(R30));
  // With r28 and r30 both holding the result, store_wide falls back on r29 for a memory address;
  // the old high word there is no longer needed.
  store_wide(g, R28, R30, ic->z);
}

// The low word of a 64-bit operand into reg.
static void load_low_word(GenContext &g, int reg, const Operand &o, int type) {
  if (is_reg(o)) {
    if (pair_lo(o.reg) != reg) emit(g, "\tmove\t%s,%s\n", rname(pair_lo(o.reg)), rname(reg));
    return;
  }
  if (is_const(o)) {
    load_constant(g, reg, const_value64(o, type) & 0xffffffffu);
    return;
  }
  // The low word lies 4 bytes into the object, and reg doubles as scratch for the address because
  // the load overwrites it anyway.
  std::string ref = mem_ref(g, o, 4, 4, reg);
  emit(g, "\tload\t%s,%s\n", ref.c_str(), rname(reg));
}

void gen_wide_convert(GenContext &g, IC *ic) {
  int to = ic->optype, from = ic->optype2;
  if (is_wide(to) && is_wide(from)) {
    gen_wide_assign(g, ic->q1, ic->z, to);
    return;
  }
  if (is_wide(from)) {
    // A single destination register receives the low word directly; for a destination in memory it
    // passes through r30.
    int zreg = is_reg(ic->z) && !is_pair(ic->z.reg) ? ic->z.reg : R30;
    load_low_word(g, zreg, ic->q1, from);
    store_value(g, zreg, ic->z, to);
    return;
  }
  int size = op_size(from);
  // Bool and pointer types extend with zeros even when their type code lacks the UNSIGNED bit.
  bool is_unsigned = (from & UNSIGNED) || (from & NQ) == BOOL || (from & NQ) == POINTER;
  load_value(g, R28, ic->q1, from);
  // The upper bits of a narrow value in a register are not relied on, so it is extended again; an
  // unsigned value from memory skips this. A signed char 0xff is shifted left by 24 and back
  // arithmetically, giving 0xffffffff.
  if (size < 4 && (!is_unsigned || is_reg(ic->q1))) {
    int bits = 32 - 8 * size;
    emit(g, "\tshlq\t%d,%s\n\t%s\t%d,%s\n", bits, rname(R28), is_unsigned ? "shrq" : "sharq", bits,
         rname(R28));
  }
  if (is_unsigned) {
    emit(g, "\tmoveq\t0,%s\n", rname(R29));
  } else {
    // The high word repeats the sign bit of the low word, so -1 becomes all ones in both.
    emit(g, "\tmove\t%s,%s\n\tsharq\t31,%s\n", rname(R28), rname(R29), rname(R29));
  }
  store_wide(g, R28, R29, ic->z);
}

static Operand zero_operand() {
  Operand o{};
  o.flags = CONSTOBJ;
  o.value.vllong = 0;
  return o;
}

static void equality(GenContext &g, const IC *ic, const Operand &a, const Operand &b, int type) {
  auto [blo, bhi] = second_operand(g, ic, b, type);
  load_wide(g, R28, R29, a, type);
  // Each xor is zero only if its two words match, so the OR of both sets Z exactly when the 64-bit
  // values are equal. Only r28 and r29 are changed.
  emit(g, "\txor\t%s,%s\n\txor\t%s,%s\n", rname(blo), rname(R28), rname(bhi), rname(R29));
  emit(g, "\tor\t%s,%s\n", rname(R28), rname(R29));
}

// Flags for a < b: C after the borrow chain; signed values compare as
// unsigned ones with the sign bits flipped.
static void less_than(GenContext &g, const IC *ic, const Operand &a, const Operand &b, int type) {
  auto [blo, bhi] = second_operand(g, ic, b, type);
  load_wide(g, R28, R29, a, type);
  if (!(type & UNSIGNED)) {
    int s = temp_register(g, ic, {R28, R29, R30, blo, bhi});
    int flipped = bhi;
    // A register operand still belongs to its variable, so its high word is flipped in a copy; a
    // borrowed register can be flipped in place.
    if (is_reg(b)) {
      flipped = temp_register(g, ic, {R28, R29, R30, blo, bhi, s});
      emit(g, "\tmove\t%s,%s\n", rname(bhi), rname(flipped));
    }
    // Rotating 1 right by one bit gives 0x80000000, the mask for the sign bit.
    emit(g, "\tmoveq\t1,%s\n\trorq\t1,%s\n", rname(s), rname(s));
    emit(g, "\txor\t%s,%s\n\txor\t%s,%s\n", rname(s), rname(R29), rname(s), rname(flipped));
    bhi = flipped;
  }
  // Computes a - b for its borrow alone. With a = -1 and b = 1, the flipped high words are
  // 0x7fffffff and 0x80000000, so C is set and a < b holds. Z would reflect only the high words,
  // which is why the flags serve just the one branch they were made for.
  emit(g, "\tcmp\t%s,%s\n\tsubc\t%s,%s\n", rname(blo), rname(R28), rname(bhi), rname(R29));
}

static void wide_relation(GenContext &g, IC *ic, const Operand &a, const Operand &b, int type, int branch) {
  g.cmp_type = type;
  g.cmp_mode = CondMode::only;
  g.cmp_branch = branch;
  switch (branch) {
    // No branch uses the flags (a volatile compare kept for its reads):
    // the operands are still read, as an equality test would.
    case 0: equality(g, ic, a, b, type); return;
    case BEQ: equality(g, ic, a, b, type), g.cmp_cond = "z"; return;
    case BNE: equality(g, ic, a, b, type), g.cmp_cond = "nz"; return;
    case BLT: less_than(g, ic, a, b, type), g.cmp_cond = "lo"; return;
    case BGE: less_than(g, ic, a, b, type), g.cmp_cond = "hs"; return;
    // a > b is tested as b < a, and a <= b as its opposite, because C alone cannot separate equal
    // from greater.
    case BGT: less_than(g, ic, b, a, type), g.cmp_cond = "lo"; return;
    case BLE: less_than(g, ic, b, a, type), g.cmp_cond = "hs"; return;
    default: gen_fault(ic);
  }
}

void gen_wide_compare(GenContext &g, IC *ic, int branch) {
  if (is_float_code(ic->optype)) return float_not_supported(g, ic, "comparison");
  wide_relation(g, ic, ic->q1, ic->q2, ic->optype, branch);
}

void gen_wide_test(GenContext &g, IC *ic, int branch) {
  if (is_float_code(ic->optype)) return float_not_supported(g, ic, "comparison");
  bool is_signed = !(ic->optype & UNSIGNED);
  // Against zero the sign bit decides, and it sits in the high word, so one test of r29 is enough.
  if (is_signed && (branch == BLT || branch == BGE)) {
    load_wide(g, R28, R29, ic->q1, ic->optype);
    emit(g, "\tcmpq\t0,%s ;tst\n", rname(R29));
    g.cmp_type = ic->optype;
    g.cmp_mode = CondMode::sign;
    g.cmp_branch = branch;
    g.cmp_cond = nullptr;
    return;
  }
  // These two need the sign and whether the value is zero, which no single word shows, so the test
  // becomes a full compare with 0.
  if (is_signed && (branch == BGT || branch == BLE)) {
    wide_relation(g, ic, ic->q1, zero_operand(), ic->optype, branch);
    return;
  }
  load_wide(g, R28, R29, ic->q1, ic->optype);
  emit(g, "\tor\t%s,%s\n", rname(R28), rname(R29));
  // The OR is zero only if both words are, and its N flag is not the value's sign. Adding UNSIGNED
  // makes the branch treat the value as one where only Z matters: unsigned x > 0 is simply x != 0.
  g.cmp_type = ic->optype | UNSIGNED;
  g.cmp_mode = CondMode::zero;
  g.cmp_branch = branch;
  g.cmp_cond = nullptr;
}
