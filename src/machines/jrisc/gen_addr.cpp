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

// *p++: the copy t = p, p = p + c, then one load or store through t. The
// access goes through p before the addition and the copy goes:
// "loadb (p),x; addq 1,p" for "move p,t; addq 1,p; loadb (t),x".
static IC *next_real(IC *ic) {
  for (IC *p = ic->next; p; p = p->next)
    if (p->code != ALLOCREG && p->code != FREEREG && p->code != NOP) return p;
  return nullptr;
}

static bool word_reg(const Operand &o) { return is_reg(o) && !is_pair(o.reg) && !o.addr_mode; }

void find_post_increments(GenContext &g) {
  for (IC *a = g.first; a; a = a->next) {
    if (a->code != ASSIGN || op_size(a->optype) != 4 || !word_reg(a->z) || !word_reg(a->q1) ||
        a->z.reg == a->q1.reg || is_block_copy(a) || g.post_dec_copy.count(a))
      continue;
    int t = a->z.reg, p = a->q1.reg;
    IC *b = next_real(a);
    if (!b || (b->code != ADDI2P && b->code != SUBIFP) || op_size(b->optype) != 4 || !word_reg(b->z) ||
        !word_reg(b->q1) || b->z.reg != p || b->q1.reg != p || !is_const(b->q2))
      continue;
    IC *x = next_real(b);
    if (!x || (x->code != ASSIGN && x->code != CONVERT) || is_block_copy(x) || is_wide(x->optype)) continue;
    for (IC *m = a->next; m != x; m = m->next)
      if ((m->code == ALLOCREG || m->code == FREEREG) && (regs_overlap(m->q1.reg, p) || (m->code == FREEREG && regs_overlap(m->q1.reg, t))))
        x = nullptr;
    if (!x) continue;
    // Exactly one operand goes through t; nothing else names t or p.
    Operand *through = nullptr;
    bool other = false;
    for (Operand *o : {&x->q1, &x->z}) {
      if (o->addr_mode) other = true;
      if ((o->flags & (REGOBJ | DREFOBJ)) == (REGOBJ | DREFOBJ) && o->reg == t && !through) through = o;
      else if (operand_mentions(*o, p)) other = true;
      else if (operand_mentions(*o, t) && !(o == &x->z && is_reg(x->z))) other = true;
    }
    if (!through || other || operand_mentions(x->q2, t) || operand_mentions(x->q2, p)) continue;
    bool overwrites_t = is_reg(x->z) && x->z.reg == t;
    if (!overwrites_t && !reg_free_after(x, t)) continue;
    g.post_inc_copy.insert(a);
    g.post_inc_add[x] = b;
    g.post_inc_skip.insert(b);
    through->reg = p;  // the access now reads p before the addition
  }
}
