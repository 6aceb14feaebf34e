// Value classes of local variables for the signed compares. JRISC has no
// overflow flag, so a signed order needs the borrow carried into the sign
// words (gen_branch.cpp) unless the difference cannot overflow: both values
// non-negative, or both within -2^30 .. 2^30-1. This pass finds locals that
// always hold such values.
//
// Reads: the IC list. A candidate is an AUTO or REGISTER variable whose
// address is not taken and that is not volatile, so that only the ICs that
// name it write it; every write must be a whole-word result whose class
// follows from its operands (constants, converted narrow values, masks,
// shifts, sums of non-negative values, ...). Optimistic fixpoint: all
// candidates start in both classes and lose what one definition denies.
// Changes: GenContext::value_class, and for registers read without a
// variable (the allocator's constants) their class and constant.
#include <unordered_map>
#include <vector>

#include "machines/jrisc/gen_context.h"

namespace {

constexpr uint8_t ANY = 0;

bool candidate(const Var *v) {
  if (!v || (v->storage_class != AUTO && v->storage_class != REGISTER)) return false;
  if (v->flags & VAR_ADDRESS_TAKEN) return false;
  if (!v->type || (v->type->flags & VOLATILE)) return false;
  int c = v->type->flags & NQ;
  return c == INT || c == LONG;
}

const Var *var_of(const Operand &o) {
  if (!(o.flags & VAROBJ) || (o.flags & (DREFOBJ | VARADR)) || !o.var) return nullptr;
  if (o.flags & CONSTVAROBJ) return nullptr;
  return o.var;
}

uint8_t const_class(int64_t c) {
  uint8_t k = ANY;
  if (c >= 0 && c <= INT32_MAX) k |= VC_NONNEG;
  if (c >= -(int64_t{1} << 30) && c < (int64_t{1} << 30)) k |= VC_HALF;
  return k;
}

struct Classes {
  std::unordered_map<const Var *, uint8_t> of;
  uint8_t operand(const Operand &o, int type) const {
    if (is_const(o)) {
      int t = type & NQ;
      if (t != INT && t != LONG && t != CHAR && t != SHORT) return ANY;
      return const_class(const_value(o, type));
    }
    const Var *v = var_of(o);
    if (!v || o.value.vmax != 0) return ANY;
    auto it = of.find(v);
    return it == of.end() ? ANY : it->second;
  }
};

bool is_signed_word(int type) {
  int t = type & NQ;
  return (t == INT || t == LONG) && !(type & UNSIGNED);
}

bool is_word(int type) {
  int t = type & NQ;
  return t == INT || t == LONG;
}

// The class of the value an IC writes to z.
uint8_t result_class(const Classes &k, const IC *ic) {
  int type = ic->optype;
  uint8_t a = k.operand(ic->q1, type), b = k.operand(ic->q2, type);
  int64_t c = is_const(ic->q2) ? const_value(ic->q2, ic->code == RSHIFT ? ic->optype2 : type) : -1;
  switch (ic->code) {
    case ASSIGN:
      if (!is_word(type) || ic->q2.value.vmax != 4) return ANY;
      return a;
    case CONVERT: {
      int from = ic->optype2 & NQ;
      if (!is_word(type) || (from != CHAR && from != SHORT)) return ANY;
      return (ic->optype2 & UNSIGNED) ? VC_NONNEG | VC_HALF : VC_HALF;
    }
    case ADD:
      return is_signed_word(type) ? (a & b & VC_NONNEG) : ANY;
    case MULT:
      return is_signed_word(type) ? (a & b & VC_NONNEG) : ANY;
    case AND: {
      // 0 <= a & b <= b for a non-negative b: the result keeps b's class.
      if (!is_word(type)) return ANY;
      uint8_t r = ANY;
      if (a & VC_NONNEG) r |= a;
      if (b & VC_NONNEG) r |= b;
      return r;
    }
    case RSHIFT:
      if (!is_word(type) || c < 1 || c > 31) return ANY;
      if (type & UNSIGNED) return c >= 2 ? VC_NONNEG | VC_HALF : VC_NONNEG;
      return (a & VC_NONNEG) | VC_HALF;
    case DIV:
      if (!is_word(type)) return ANY;
      if (type & UNSIGNED) return c >= 2 ? VC_NONNEG : ANY;
      return a & b & VC_NONNEG;
    case MOD:
      if (!is_word(type) || c <= 0 || c > (int64_t{1} << 30)) return ANY;
      return (type & UNSIGNED) ? VC_NONNEG | VC_HALF : VC_HALF | (a & VC_NONNEG);
    default:
      return ANY;
  }
}

}  // namespace

