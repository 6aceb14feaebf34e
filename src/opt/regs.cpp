// Register allocation of the optimizing mode and the simple assignment of
// the non-optimizing mode.
//
// Reads: the current IC list of one function (first_ic/last_ic) after the
// optimizer passes and after the register parameters got their entry moves,
// the target's register tables (reserved, scratch, priorities, fits-type).
// Changes: operands that name a variable chosen for a register become that
// variable held in the register (VAROBJ|REGOBJ with `reg`); ALLOCREG/FREEREG
// pairs bracket every register's lifetime in list order, which is what the
// code generator's busy marks and its save of callee-saved registers read;
// a stack parameter held in a register is loaded at the function's entry.
// Leaves valid: the IC list for the code generator; no flow graph or
// analysis table survives the call.
//
// Which variables may live in a register: AUTO or REGISTER variables whose
// address is never taken, of a non-volatile 32-bit integer or pointer type,
// every access of which reads or writes the whole variable. Nothing else
// can reach such a variable, so a store through a pointer or a call cannot
// change it behind the register's back, and no store back to memory is ever
// needed. A function that calls setjmp or an inline-assembly function keeps
// everything in memory.
//
// Two kinds of assignment, both over a liveness analysis of the candidates
// on the basic blocks:
// - whole function: variables that are live across blocks get a register
//   for the whole function (ALLOCREG at the start, FREEREG at the end), by
//   usage priority; one live across a call only gets a callee-saved one;
// - block-local: variables that live inside one block get a register from
//   the IC that defines them to the IC that last reads them, free over that
//   stretch; one live across a call only gets a callee-saved one.
// Registers named by the function's own ALLOCREGs (arguments, parameters)
// and r0/r1 (results, written by GETRETURN/SETRETURN without ALLOCREG) are
// never given to a whole-function variable.
#include "opt/regs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "machines/jrisc/machine.h"
#include "main.h"

