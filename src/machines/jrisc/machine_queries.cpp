// The questions the machine-independent stages ask the JRISC target: which
// registers hold which types, where results and arguments go, which
// conversions and operations need code or support-library calls, what may
// trap, which registers a function must save, and what keeping a variable
// in a register is worth to the allocator.
#include "machines/jrisc/machine.h"

bool reg_fits_type(int reg, int type) {
  switch (type & NQ) {
    case CHAR: case SHORT: case INT: case LONG: case FLOAT: case POINTER:
      return reg >= FIRST_GPR && reg <= LAST_BANK1;
    case LLONG: case DOUBLE: case LDOUBLE:
      return reg >= FIRST_PAIR && reg <= LAST_PAIR;
    default:
      return false;
  }
}

int return_reg(const Type *t) {
  if (!t) return 0;
  int code = t->flags & NQ;
  if (is_float_code(code)) return RET_PAIR;
  if (code == STRUCT || code == UNION || code == VOID) return 0;
  return type_size(t) <= 4 ? RET_REG : 0;
}

// Types that travel in one general register.
static bool register_argument_type(int code) {
  return code == CHAR || code == SHORT || code == INT || code == LONG || code == FLOAT ||
         code == POINTER;
}

int arg_reg(ArgRegState *state, const Type *t, bool variadic, const Type *) {
  if (variadic || !t || !register_argument_type(t->flags & NQ)) return 0;
  if (state->gprs_used >= target_opts.gpr_args) return 0;
  int reg = FIRST_ARG_REG + state->gprs_used;
  // A large "gpr-args" must not run into the reserved registers.
  if (reg > LAST_GPR || reg_availability[reg]) return 0;
  state->gprs_used++;
  return reg;
}

// int, long and pointer share one representation; so do double and long double.
static int representation(int type) {
  int code = type & NQ;
  if (code == INT || code == LONG || code == POINTER) return INT;
  if (code == LDOUBLE) return DOUBLE;
  return type & NU;
}

bool conversion_needs_code(int from, int to) {
  int a = representation(from), b = representation(to);
  if (a == INT && b == INT) return false;
  if (a == DOUBLE && b == DOUBLE) return false;
  return a != b;
}

bool narrow_operation(int, int) { return false; }

// The processor variant of a support function follows the code's space.
static const char *variant(const char *generic, const char *gpu, const char *dsp) {
  switch (current_code_space()) {
    case SPACE_GPU_LOCAL: return gpu;
    case SPACE_DSP_LOCAL: return dsp;
    default: return generic;
  }
}

const char *support_function(int code, int type, int) {
  int t = type & NQ;
  if (t < CHAR || t > LONG) return nullptr;  // word-sized integers only
  bool is_unsigned = type & UNSIGNED;
  if (code == MULT) return variant("__mulint32", "__mulint32gpu", "__mulint32dsp");
  if (code == DIV && !is_unsigned) return variant("__divint32", "__divint32gpu", "__divint32dsp");
  if (code == MOD && !is_unsigned) return variant("__modint32", "__modint32gpu", "__modint32dsp");
  if (code == MOD && !target_opts.hwmodu)
    return variant("__moduint32", "__moduint32gpu", "__moduint32dsp");
  return nullptr;
}

bool multiply_inline(int type) {
  int t = type & NQ;
  return t >= CHAR && t <= LONG;
}

bool divide_inline(int code, int type, const Operand *divisor) {
  if ((code != DIV && code != MOD) || !multiply_inline(type)) return false;
  if ((divisor->flags & (CONSTOBJ | DREFOBJ | VAROBJ)) != CONSTOBJ) return false;
  load_const(&divisor->value, type);
  uint64_t v = (type & UNSIGNED) ? max_uint_value : static_cast<uint64_t>(max_int_value);
  return (v & 0xFFFFFFFFu) != 0;
}

// Powers of two, sums and differences of two, their negations, and 16-bit
// factors (two products and a shift).
bool cheap_multiplier(uint32_t c) {
  if (c <= 0xFFFF) return true;
  for (uint32_t m : {c, 0u - c}) {
    uint32_t low = m & (0u - m);  // lowest set bit
    uint32_t rest = m - low;
    if ((rest & (rest - 1)) == 0) return true;  // at most two bits
    uint32_t q = m / low + 1;                    // m = low * (2^k - 1)?
    if ((q & (q - 1)) == 0) return true;
  }
  return false;
}

bool may_trap(const IC *ic) {
  if ((ic->q1.flags | ic->q2.flags | ic->z.flags) & DREFOBJ) return true;
  if (ic->code == DIV || ic->code == MOD) return !(ic->q2.flags & CONSTOBJ);
  return false;
}

bool callee_saved(int reg, bool used, bool makes_calls) {
  if (reg == RETURN_ADDR_REG && makes_calls) return true;
  return used && !reg_availability[reg] && !reg_scratch[reg];
}

// A const-var's constant fits "moveq" (an integer 0..31).
static bool quick_constant(const Var *v) {
  if (!(v->const_operand.flags & CONSTOBJ)) return false;
  if (!is_integer_code(v->const_type) || (v->const_type & NQ) == LLONG) return false;
  load_const(&v->const_operand.value, v->const_type);
  return max_int_value >= 0 && max_int_value <= 31;
}

int reg_load_cost(const Var *v) {
  if (v->const_operand.flags) return quick_constant(v) ? 2 : 3;
  if (v->storage_class == STATIC || v->storage_class == EXTERN) return 6;
  int fp = target_opts.fp_reg;
  return fp == gpr(14) || fp == gpr(15) ? 6 : 9;
}
