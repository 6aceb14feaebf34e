// Moves and 32-bit arithmetic in the two-address form of JRISC: the source
// is loaded into the destination register (zreg), combined with the second
// operand, and stored. 64-bit values go to gen_int64.cpp; floating-point
// arithmetic is refused with a user error.
#include <utility>

#include "machines/jrisc/gen_context.h"

// The register that receives q1 and then the result. q2 is read after q1 is
// loaded, and z's address after the operation, so neither may go through it
// (q2 = (r0) with the result in r0 would read through q1's value).
int choose_zreg(const IC *ic) {
  if (is_reg(ic->z) && !operand_mentions(ic->q2, ic->z.reg) && !is_pair(ic->z.reg)) return ic->z.reg;
  if (is_reg(ic->q1) && !is_pair(ic->q1.reg)) {
    int r = ic->q1.reg;
    if (ic->code == COMPARE || ic->code == TEST) return r;
    if (!operand_mentions(ic->q2, r) && !operand_mentions(ic->z, r) && reg_free_after(ic, r)) return r;
  }
  return R30;
}

// The type of q1: pointer arithmetic and conversions name it in optype2.
static int q1_type(const IC *ic) {
  switch (ic->code) {
    case ADDI2P: case SUBIFP: case SUBPFP: case CONVERT: return ic->optype2;
    default: return ic->optype;
  }
}

static int q2_type(const IC *ic) {
  switch (ic->code) {
    case LSHIFT: case RSHIFT: case SUBPFP: return ic->optype2;
    default: return ic->optype;
  }
}

void gen_assign(GenContext &g, IC *ic) {
  // Register saves move 4-byte ints, or both words of a pair.
  int type = ic->optype;
  if (ic->code != ASSIGN) type = (is_reg(ic->q1) && is_pair(ic->q1.reg)) || (is_reg(ic->z) && is_pair(ic->z.reg)) ? LLONG : INT;
  if (ic->code == ASSIGN && is_block_copy(ic)) {
    gen_block_copy(g, ic, 0);
    return;
  }
  if (is_wide(type)) {
    gen_wide_assign(g, ic->q1, ic->z, type);
    return;
  }
  if (is_reg(ic->q1) && !is_pair(ic->q1.reg)) {
    store_value(g, ic->q1.reg, ic->z, type);
    return;
  }
  int zreg = choose_zreg(ic);
  load_value(g, zreg, ic->q1, type);
  store_value(g, zreg, ic->z, type);
}

static const char *float_name(int code) {
  switch (code) {
    case ADD: return "addition";
    case SUB: return "subtraction";
    case MULT: return "multiplication";
    case DIV: return "division";
    case MINUS: return "negation";
    case TEST: case COMPARE: return "comparison";
    case CONVERT: return "conversion";
    default: return "arithmetic";
  }
}

void gen_unary(GenContext &g, IC *ic) {
  if (is_float_code(ic->optype)) return float_not_supported(g, ic, float_name(ic->code));
  if (is_wide(ic->optype)) return gen_wide_unary(g, ic);
  int zreg = choose_zreg(ic);
  load_value(g, zreg, ic->q1, ic->optype);
  emit(g, "\t%s\t%s\n", ic->code == MINUS ? "neg" : "not", rname(zreg));
  store_value(g, zreg, ic->z, ic->optype);
}

void gen_address(GenContext &g, IC *ic) {
  int zreg = choose_zreg(ic);
  load_address(g, zreg, ic->q1);
  store_value(g, zreg, ic->z, POINTER);
}

void gen_getreturn(GenContext &g, IC *ic) {
  int reg = ic->q1.reg;
  if (reg == 0 || !ic->z.flags) return;
  if (is_wide(ic->optype)) {
    store_wide(g, pair_lo(reg), pair_hi(reg), ic->z);
    return;
  }
  if (is_pair(reg)) reg = pair_lo(reg);
  store_value(g, reg, ic->z, ic->optype);
}