namespace {

constexpr int NREGS = MAXR + 1;

struct RegSet {
  uint64_t w[2] = {0, 0};
  void add(int r) { w[r >> 6] |= uint64_t(1) << (r & 63); }
  bool has(int r) const { return w[r >> 6] >> (r & 63) & 1; }
  void merge(const RegSet &o) { w[0] |= o.w[0], w[1] |= o.w[1]; }
};

// Bit-vector over candidate numbers.
struct Bits {
  std::vector<uint64_t> w;
  explicit Bits(size_t n = 0) : w((n + 63) / 64) {}
  bool has(int i) const { return w[i >> 6] >> (i & 63) & 1; }
  void add(int i) { w[i >> 6] |= uint64_t(1) << (i & 63); }
  void del(int i) { w[i >> 6] &= ~(uint64_t(1) << (i & 63)); }
};

struct Block {
  int first, last;  // IC positions
  std::vector<int> succ;
  Bits gen, kill, in, out;
};

struct Candidate {
  Var *var;
  bool ok = true;
  int first_block = -1;
  bool several_blocks = false;
  bool across_call = false;
  int reg = 0;
};

struct Alloc {
  std::vector<IC *> ics;
  std::vector<Block> blocks;
  std::vector<Candidate> cands;
  std::vector<int> block_of;  // IC position -> block
};

bool trace() { return debug_flags & 0x10; }

bool is_branch_code(int c) { return c >= BEQ && c <= BRA; }

// The type an operand position of an IC is accessed with.
int operand_type(const IC *ic, const Operand *o) {
  switch (ic->code) {
    case ADDI2P: case SUBIFP:
      if (o == &ic->q1 || o == &ic->z) return ic->optype2;
      break;
    case SUBPFP:
      if (o == &ic->q1 || o == &ic->q2) return ic->optype2;
      break;
    case CONVERT:
      if (o == &ic->q1) return ic->optype2;
      break;
    case LSHIFT: case RSHIFT:
      if (o == &ic->q2) return ic->optype2;
      break;
    default:
      break;
  }
  return ic->optype;
}

bool word_code(int code) {
  code &= NQ;
  return code == INT || code == LONG || code == POINTER;
}

bool word_type(const Type *t) {
  if (!t || (t->flags & VOLATILE)) return false;
  int c = t->flags & NQ;
  return word_code(c) || (c == ENUM && type_size(t) == 4);
}

bool eligible_var(const Var *v) {
  if (!v || (v->storage_class != AUTO && v->storage_class != REGISTER)) return false;
  if (v->flags & VAR_ADDRESS_TAKEN) return false;
  if (v->const_operand.flags) return false;
  return word_type(v->type);
}

// Whether this access reads or writes the whole variable as one word.
bool whole_word_access(const IC *ic, const Operand *o) {
  if (o->flags & (VARADR | REGOBJ | CONSTVAROBJ)) return false;
  if (o->value.vmax != 0) return false;
  if (o->flags & DREFOBJ) return true;  // reads the pointer held in it
  switch (ic->code) {
    case ASSIGN: return word_code(ic->optype) && ic->q2.value.vmax == 4;
    case PUSH: return o == &ic->q1 && word_code(ic->optype) && ic->z.value.vmax == 4;
    case GETRETURN: return word_code(ic->optype) && ic->q2.value.vmax == 4;
    case CALL: case ADDRESS: return false;
    case MOVEFROMREG: case MOVETOREG: return false;
    default: break;
  }
  int t = operand_type(ic, o);
  return (t & NQ) == ENUM ? true : word_code(t);
}

// A function whose registers cannot be trusted across one of its calls.
bool hostile_call(const IC *ic) {
  if (ic->code != CALL) return false;
  if ((ic->q1.flags & (VAROBJ | DREFOBJ)) != VAROBJ || !ic->q1.var) return false;
  const Var *f = ic->q1.var;
  if (f->fi && f->fi->inline_asm) return true;
  const char *n = f->identifier;
  return n && (!strcmp(n, "setjmp") || !strcmp(n, "_setjmp") || !strcmp(n, "sigsetjmp") ||
               !strcmp(n, "__builtin_setjmp"));
}

Operand *operands(IC *ic, int k) { return k == 0 ? &ic->q1 : k == 1 ? &ic->q2 : &ic->z; }

// Numbers the candidates (Var::index) and rules out those with an access
// that is not a plain whole-word read or write. False: give up.
bool number_candidates(Alloc &a) {
  for (IC *ic : a.ics) {
    if (hostile_call(ic)) return false;
    for (int k = 0; k < 3; k++) {
      Operand *o = operands(ic, k);
      if (!(o->flags & VAROBJ) || !o->var) continue;
      o->var->index = -1;
    }
  }
  for (IC *ic : a.ics) {
    for (int k = 0; k < 3; k++) {
      Operand *o = operands(ic, k);
      if (!(o->flags & VAROBJ) || !o->var) continue;
      Var *v = o->var;
      if (v->index < 0) {
        if (!eligible_var(v)) continue;
        v->index = static_cast<int>(a.cands.size());
        a.cands.push_back(Candidate{v});
      }
      if (!whole_word_access(ic, o)) a.cands[v->index].ok = false;
    }
  }
  return true;
}

int candidate_of(const Alloc &a, const Operand &o) {
  if (!(o.flags & VAROBJ) || !o.var || (o.flags & (VARADR | REGOBJ))) return -1;
  int i = o.var->index;
  if (i < 0 || i >= static_cast<int>(a.cands.size()) || a.cands[i].var != o.var) return -1;
  return a.cands[i].ok ? i : -1;
}

// Uses and the definition of one IC, over the candidates.
void uses_defs(const Alloc &a, const IC *ic, int uses[3], int *def) {
  uses[0] = candidate_of(a, ic->q1);
  uses[1] = candidate_of(a, ic->q2);
  uses[2] = -1;
  *def = -1;
  int z = candidate_of(a, ic->z);
  if (ic->z.flags & DREFOBJ)
    uses[2] = z;
  else
    *def = z;
}

// Blocks begin at labels and after branches. False: a branch to a label
// that is not in the function.
bool build_blocks(Alloc &a) {
  int n = static_cast<int>(a.ics.size());
  a.block_of.assign(n, 0);
  for (int i = 0; i < n;) {
    Block b;
    b.first = i;
    int j = i;
    while (j + 1 < n && a.ics[j + 1]->code != LABEL && !is_branch_code(a.ics[j]->code)) j++;
    b.last = j;
    for (int k = i; k <= j; k++) a.block_of[k] = static_cast<int>(a.blocks.size());
    a.blocks.push_back(std::move(b));
    i = j + 1;
  }
  std::vector<int> label_block;
  for (size_t bi = 0; bi < a.blocks.size(); bi++) {
    IC *f = a.ics[a.blocks[bi].first];
    if (f->code == LABEL) {
      if (f->optype >= static_cast<int>(label_block.size())) label_block.resize(f->optype + 1, -1);
      label_block[f->optype] = static_cast<int>(bi);
    }
  }
  for (size_t bi = 0; bi < a.blocks.size(); bi++) {
    Block &b = a.blocks[bi];
    IC *l = a.ics[b.last];
    if (is_branch_code(l->code)) {
      if (l->optype < 0 || l->optype >= static_cast<int>(label_block.size()) ||
          label_block[l->optype] < 0)
        return false;
      b.succ.push_back(label_block[l->optype]);
      if (l->code == BRA) continue;
    }
    if (bi + 1 < a.blocks.size()) b.succ.push_back(static_cast<int>(bi + 1));
  }
  return true;
}

void liveness(Alloc &a) {
  size_t nc = a.cands.size();
  for (Block &b : a.blocks) {
    b.gen = b.kill = b.in = b.out = Bits(nc);
    for (int i = b.last; i >= b.first; i--) {
      int u[3], d;
      uses_defs(a, a.ics[i], u, &d);
      if (d >= 0) {
        b.kill.add(d);
        b.gen.del(d);
      }
      for (int k = 0; k < 3; k++)
        if (u[k] >= 0) b.gen.add(u[k]);
    }
  }
  bool changed = true;
  while (changed) {
    changed = false;
    for (int bi = static_cast<int>(a.blocks.size()) - 1; bi >= 0; bi--) {
      Block &b = a.blocks[bi];
      for (int s : b.succ)
        for (size_t w = 0; w < b.out.w.size(); w++) b.out.w[w] |= a.blocks[s].in.w[w];
      for (size_t w = 0; w < b.in.w.size(); w++) {
        uint64_t nw = b.gen.w[w] | (b.out.w[w] & ~b.kill.w[w]);
        if (nw != b.in.w[w]) {
          b.in.w[w] = nw;
          changed = true;
        }
      }
    }
  }
}

// Which candidates live in more than one block, and which live across a
// call (live after the CALL IC, where the callee clobbers the scratch
// registers).
void classify(Alloc &a) {
  for (size_t bi = 0; bi < a.blocks.size(); bi++) {
    Block &b = a.blocks[bi];
    Bits live = b.out;
    for (size_t c = 0; c < a.cands.size(); c++)
      if (b.in.has(c) || b.out.has(c)) a.cands[c].several_blocks = true;
    for (int i = b.last; i >= b.first; i--) {
      IC *ic = a.ics[i];
      if (ic->code == CALL)
        for (size_t c = 0; c < a.cands.size(); c++)
          if (live.has(c)) a.cands[c].across_call = true;
      int u[3], d;
      uses_defs(a, ic, u, &d);
      for (int c : {u[0], u[1], u[2], d}) {
        if (c < 0) continue;
        Candidate &cd = a.cands[c];
        if (cd.first_block < 0) cd.first_block = static_cast<int>(bi);
        if (cd.first_block != static_cast<int>(bi)) cd.several_blocks = true;
      }
      if (d >= 0) live.del(d);
      for (int k = 0; k < 3; k++)
        if (u[k] >= 0) live.add(u[k]);
    }
  }
}

bool allocatable(int r) {
  return r >= FIRST_GPR && r <= LAST_GPR && !reg_availability[r] && reg_fits_type(r, INT);
}

// Registers that implicit result moves use: never held across ICs by us.
bool result_reg(int r) { return r == RET_REG || r == RET_REG + 1; }

// Registers named by the ALLOCREG/FREEREG ICs of the list.
RegSet named_registers(const Alloc &a) {
  RegSet s;
  for (IC *ic : a.ics) {
    if (ic->code != ALLOCREG && ic->code != FREEREG) continue;
    int r = ic->q1.reg;
    s.add(r);
    RegPair p;
    if (reg_pair(r, &p)) s.add(p.first), s.add(p.second);
  }
  return s;
}

// The better of two free registers for a variable: scratch first when the
// variable need not survive calls (nothing to save), then priority.
bool better(int r, int best, bool prefer_scratch) {
  if (!best) return true;
  if (prefer_scratch && reg_scratch[r] != reg_scratch[best]) return reg_scratch[r];
  return reg_prio[r] > reg_prio[best];
}

IC *reg_ic(int code, int r, const IC *near) {
  IC *ic = new_ic();
  ic->code = code;
  ic->q1.flags = REGOBJ;
  ic->q1.reg = r;
  if (near) {
    ic->line = near->line;
    ic->file = near->file;
  }
  return ic;
}

void hold_in_register(Alloc &a, int c, int from, int to) {
  Candidate &cd = a.cands[c];
  for (int i = from; i <= to; i++) {
    IC *ic = a.ics[i];
    for (int k = 0; k < 3; k++) {
      Operand *o = operands(ic, k);
      if (candidate_of(a, *o) != c) continue;
      o->flags |= REGOBJ;
      o->reg = cd.reg;
    }
  }
}

// Whole-function registers, by priority; returns the registers handed out.
RegSet assign_whole_function(Alloc &a, RegSet named, int keep_free) {
  RegSet given;
  std::vector<int> order;
  for (size_t c = 0; c < a.cands.size(); c++)
    if (a.cands[c].ok && a.cands[c].several_blocks) order.push_back(static_cast<int>(c));
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return a.cands[x].var->priority > a.cands[y].var->priority;
  });
  int free_count = 0;
  for (int r = FIRST_GPR; r <= LAST_GPR; r++)
    if (allocatable(r) && !result_reg(r)) free_count++;
  for (int c : order) {
    if (free_count <= keep_free) break;
    Candidate &cd = a.cands[c];
    int best = 0;
    for (int r = FIRST_GPR; r <= LAST_GPR; r++) {
      if (!allocatable(r) || result_reg(r) || named.has(r) || given.has(r)) continue;
      if (cd.across_call && reg_scratch[r]) continue;
      if (better(r, best, true)) best = r;
    }
    if (!best) continue;
    cd.reg = best;
    given.add(best);
    free_count--;
    if (trace())
      printf("assigned (%s) to %s for the whole function\n",
             *cd.var->identifier ? cd.var->identifier : "%p", reg_names[best]);
  }
  return given;
}