void find_value_classes(GenContext &g) {
  Classes k;
  std::vector<const IC *> defs;
  for (const IC *ic = g.first; ic; ic = ic->next) {
    for (const Operand *o : {&ic->q1, &ic->q2, &ic->z}) {
      if (!(o->flags & VAROBJ) || !o->var || (o->flags & CONSTVAROBJ)) continue;
      if (candidate(o->var)) k.of.emplace(o->var, VC_NONNEG | VC_HALF);
    }
  }
  for (const IC *ic = g.first; ic; ic = ic->next) {
    const Var *v = (ic->z.flags & DREFOBJ) ? nullptr : var_of(ic->z);
    if (v && k.of.count(v)) defs.push_back(ic);
  }
  // A candidate written other than as a whole word by a known IC is ANY.
  for (const IC *ic : defs)
    if (ic->z.value.vmax != 0 || op_size(ic->optype) != 4) k.of[ic->z.var] = ANY;
  for (bool changed = true; changed;) {
    changed = false;
    for (const IC *ic : defs) {
      uint8_t &cur = k.of[ic->z.var];
      uint8_t next = cur & result_class(k, ic);
      if (next != cur) cur = next, changed = true;
    }
  }
  for (auto &[v, c] : k.of)
    if (c) g.value_class[v] = c;
  // Registers read without a variable (constants the allocator keeps in
  // registers): the class every write to the register shares. Arrival
  // registers of parameters and the result registers are written unseen.
  uint8_t reg[MAXR + 1];
  int writes[MAXR + 1] = {};
  bool unknown[MAXR + 1] = {};  // written unseen or with different values
  for (int r = 0; r <= MAXR; r++) reg[r] = VC_NONNEG | VC_HALF;
  reg[RET_REG] = reg[RET_REG + 1] = ANY;
  unknown[RET_REG] = unknown[RET_REG + 1] = true;
  for (Var *v = levels[1].first_var; v; v = v->next)
    if ((v->flags & VAR_REG_PARAM) && v->reg > 0 && v->reg <= MAXR) {
      reg[v->reg] = ANY;
      unknown[v->reg] = true;
      if (is_pair(v->reg)) {
        reg[pair_lo(v->reg)] = reg[pair_hi(v->reg)] = ANY;
        unknown[pair_lo(v->reg)] = unknown[pair_hi(v->reg)] = true;
      }
    }
  for (const IC *ic = g.first; ic; ic = ic->next) {
    const Operand &z = ic->z;
    if ((z.flags & (REGOBJ | DREFOBJ)) != REGOBJ || z.reg <= 0 || z.reg > MAXR) continue;
    uint8_t c = ANY;
    const Var *v = var_of(z);
    if (ic->code == GETRETURN || ic->code == CALL || is_pair(z.reg) || z.value.vmax != 0) {
      c = ANY;
    } else if (v) {
      auto it = g.value_class.find(v);
      c = it == g.value_class.end() ? ANY : it->second;
    } else if (op_size(ic->optype) == 4) {
      c = result_class(k, ic);
    }
    reg[z.reg] &= c;
    if (is_pair(z.reg)) reg[pair_lo(z.reg)] = reg[pair_hi(z.reg)] = ANY;
    // Constants the allocator keeps in registers: every write the same one.
    bool constant = ic->code == ASSIGN && !v && is_const(ic->q1) && op_size(ic->optype) == 4 &&
                    !is_pair(z.reg);
    uint32_t value = constant ? static_cast<uint32_t>(const_value(ic->q1, ic->optype)) : 0;
    auto note = [&](int r, bool known) {
      if (!known || (writes[r] && g.reg_const[r] != value)) unknown[r] = true;
      g.reg_const[r] = value;
      writes[r]++;
    };
    note(z.reg, constant);
    if (is_pair(z.reg)) note(pair_lo(z.reg), false), note(pair_hi(z.reg), false);
  }
  for (int r = 0; r <= MAXR; r++) {
    g.reg_class[r] = reg[r];
    g.reg_const_known[r] = writes[r] && !unknown[r];
  }
}

