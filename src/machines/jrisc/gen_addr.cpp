// Addressing pre-pass and the register liveness test. The pre-pass folds
// "rz = r14/r15 + offset (or + index)" into the one 32-bit access through rz
// that follows, using the indexed load/store forms; it changes the ADDI2P
// to a NOP (or to the move of the base into rz) only when rz dies after
// that access.
#include "machines/jrisc/gen_context.h"

static bool reads_operand(const Operand &o, int reg) {
  if ((o.flags & REGOBJ) && regs_overlap(o.reg, reg)) return true;
  const AddrMode *am = o.addr_mode;
  return am && (regs_overlap(am->base, reg) || (am->kind == AM_INDEX && regs_overlap(am->index, reg)));
}

// Whether the IC reads reg (the destination counts only as an indirection).
static bool ic_reads(const IC *ic, int reg) {
  if (ic->code == GETRETURN && regs_overlap(ic->q1.reg, reg)) return true;
  if (ic->code == ALLOCREG || ic->code == FREEREG) return false;
  if (reads_operand(ic->q1, reg) || reads_operand(ic->q2, reg)) return true;
  if (ic->z.flags & DREFOBJ) return reads_operand(ic->z, reg);
  return ic->z.addr_mode && reads_operand(ic->z, reg);
}

static bool ic_writes(const IC *ic, int reg) {
  if (ic->code == SETRETURN) return regs_overlap(ic->z.reg, reg);
  return is_reg(ic->z) && regs_overlap(ic->z.reg, reg);
}

bool reg_free_after(const IC *ic, int reg) {
  if (reg == R28 || reg == R30) return true;
  for (const IC *p = ic->next; p; p = p->next) {
    if (p->code == CALL || p->code == LABEL || is_branch(p->code)) return false;
    if ((p->code == ALLOCREG || p->code == FREEREG) && regs_overlap(p->q1.reg, reg)) return true;
    if (ic_reads(p, reg)) return false;
    if (ic_writes(p, reg)) return true;
  }
  return true;
}

struct Candidate {
  int rz, base;
  AddrMode mode;
};

static bool make_candidate(const IC *ic, Candidate *c) {
  if (ic->code != ADDI2P && ic->code != SUBIFP) return false;
  if (!is_reg(ic->z) || is_pair(ic->z.reg)) return false;
  c->rz = ic->z.reg;
  c->base = is_reg(ic->q1) ? ic->q1.reg : c->rz;
  if (c->base != R14 && c->base != R15) return false;
  c->mode = AddrMode{AM_OFFSET, c->base, 0, 0};
  if (is_const(ic->q2)) {
    int64_t off = const_value(ic->q2, ic->optype);
    if (ic->code == SUBIFP) off = -off;
    if (off <= 0 || off > 128 || off % 4 != 0) return false;
    c->mode.offset = off;
    return true;
  }
  if (ic->code != ADDI2P || !is_reg(ic->q2) || is_pair(ic->q2.reg)) return false;
  if (ic->q2.reg == c->rz && c->base != c->rz) return false;
  c->mode.kind = AM_INDEX;
  c->mode.index = ic->q2.reg;
  return true;
}

// The operand's own access type: a CONVERT reads q1 as its source type,
// a shift reads its count as the count type.
static bool accessed_as_word(const IC *ic, const Operand *o) {
  int type = ic->optype;
  if (o == &ic->q1 && ic->code == CONVERT) type = ic->optype2;
  if (o == &ic->q2 && (ic->code == LSHIFT || ic->code == RSHIFT)) type = ic->optype2;
  int c = type & NQ;
  return (c == INT || c == LONG) && ic->code != ADDRESS && ic->code != CALL;
}

static Operand *indirection_through(IC *ic, int rz) {
  for (Operand *o : {&ic->q1, &ic->q2, &ic->z})
    if ((o->flags & (REGOBJ | DREFOBJ)) == (REGOBJ | DREFOBJ) && o->reg == rz && !o->addr_mode) return o;
  return nullptr;
}

// The one access through rz before rz dies, or none.
static Operand *single_use(IC *start, const Candidate &c) {
  Operand *use = nullptr;
  for (IC *p = start->next; p; p = p->next) {
    if (p->code == CALL || p->code == LABEL || is_branch(p->code)) return nullptr;
    bool ends = (p->code == FREEREG && regs_overlap(p->q1.reg, c.rz)) ||
                (!ic_reads(p, c.rz) && ic_writes(p, c.rz));
    if (ends) return use;
    if (p->code == ALLOCREG || p->code == FREEREG) {
      if (c.mode.kind == AM_INDEX && regs_overlap(p->q1.reg, c.mode.index)) return nullptr;
      continue;
    }
    Operand *o = indirection_through(p, c.rz);
    if (o && !use && accessed_as_word(p, o) && !ic_writes(p, c.rz)) {
      use = o;
    } else if (ic_reads(p, c.rz)) {
      return nullptr;
    }
    if (ic_writes(p, c.base) && c.base != c.rz) return nullptr;
    if (c.mode.kind == AM_INDEX && ic_writes(p, c.mode.index)) return nullptr;
  }
  return use;
}

static void fold(IC *ic, const Candidate &c, Operand *use) {
  AddrMode *am = static_cast<AddrMode *>(alloc_or_die(sizeof(AddrMode)));
  *am = c.mode;
  use->addr_mode = am;
  if (c.base != c.rz) {
    ic->code = NOP;
    ic->q1.flags = ic->q2.flags = ic->z.flags = 0;
    return;
  }
  ic->code = ASSIGN;
  ic->optype = POINTER;
  ic->optype2 = 0;
  ic->q2.flags = 0;
  ic->q2.value.vmax = 4;
}

void addressing_prepass(GenContext &g) {
  for (IC *ic = g.first; ic; ic = ic->next) {
    Candidate c;
    if (!make_candidate(ic, &c)) continue;
    Operand *use = single_use(ic, c);
    if (use) fold(ic, c, use);
  }
}