void gen_setreturn(GenContext &g, IC *ic) {
  int reg = ic->z.reg;
  if (reg == 0) return;
  mark_changed(g, reg);
  if (is_wide(ic->optype)) {
    load_wide(g, pair_lo(reg), pair_hi(reg), ic->q1, ic->optype);
    return;
  }
  if (is_pair(reg)) reg = pair_lo(reg);
  load_value(g, reg, ic->q1, ic->optype);
}

// Sign- or zero-extends the low `size` bytes of reg.
static void extend(GenContext &g, int reg, int size, bool is_unsigned) {
  if (size >= 4) return;
  int bits = 32 - 8 * size;
  emit(g, "\tshlq\t%d,%s\n", bits, rname(reg));
  emit(g, "\t%s\t%d,%s\n", is_unsigned ? "shrq" : "sharq", bits, rname(reg));
}

void gen_convert(GenContext &g, IC *ic) {
  int to = ic->optype, from = ic->optype2;
  if (is_float_code(to) || is_float_code(from)) return float_not_supported(g, ic, "conversion");
  if (is_wide(to) || is_wide(from)) return gen_wide_convert(g, ic);
  int to_size = op_size(to), from_size = op_size(from);
  if (to_size == from_size) {
    ic->code = ASSIGN;
    ic->q2.flags = 0;
    ic->q2.value.vmax = to_size;
    ic->optype2 = 4;
    gen_assign(g, ic);
    return;
  }
  int zreg = choose_zreg(ic);
  bool from_reg = is_reg(ic->q1);
  load_value(g, zreg, ic->q1, from);
  if (to_size > from_size || is_reg(ic->z)) {
    bool is_unsigned = (from & UNSIGNED) || (from & NQ) == BOOL;
    if ((!is_unsigned || from_reg) && !g.zero_extended.count(ic)) extend(g, zreg, from_size, is_unsigned);
  }
  store_value(g, zreg, ic->z, to);
}

// Operands exchanged so that the destination register is combined with the
// other operand (JRISC writes the second operand).
static void commute_if_needed(IC *ic) {
  switch (ic->code) {
    case OR: case XOR: case AND: case ADD: case MULT: break;
    case ADDI2P:
      if (op_size(ic->optype) != 4) return;
      break;
    default: return;
  }
  if (is_reg(ic->z) && operand_mentions(ic->q2, ic->z.reg) && !operand_mentions(ic->q1, ic->z.reg))
    std::swap(ic->q1, ic->q2);
  else if (ic->code == MULT && is_const(ic->q1) && !is_const(ic->q2) &&
           !(is_reg(ic->z) && operand_mentions(ic->q2, ic->z.reg)))
    std::swap(ic->q1, ic->q2);  // the factor as q2, for the constant forms
}

static bool is_shift(int code) { return code == LSHIFT || code == RSHIFT; }

// A constant q2 the quick forms take directly, or 0.
static int64_t quick_constant(const IC *ic) {
  if (!is_const(ic->q2) || op_size(ic->optype) > 4) return 0;
  int64_t c = const_value(ic->q2, q2_type(ic));
  switch (ic->code) {
    case LSHIFT: case RSHIFT: return c >= 1 && c <= 31 ? c : 0;
    case ADD: case SUB: case ADDI2P: case SUBIFP: case SUBPFP:
      return (c >= 1 && c <= 32) || (c >= -32 && c <= -1) ? c : 0;
    default: return 0;
  }
}

static const char *mnemonic(const IC *ic) {
  bool is_unsigned = ic->optype & UNSIGNED;
  switch (ic->code) {
    case OR: return "or";
    case XOR: return "xor";
    case AND: return "and";
    case LSHIFT: return "shl";
    case RSHIFT: return is_unsigned ? "shr" : "shar";
    case ADD: case ADDI2P: return "add";
    case SUB: case SUBIFP: case SUBPFP: return "sub";
    default: return "";
  }
}