// Loads stack parameters (and anything else live at the entry) held in a
// register for the whole function, behind the ALLOCREGs at the start.
void apply_whole_function(Alloc &a) {
  const Block &entry = a.blocks[0];
  IC *pos = nullptr;
  IC *near = a.ics.empty() ? nullptr : a.ics[0];
  for (Candidate &cd : a.cands) {
    if (!cd.reg || !cd.several_blocks) continue;
    IC *al = reg_ic(ALLOCREG, cd.reg, near);
    insert_ic(pos, al);
    pos = al;
  }
  for (Candidate &cd : a.cands) {
    if (!cd.reg || !cd.several_blocks || !entry.in.has(cd.var->index)) continue;
    IC *ld = new_ic();
    ld->code = ASSIGN;
    ld->optype = cd.var->type->flags & NU;
    ld->q1.flags = VAROBJ;
    ld->q1.var = cd.var;
    ld->q2.value.vmax = 4;
    ld->z.flags = VAROBJ | REGOBJ;
    ld->z.var = cd.var;
    ld->z.reg = cd.reg;
    if (near) ld->line = near->line, ld->file = near->file;
    insert_ic(pos, ld);
    pos = ld;
  }
  for (Candidate &cd : a.cands)
    if (cd.reg && cd.several_blocks) insert_ic(last_ic, reg_ic(FREEREG, cd.reg, last_ic));
}

