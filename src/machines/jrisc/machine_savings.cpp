// The register allocator's estimate of what keeping one operand's variable
// in a given register saves, in cycles. Each rule gives two values: for the
// active bank ("r" names, pairs included) and for the other bank ("R").
#include "machines/jrisc/machine.h"

namespace {

struct Saving {
  int active, other;
};

bool is_const_var(const Operand *o) { return (o->flags & CONSTVAROBJ) && o->var; }

// The integer a constant operand stands for; false if it is none.
bool integer_of(const Operand *o, int type, int64_t *value) {
  const Operand *c = o;
  if (is_const_var(o)) {
    c = &o->var->const_operand;
    type = o->var->const_type;
  }
  if (!(c->flags & CONSTOBJ) || (c->flags & DREFOBJ) || !is_integer_code(type)) return false;
  load_const(&c->value, type);
  *value = max_int_value;
  return true;
}

bool in_range(const Operand *o, int type, int64_t lo, int64_t hi) {
  int64_t v;
  return integer_of(o, type, &v) && v >= lo && v <= hi;
}

// The quick-immediate operations take 1..32 as q2; COMPARE takes -16..15.
bool immediate_serves(const IC *ic, const Operand *o) {
  if (o != &ic->q2) return false;
  switch (ic->code) {
    case LSHIFT: case RSHIFT: case SUBIFP: case ADD: case SUB: case ADDI2P:
      return in_range(o, ic->code == LSHIFT || ic->code == RSHIFT ? ic->optype2 : ic->optype,
                      1, 32);
    case COMPARE:
      return in_range(o, ic->optype, -16, 15);
    default:
      return false;
  }
}

bool is_static_var(const Operand *o) {
  return (o->flags & VAROBJ) && o->var &&
         (o->var->storage_class == STATIC || o->var->storage_class == EXTERN);
}

// A const-var assigned by an ASSIGN: "moveq" loads 0..31 cheaply (s = 2).
Saving assigned_constant(const IC *ic) {
  int s = in_range(&ic->q1, ic->optype, 0, 31) ? 2 : 0;
  Saving full{4 - s, 2 - s};
  Saving cheap{s == 2 ? 0 : 2, 0};
  const IC *next = ic->next;
  if (!(ic->q1.flags & DREFOBJ) && (ic->optype & NQ) == CHAR && next) {
    if (ic->z.flags & DREFOBJ) return full;
    bool next_char_store = next->code == ASSIGN && (next->optype & NQ) == CHAR &&
                           !(next->z.flags & DREFOBJ) &&
                           ((next->q1.flags & CONSTOBJ) || is_const_var(&next->q1));
    if (next_char_store) return {0, 0};
  }
  if (ic->z.flags & DREFOBJ) return full;
  if (!(ic->z.flags & VAROBJ)) return cheap;
  if (is_static_var(&ic->z)) return full;
  return cheap;
}

// r14/r15 as the pointer of an ADDI2P: the indexed forms absorb the addition.
Saving indexed_base(const IC *ic) {
  int64_t e;
  if (integer_of(&ic->q2, ic->optype, &e) && e >= 1 && e <= 128 && e % 4 == 0) {
    if (e <= 32) return {10, 8};
    if (e <= 64) return {12, 10};
    return {14, 12};
  }
  return {8, 6};
}

bool is_return_register_use(const IC *ic, int reg) {
  return (ic->code == SETRETURN && ic->z.reg == reg) ||
         (ic->code == GETRETURN && ic->q1.reg == reg);
}

Saving estimate(const IC *ic, int reg, const Operand *o) {
  if (is_const_var(o)) {
    if (o->var->const_operand.flags & VARADR) return {4, 2};
    if (immediate_serves(ic, o)) return {0, 0};
    int64_t f;
    if (ic->code == MULT && o == &ic->q2 && integer_of(o, ic->optype, &f) &&
        cheap_multiplier(static_cast<uint32_t>(f)))
      return {0, 0};  // shifts and adds, or a 16-bit product pair
    if (ic->code == MOD && o == &ic->q2) return {0, 0};  // a known divisor is expanded inline
    if (ic->code == ASSIGN && o == &ic->q1) return assigned_constant(ic);
  }
  bool base_reg = reg == gpr(14) || reg == gpr(15);
  if (ic->code == ADDI2P && base_reg && o == &ic->q1 && !(o->flags & DREFOBJ))
    return indexed_base(ic);
  if (o->flags & DREFOBJ) return {6, 4};
  if (is_return_register_use(ic, reg)) return {5, 3};
  return {4, 2};
}

bool active_bank(int reg) {
  return (reg >= FIRST_GPR && reg <= LAST_GPR) || (reg >= FIRST_PAIR && reg <= LAST_GPR_PAIR);
}

}  // namespace

int reg_savings(const IC *ic, int reg, const Operand *o) {
  Saving s = estimate(ic, reg, o);
  return active_bank(reg) ? s.active : s.other;
}