static void emit_quick(GenContext &g, const IC *ic, int64_t c, int zreg) {
  const char *op = mnemonic(ic);
  if (c < 0) op = op[0] == 'a' ? "sub" : "add";
  emit(g, "\t%sq\t%ld,%s\n", op, static_cast<long>(c < 0 ? -c : c), rname(zreg));
}

// The count register of a left shift is negated: a negative count shifts left.
static void emit_shift(GenContext &g, const IC *ic, int count, bool count_is_copy, int zreg) {
  if (ic->code == LSHIFT) {
    if (!count_is_copy && !reg_free_after(ic, count)) {
      int copy = zreg == R30 ? R28 : R30;
      emit(g, "\tmove\t%s,%s\n", rname(count), rname(copy));
      count = copy;
    }
    emit(g, "\tneg\t%s\n", rname(count));
  }
  bool arithmetic = ic->code == RSHIFT && !(ic->optype & UNSIGNED);
  emit(g, "\t%s\t%s,%s\n", arithmetic ? "sha" : "sh", rname(count), rname(zreg));
}

// 32x32 multiplication from the 16x16 multiplier:
// a*b = al*bl + ((ah*bl + al*bh) << 16), the same for signed and unsigned.
static void emit_mult32(GenContext &g, const IC *ic, int b, int zreg) {
  int t1 = R29;
  int t2 = temp_register(g, ic, {zreg, b, R28, R29, R30});
  const char *a = rname(zreg), *bn = rname(b), *n1 = rname(t1), *n2 = rname(t2);
  emit(g, "\tmove\t%s,%s\n\tshrq\t16,%s\n\tmult\t%s,%s\n", a, n1, n1, bn, n1);
  emit(g, "\tmove\t%s,%s\n\tshrq\t16,%s\n\tmult\t%s,%s\n", bn, n2, n2, a, n2);
  emit(g, "\tadd\t%s,%s\n\tshlq\t16,%s\n", n2, n1, n1);
  emit(g, "\tmult\t%s,%s\n\tadd\t%s,%s\n", bn, a, n1, a);
}

// Multiplication by a constant: shifts and adds when the factor has at most
// two bits (or is 2^k - 2^j), one 16-bit product pair when it fits 16 bits,
// negated for a negative factor; false when neither fits.
static bool emit_mult_const(GenContext &g, uint32_t c, int zreg) {
  if (!cheap_multiplier(c)) return false;
  const char *a = rname(zreg), *t = rname(R29);
  if (c == 0) {
    emit(g, "\tmoveq\t0,%s\n", a);
    return true;
  }
  auto shift = [&](int k, const char *r) {
    if (k > 0) emit(g, "\tshlq\t%d,%s\n", k, r);
  };
  for (bool negate : {false, true}) {
    uint32_t m = negate ? 0u - c : c;
    int j = __builtin_ctz(m);
    uint32_t odd = m >> j;  // m = odd << j
    if (odd == 0xFFFFFFFFu) continue;  // -1: negated 1
    if ((odd & (odd - 1)) == 0 || ((odd - 1) & (odd - 2)) == 0 || ((odd + 1) & odd) == 0) {
      shift(j, a);
      if (odd != 1) {
        bool minus = ((odd - 1) & (odd - 2)) != 0;  // odd = 2^k - 1
        int k = __builtin_ctz(minus ? odd + 1 : odd - 1);
        emit(g, "\tmove\t%s,%s\n", a, t);
        shift(k, a);
        emit(g, "\t%s\t%s,%s\n", minus ? "sub" : "add", t, a);
      }
      if (negate) emit(g, "\tneg\t%s\n", a);
      return true;
    }
  }
  // a*c = al*c + ((ah*c) << 16)
  load_constant(g, R28, c);
  emit(g, "\tmove\t%s,%s\n\tshrq\t16,%s\n\tmult\t%s,%s\n\tshlq\t16,%s\n", a, t, t, rname(R28), t, t);
  emit(g, "\tmult\t%s,%s\n\tadd\t%s,%s\n", rname(R28), a, t, a);
  return true;
}