// Block-local variables: a register free from the defining IC to the last
// reader. Busy marks follow the list order, as the code generator reads them.
void assign_block_local(Alloc &a, RegSet whole) {
  int n = static_cast<int>(a.ics.size());
  std::vector<RegSet> busy(n);
  RegSet now = whole;
  for (int i = 0; i < n; i++) {
    IC *ic = a.ics[i];
    if (ic->code == ALLOCREG || ic->code == FREEREG) {
      int r = ic->q1.reg;
      RegPair p;
      bool pair = reg_pair(r, &p);
      auto set = [&](int x, bool on) {
        if (on)
          now.w[x >> 6] |= uint64_t(1) << (x & 63);
        else
          now.w[x >> 6] &= ~(uint64_t(1) << (x & 63));
      };
      // A register is busy at its ALLOCREG and its FREEREG too.
      set(r, true);
      if (pair) set(p.first, true), set(p.second, true);
      busy[i] = now;
      if (ic->code == FREEREG) {
        set(r, false);
        if (pair) set(p.first, false), set(p.second, false);
      }
      continue;
    }
    busy[i] = now;
  }
  // Re-add the whole-function registers that a FREEREG of the list may
  // have cleared (they were never named by one, but be safe).
  for (int i = 0; i < n; i++) busy[i].merge(whole);

  struct Range {
    int c, from, to;
    bool call;
  };
  std::vector<Range> ranges;
  std::vector<int> first(a.cands.size(), -1), last(a.cands.size(), -1);
  for (int i = 0; i < n; i++) {
    int u[3], d;
    uses_defs(a, a.ics[i], u, &d);
    for (int c : {u[0], u[1], u[2], d}) {
      if (c < 0 || a.cands[c].several_blocks) continue;
      if (first[c] < 0) first[c] = i;
      last[c] = i;
    }
  }
  for (size_t c = 0; c < a.cands.size(); c++) {
    if (first[c] < 0 || !a.cands[c].ok || a.cands[c].several_blocks) continue;
    bool call = false;
    for (int i = first[c] + 1; i < last[c]; i++)
      if (a.ics[i]->code == CALL) call = true;
    // A CALL at the last reader reads it before the callee runs.
    ranges.push_back({static_cast<int>(c), first[c], last[c], call});
  }
  std::sort(ranges.begin(), ranges.end(), [](const Range &x, const Range &y) {
    return x.from != y.from ? x.from < y.from : x.c < y.c;
  });
  for (const Range &rg : ranges) {
    Candidate &cd = a.cands[rg.c];
    RegSet taken;
    for (int i = rg.from; i <= rg.to; i++) taken.merge(busy[i]);
    int best = 0;
    for (int r = FIRST_GPR; r <= LAST_GPR; r++) {
      if (!allocatable(r) || result_reg(r) || taken.has(r)) continue;
      if (rg.call && reg_scratch[r]) continue;
      if (better(r, best, true)) best = r;
    }
    if (!best) continue;
    cd.reg = best;
    for (int i = rg.from; i <= rg.to; i++) busy[i].add(best);
    if (trace())
      printf("temporary <%s> assigned to %s\n", *cd.var->identifier ? cd.var->identifier : "%p",
             reg_names[best]);
  }
  // Rewrite and bracket, from the back so that positions stay valid.
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
    Candidate &cd = a.cands[it->c];
    if (!cd.reg) continue;
    hold_in_register(a, it->c, it->from, it->to);
    insert_ic(a.ics[it->to], reg_ic(FREEREG, cd.reg, a.ics[it->to]));
    insert_ic(a.ics[it->from]->prev, reg_ic(ALLOCREG, cd.reg, a.ics[it->from]));
  }
}

void collect(Alloc &a) {
  for (IC *ic = first_ic; ic; ic = ic->next) a.ics.push_back(ic);
}

}  // namespace

void allocate_registers(Var *fn) {
  if (trace()) printf("register allocation for %s\n", fn ? fn->identifier : "?");
  Alloc a;
  collect(a);
  if (a.ics.empty()) return;
  if (!number_candidates(a)) {
    if (trace()) printf("function calls setjmp or inline assembly: no register variables\n");
    return;
  }
  if (a.cands.empty() || !build_blocks(a)) return;
  liveness(a);
  classify(a);
  RegSet named = named_registers(a);
  RegSet whole = assign_whole_function(a, named, 4);
  for (size_t c = 0; c < a.cands.size(); c++)
    if (a.cands[c].reg && a.cands[c].several_blocks)
      hold_in_register(a, static_cast<int>(c), 0, static_cast<int>(a.ics.size()) - 1);
  assign_block_local(a, whole);
  apply_whole_function(a);
  for (Candidate &cd : a.cands) cd.var->index = -1;
}