uint8_t operand_class(const GenContext &g, const Operand &o, int type) {
  if (is_const(o)) {
    int t = type & NQ;
    if (t != INT && t != LONG) return 0;
    return const_class(const_value(o, type));
  }
  if ((o.flags & (REGOBJ | DREFOBJ | VAROBJ)) == REGOBJ && o.reg > 0 && o.reg <= MAXR) return g.reg_class[o.reg];
  const Var *v = var_of(o);
  if (!v || o.value.vmax != 0) return 0;
  auto it = g.value_class.find(v);
  return it == g.value_class.end() ? 0 : it->second;
}

// Equality of two narrow values loaded from memory: a signed char (or
// short) compared for equality with another of its size, or with a constant
// that reads the same zero-extended, needs no sign extension, since the
// loads zero-extend both. The CONVERTs whose registers only that compare
// reads keep the loaded value as it is.
namespace {

// The CONVERT that last wrote `reg` before `cmp` in its block, when nothing
// else in between names the register.
const IC *narrow_load(const IC *cmp, int reg) {
  for (const IC *p = cmp->prev; p; p = p->prev) {
    if (p->code == LABEL || p->code == CALL || is_branch(p->code)) return nullptr;
    if (p->code == ALLOCREG || p->code == FREEREG) {
      if (regs_overlap(p->q1.reg, reg)) return nullptr;
      continue;
    }
    bool writes = (p->z.flags & (REGOBJ | DREFOBJ)) == REGOBJ && p->z.reg == reg;
    if (!writes) {
      if (ic_mentions(p, reg)) return nullptr;
      continue;
    }
    if (p->code != CONVERT || op_size(p->optype) != 4) return nullptr;
    int from = p->optype2;
    if ((from & UNSIGNED) || ((from & NQ) != CHAR && (from & NQ) != SHORT)) return nullptr;
    if (is_reg(p->q1) || is_const(p->q1)) return nullptr;  // only loads zero-extend
    return p;
  }
  return nullptr;
}

}  // namespace

void find_narrow_equalities(GenContext &g) {
  for (const IC *ic = g.first; ic; ic = ic->next) {
    if (ic->code != COMPARE || op_size(ic->optype) != 4 || is_wide(ic->optype)) continue;
    bool equality = true;  // only BEQ/BNE read the flags
    for (const IC *p = ic->next; p && (is_branch(p->code) || p->code == ALLOCREG || p->code == FREEREG || p->code == NOP); p = p->next)
      if (is_cond_branch(p->code) && p->code != BEQ && p->code != BNE) equality = false;
    if (!equality || !is_reg(ic->q1) || is_pair(ic->q1.reg)) continue;
    const IC *a = narrow_load(ic, ic->q1.reg);
    if (!a || !reg_free_after(ic, ic->q1.reg)) continue;
    int64_t limit = (a->optype2 & NQ) == CHAR ? 127 : 32767;
    if (is_reg(ic->q2) && !is_pair(ic->q2.reg) && ic->q2.reg != ic->q1.reg) {
      const IC *b = narrow_load(ic, ic->q2.reg);
      if (!b || (b->optype2 & NQ) != (a->optype2 & NQ) || !reg_free_after(ic, ic->q2.reg)) continue;
      g.zero_extended.insert(a);
      g.zero_extended.insert(b);
    } else if (is_const(ic->q2)) {
      int64_t c = const_value(ic->q2, ic->optype);
      if (c >= 0 && c <= limit) g.zero_extended.insert(a);
    }
  }
}