// Unsigned remainder from the divider's remainder register: the register
// holds the remainder when the quotient is odd, else remainder - divisor.
static void emit_hw_remainder(GenContext &g, int divisor, int zreg) {
  const char *z = rname(zreg);
  long remain = g.space == SPACE_DSP_LOCAL || g.space == SPACE_DSP_MAIN ? 0xF1A11C : 0xF0211C;
  emit(g, "\tdiv\t%s,%s\n\tor\t%s,%s\n", rname(divisor), z, z, z);
  emit(g, "\tbtst\t0,%s\n", z);
  emit(g, "\tmovei\t%ld,%s\n\tload\t(%s),%s\n", remain, z, z, z);
  int skip = new_label(g);
  if (g.wa & WA_ALIGN_JUMPS) emit(g, "\t.p2alignw 2,0xe400\n");
  emit(g, "\tjr\tnz,l%d\n\tnop\n", skip);
  if (g.wa & WA_EXTRA_NOP) emit(g, "\tnop\n");
  emit(g, "\tadd\t%s,%s\n", rname(divisor), z);
  emit(g, "l%d:\n", skip);
}

// Signed division and remainder on the unsigned divider: the magnitudes are
// divided and the sign applied with (x ^ s) - s.
static void emit_signed_divmod(GenContext &g, const IC *ic, int b, int zreg) {
  int sign = R29;
  int mag = temp_register(g, ic, {zreg, b, R28, R29, R30});
  const char *z = rname(zreg), *s = rname(sign), *m = rname(mag);
  emit(g, "\tmove\t%s,%s\n", z, s);
  if (ic->code == DIV) emit(g, "\txor\t%s,%s\n", rname(b), s);
  emit(g, "\tsharq\t31,%s\n\tabs\t%s\n\tmove\t%s,%s\n\tabs\t%s\n", s, z, rname(b), m, m);
  if (ic->code == DIV)
    emit(g, "\tdiv\t%s,%s\n\tor\t%s,%s\n", m, z, z, z);
  else
    emit_hw_remainder(g, mag, zreg);
  emit(g, "\txor\t%s,%s\n\tsub\t%s,%s\n", s, z, s, z);
}

// Remainder by a constant c != 0 without the remainder register: x - (x / c) * c
// on the magnitudes, the sign of x applied to a signed result. False when
// the product would need the general multiplication.
static bool emit_mod_const(GenContext &g, const IC *ic, int64_t c, int zreg) {
  bool is_unsigned = ic->optype & UNSIGNED;
  uint32_t m = is_unsigned ? static_cast<uint32_t>(c) : static_cast<uint32_t>(c < 0 ? -c : c);
  if (m == 0 || !cheap_multiplier(m)) return false;
  const char *z = rname(zreg);
  if ((m & (m - 1)) == 0 && is_unsigned) {  // a mask
    load_constant(g, R28, m - 1);
    emit(g, "\tand\t%s,%s\n", rname(R28), z);
    return true;
  }
  int q = temp_register(g, ic, {zreg, R28, R29, R30});
  int mag = zreg;  // the dividend's magnitude
  if (!is_unsigned) {
    mag = temp_register(g, ic, {zreg, q, R28, R29, R30});
    emit(g, "\tmove\t%s,%s\n\tabs\t%s\n", z, rname(mag), rname(mag));
  }
  load_constant(g, R28, m);
  emit(g, "\tmove\t%s,%s\n\tdiv\t%s,%s\n\tor\t%s,%s\n", rname(mag), rname(q), rname(R28), rname(q),
       rname(q), rname(q));
  emit_mult_const(g, m, q);
  emit(g, "\tsub\t%s,%s\n", rname(q), rname(mag));
  if (!is_unsigned) {  // (r ^ s) - s with s the sign of x
    emit(g, "\tsharq\t31,%s\n\txor\t%s,%s\n\tsub\t%s,%s\n\tmove\t%s,%s\n", z, z, rname(mag), z,
         rname(mag), rname(mag), z);
  }
  return true;
}

static void emit_divmod(GenContext &g, const IC *ic, int b, int zreg) {
  if (!(ic->optype & UNSIGNED)) return emit_signed_divmod(g, ic, b, zreg);
  if (ic->code == MOD) return emit_hw_remainder(g, b, zreg);
  emit(g, "\tdiv\t%s,%s\n\tor\t%s,%s\n", rname(b), rname(zreg), rname(zreg), rname(zreg));
}

// Narrow right shifts act on the value of the narrow type, not on the
// register's upper bits.
static void widen_for_shift(GenContext &g, const IC *ic, int zreg) {
  int size = op_size(ic->optype);
  if (ic->code == RSHIFT && size < 4) extend(g, zreg, size, ic->optype & UNSIGNED);
}

void gen_binary(GenContext &g, IC *ic) {
  if (is_float_code(ic->optype)) return float_not_supported(g, ic, float_name(ic->code));
  if (is_wide(ic->optype)) return gen_wide_binary(g, ic);
  commute_if_needed(ic);
  int zreg = choose_zreg(ic);
  load_value(g, zreg, ic->q1, q1_type(ic));
  widen_for_shift(g, ic, zreg);
  if (is_const(ic->q2) && const_value(ic->q2, q2_type(ic)) == 0 &&
      (is_shift(ic->code) || ic->code == ADD || ic->code == SUB || ic->code == ADDI2P ||
       ic->code == SUBIFP || ic->code == OR || ic->code == XOR)) {
    store_value(g, zreg, ic->z, ic->optype);
    return;
  }
  int64_t c = quick_constant(ic);
  if (c != 0) {
    emit_quick(g, ic, c, zreg);
    store_value(g, zreg, ic->z, ic->optype);
    return;
  }
  if (ic->code == MULT && op_size(ic->optype) == 4 && is_const(ic->q2) &&
      emit_mult_const(g, static_cast<uint32_t>(const_value(ic->q2, ic->optype)), zreg)) {
    store_value(g, zreg, ic->z, ic->optype);
    return;
  }
  if (ic->code == MOD && op_size(ic->optype) == 4 && is_const(ic->q2) &&
      emit_mod_const(g, ic, const_value(ic->q2, ic->optype), zreg)) {
    store_value(g, zreg, ic->z, ic->optype);
    return;
  }
  // index + address of a local: the frame base is added as it is.
  int64_t local;
  if ((ic->code == ADD || ic->code == ADDI2P) && op_size(ic->optype) == 4 && local_address(g, ic->q2, &local) &&
      (opt_bits & 1)) {
    emit(g, "\tadd\t%s,%s\n", rname(g.frame_base), rname(zreg));
    emit_addsub(g, "add", local, zreg, R28);
    store_value(g, zreg, ic->z, ic->optype);
    return;
  }
  int b = is_reg(ic->q2) ? ic->q2.reg : R28;
  if (b == R28) load_value(g, R28, ic->q2, q2_type(ic));
  switch (ic->code) {
    case LSHIFT: case RSHIFT: emit_shift(g, ic, b, b == R28, zreg); break;
    case MULT:
      if (op_size(ic->optype) <= 2)
        emit(g, "\timult\t%s,%s\n", rname(b), rname(zreg));
      else
        emit_mult32(g, ic, b, zreg);
      break;
    case DIV: case MOD: emit_divmod(g, ic, b, zreg); break;
    default: emit(g, "\t%s\t%s,%s\n", mnemonic(ic), rname(b), rname(zreg)); break;
  }
  store_value(g, zreg, ic->z, ic->optype);
}
