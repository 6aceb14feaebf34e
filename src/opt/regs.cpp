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
// A pure definition no one reads goes instead of opening a stretch. With
// -disable 0x1000 only the compiler's own temporaries get registers.
// Registers named by the function's own ALLOCREGs (arguments, parameters)
// and r0/r1 (results, written by GETRETURN/SETRETURN without ALLOCREG) are
// never given to a whole-function variable.
#include "opt/opt.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <cstdio>
#include <cstring>
#include <unordered_map>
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
  int depth = 0;    // loop nesting, from the back edges in list order
  std::vector<int> succ;
  Bits gen, kill, in, out;
};

struct Candidate {
  Var *var;
  bool ok = true;
  bool constant = false;  // a const-var: live everywhere, never written
  int64_t weight = 0;     // estimated cycles saved, loop nesting included
  int reg = 0;
};

struct Alloc {
  std::vector<IC *> ics;
  std::vector<Block> blocks;
  std::vector<Candidate> cands;
  std::vector<int> block_of;  // IC position -> block
  bool has_call = false;
  std::vector<IC *> dropped;  // ALLOCREG/FREEREG ICs a taken-over register no longer needs
  // ICs whose only effect is a write no one reads: they go.
  std::vector<IC *> dead;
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

// char and short temporaries that only carry a loaded value (or a
// constant) to conversions and stores inside one block also get registers:
// the load zero-extends, every conversion of a narrow register extends it
// again, and a store writes only its low bytes.
bool narrow_type(const Type *t) {
  if (!t || (t->flags & VOLATILE)) return false;
  int c = t->flags & NQ;
  return c == CHAR || c == SHORT;
}

bool eligible_var(const Var *v) {
  if (!v || (v->storage_class != AUTO && v->storage_class != REGISTER)) return false;
  if (v->flags & VAR_ADDRESS_TAKEN) return false;
  if (v->const_operand.flags) return false;
  return word_type(v->type) || narrow_type(v->type);
}

bool static_var(const Operand &o) {
  return (o.flags & (VAROBJ | VARADR | DREFOBJ)) == VAROBJ && o.var &&
         (o.var->storage_class == STATIC || o.var->storage_class == EXTERN);
}

// The uses a narrow candidate may have: written from memory or a constant,
// read by a conversion or a store to memory.
bool narrow_use(const IC *ic, const Operand *o) {
  if (o == &ic->z && !(o->flags & DREFOBJ)) {
    if (ic->code != ASSIGN && ic->code != CONVERT) return false;
    const Operand &src = ic->q1;
    return (src.flags & DREFOBJ) || (src.flags & CONSTOBJ) || static_var(src);
  }
  if (o != &ic->q1) return false;
  if (ic->code == CONVERT) return true;
  return ic->code == ASSIGN && ((ic->z.flags & DREFOBJ) || static_var(ic->z));
}

// Whether this access reads or writes the whole variable as one value of
// its own type (a word; for a narrow temporary, one of its allowed uses).
bool whole_word_access(const IC *ic, const Operand *o) {
  if (o->flags & (VARADR | REGOBJ | CONSTVAROBJ)) return false;
  if (o->value.vmax != 0) return false;
  if (o->var && narrow_type(o->var->type)) {
    if ((o->flags & DREFOBJ) || !narrow_use(ic, o)) return false;
    int code = o->var->type->flags & NQ;
    int t = operand_type(ic, o);
    if ((t & NQ) != code) return false;
    return ic->code != ASSIGN || ic->q2.value.vmax == type_size(o->var->type);
  }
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

// Liveness ignores const-vars: they hold their constant everywhere.
int variable_of(const Alloc &a, const Operand &o) {
  int i = candidate_of(a, o);
  return i >= 0 && !a.cands[i].constant ? i : -1;
}

// Uses and the definition of one IC, over the candidates.
void uses_defs(const Alloc &a, const IC *ic, int uses[3], int *def) {
  uses[0] = variable_of(a, ic->q1);
  uses[1] = variable_of(a, ic->q2);
  uses[2] = -1;
  *def = -1;
  int z = variable_of(a, ic->z);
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
  // Label numbers run on through the whole unit: a map, not a table as long
  // as the highest number, keeps this linear in the function's size.
  std::unordered_map<int, int> label_block;
  for (size_t bi = 0; bi < a.blocks.size(); bi++) {
    IC *f = a.ics[a.blocks[bi].first];
    if (f->code == LABEL && f->optype >= 0) label_block[f->optype] = static_cast<int>(bi);
  }
  for (size_t bi = 0; bi < a.blocks.size(); bi++) {
    Block &b = a.blocks[bi];
    IC *l = a.ics[b.last];
    if (is_branch_code(l->code)) {
      auto target = label_block.find(l->optype);
      if (target == label_block.end()) return false;
      b.succ.push_back(target->second);
      if (l->code == BRA) continue;
    }
    if (bi + 1 < a.blocks.size()) b.succ.push_back(static_cast<int>(bi + 1));
  }
  return true;
}

void liveness(Alloc &a) {
  size_t nc = a.cands.size();
  for (Block &b : a.blocks) {
    for (Bits *set : {&b.gen, &b.kill, &b.in, &b.out}) set->w.assign((nc + 63) / 64, 0);  // no temporaries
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

// Loop nesting per block: a branch back to an earlier block closes a loop
// over the blocks between (list order; jumps into the middle of such a
// stretch only make the estimate rougher, never the code wrong).
void loop_depths(Alloc &a) {
  std::vector<int> diff(a.blocks.size() + 1, 0);
  for (size_t b = 0; b < a.blocks.size(); b++)
    for (int s : a.blocks[b].succ)
      if (s <= static_cast<int>(b)) diff[s]++, diff[b + 1]--;
  int d = 0;
  for (size_t b = 0; b < a.blocks.size(); b++) a.blocks[b].depth = d += diff[b];
}

int64_t loop_weight(int depth) {
  if (opt_size) return 1;
  int64_t w = 1;
  for (int i = 0; i < std::min(depth, 6); i++) w *= 4;
  return w;
}

// A constant (or the address of a static object) used by the function:
// one const-var per distinct 32-bit value, so that a register can hold it.
struct ConstUse {
  IC *ic;
  Operand *o;
  Operand original;
};

bool const_operand(const IC *ic, const Operand *o) {
  if (o == &ic->z) return false;
  switch (ic->code) {
    case ALLOCREG: case FREEREG: case CALL: case GETRETURN: case LABEL: case NOP:
    case MOVEFROMREG: case MOVETOREG: case ADDRESS:
      return false;
    default:
      break;
  }
  if (ic->code >= BEQ && ic->code <= BRA) return false;
  if (!word_code(operand_type(ic, o))) return false;
  if (o->flags == CONSTOBJ) return true;
  return o->flags == (VAROBJ | VARADR) && o->var &&
         (o->var->storage_class == STATIC || o->var->storage_class == EXTERN);
}

void create_const_vars(Alloc &a, std::vector<ConstUse> &uses) {
  // (is an address, the object, the value) -> const-var
  std::map<std::tuple<bool, const Var *, int64_t>, Var *> keys;
  if (trace()) printf("creating const-vars\n");
  for (IC *ic : a.ics) {
    for (Operand *o : {&ic->q1, &ic->q2}) {
      if (!const_operand(ic, o)) continue;
      int type = operand_type(ic, o);
      bool address = (o->flags & VARADR) != 0;
      int64_t value = o->value.vmax;
      if (!address) {
        load_const(&o->value, type);
        value = static_cast<int64_t>(static_cast<uint32_t>(max_int_value));
      }
      Var *&cv = keys[{address, address ? o->var : nullptr, value}];
      if (!cv) {
        Type *t = new_type(address ? POINTER : (type & NU));
        cv = add_tmp_var(t);
        cv->identifier = " constant";
        cv->const_operand = *o;
        cv->const_type = address ? POINTER : (type & NU);
        cv->index = static_cast<int>(a.cands.size());
        Candidate c{cv};
        c.constant = true;
        a.cands.push_back(c);
        if (trace()) printf("%d: const-var (t=%d)\n", cv->index, cv->const_type);
      }
      uses.push_back({ic, o, *o});
      o->flags = VAROBJ | CONSTVAROBJ;
      o->var = cv;
    }
  }
}

// Turns each const-var operand into its register where that pays, else
// back into the constant it stands for.
void finish_const_vars(Alloc &a, std::vector<ConstUse> &uses) {
  for (size_t i = 0; i < uses.size(); i++) {
    Operand *o = uses[i].o;
    const Candidate &cd = a.cands[o->var->index];
    if (cd.reg && reg_savings(uses[i].ic, cd.reg, o) > 0) {
      o->flags = REGOBJ;
      o->reg = cd.reg;
      o->var = nullptr;
      o->value.vmax = 0;
    } else {
      *o = uses[i].original;
    }
  }
}

// What holding each candidate in a register saves, weighted by loop depth.
void estimate_savings(Alloc &a) {
  const int typical = gpr(10);
  for (size_t b = 0; b < a.blocks.size(); b++) {
    int64_t m = loop_weight(a.blocks[b].depth);
    for (int i = a.blocks[b].first; i <= a.blocks[b].last; i++) {
      IC *ic = a.ics[i];
      if (ic->code == CALL) a.has_call = true;
      for (int k = 0; k < 3; k++) {
        Operand *o = operands(ic, k);
        int c = candidate_of(a, *o);
        if (c < 0) continue;
        int s = reg_savings(ic, typical, o);
        if (s > 0) a.cands[c].weight += s * (ic->code == SETRETURN ? 1 : m);
      }
    }
  }
}

bool allocatable(int r) {
  return r >= FIRST_GPR && r <= LAST_GPR && !reg_availability[r] && reg_fits_type(r, INT);
}

// Registers that implicit result moves use: never held across ICs by us.
bool result_reg(int r) { return r == RET_REG || r == RET_REG + 1; }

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

// Every operand naming a variable that got a register now names it there.
void hold_in_registers(Alloc &a) {
  for (IC *ic : a.ics) {
    for (int k = 0; k < 3; k++) {
      Operand *o = operands(ic, k);
      int c = variable_of(a, *o);
      if (c < 0 || !a.cands[c].reg) continue;
      o->flags |= REGOBJ;
      o->reg = a.cands[c].reg;
    }
  }
}

// Intervals in list order over which each register is taken.
// An empty interval (from > to) takes nothing: a chained value read
// nowhere after its defining IC holds the register only there, and
// recording it once overwrote the interval of another stretch beginning
// at the next IC, so that register was handed out twice. A taken
// interval absorbs any it meets, keeping the intervals disjoint, which
// free() relies on.
struct Occupancy {
  std::map<int, int> taken;  // start -> end, disjoint, never empty
  bool free(int from, int to) const {
    if (from > to) return true;
    auto it = taken.upper_bound(to);
    if (it == taken.begin()) return true;
    --it;
    return it->second < from;
  }
  void take(int from, int to) {
    if (from > to) return;
    auto it = taken.upper_bound(to);
    while (it != taken.begin()) {
      --it;
      if (it->second < from) break;
      from = std::min(from, it->first);
      to = std::max(to, it->second);
      it = taken.erase(it);
    }
    taken[from] = to;
  }
};

// The stretch of the list over which a candidate must keep its register:
// from its first appearance (or the start of the first block it is live
// into) to its last (or the end of the last block it is live out of).
// A value is never live outside its stretch, so two candidates whose
// stretches do not meet can share a register, and the list-order
// ALLOCREG/FREEREG marks of the code generator stay true.
struct Stretch {
  int c, from, to;
  bool entry = false;              // live at the function's entry: loaded there
  bool call = false;               // a CALL inside: callee-saved registers only
  bool chained_in = false, chained_out = false;
  // Taken over from a register the list already holds: the register's
  // own ALLOCREG opens the stretch (no_alloc) or its FREEREG closes it
  // (no_free); the IC that ended or began the old holding goes.
  bool no_alloc = false, no_free = false;
};

// An IC whose only effect is the write of its destination.
bool pure_definition(const IC *ic) {
  switch (ic->code) {
    case ASSIGN: case OR: case XOR: case AND: case LSHIFT: case RSHIFT: case ADD: case SUB:
    case MULT: case BITNOT: case MINUS: case ADDRESS: case CONVERT: case ADDI2P: case SUBIFP:
    case SUBPFP:
      break;
    default:
      return false;
  }
  if ((ic->optype | ic->optype2) & (VOLATILE | PVOLATILE)) return false;
  return !operand_is_volatile(ic->q1) && !operand_is_volatile(ic->q2);
}

// Pure definitions that no one reads (a local's initial value that the
// code overwrites before any read, the common case), by IC position.
std::vector<bool> dead_definitions(const Alloc &a) {
  std::vector<bool> dead(a.ics.size(), false);
  if (disable_bits & 0x1) return dead;  // dead assignments stay
  for (const Block &b : a.blocks) {
    Bits live = b.out;
    for (int i = b.last; i >= b.first; i--) {
      int u[3], d;
      uses_defs(a, a.ics[i], u, &d);
      if (d >= 0) {
        // A register parameter's entry move stays what it is.
        dead[i] = !live.has(d) && !(a.cands[d].var->flags & VAR_REG_PARAM) &&
                  pure_definition(a.ics[i]);
        live.del(d);
      }
      for (int k = 0; k < 3; k++)
        if (u[k] >= 0) live.add(u[k]);
    }
  }
  return dead;
}

// A dead definition opens no stretch and goes: otherwise an initial value
// written at a function's start would hold its register over all the code
// before the variable's real definition, and such registers pile up until
// the code generator has none left.
std::vector<Stretch> stretches(Alloc &a) {
  int n = static_cast<int>(a.ics.size());
  size_t nc = a.cands.size();
  std::vector<Stretch> st(nc);
  for (size_t c = 0; c < nc; c++) st[c] = {static_cast<int>(c), n, -1};
  std::vector<bool> dead = dead_definitions(a);
  for (int i = 0; i < n; i++) {
    int u[3], d;
    uses_defs(a, a.ics[i], u, &d);
    if (dead[i]) {
      a.dead.push_back(a.ics[i]);
      d = -1;
    }
    for (int c : {u[0], u[1], u[2], d}) {
      if (c < 0) continue;
      st[c].from = std::min(st[c].from, i);
      st[c].to = std::max(st[c].to, i);
    }
  }
  for (const Block &b : a.blocks) {
    for (size_t w = 0; w < b.in.w.size(); w++) {
      for (uint64_t bits = b.in.w[w] | b.out.w[w]; bits; bits &= bits - 1) {
        int c = static_cast<int>(w * 64 + __builtin_ctzll(bits));
        if (b.in.has(c)) st[c].from = std::min(st[c].from, b.first);
        if (b.out.has(c)) st[c].to = std::max(st[c].to, b.last);
      }
    }
  }
  std::vector<int> calls(n + 1, 0);  // CALLs before position i
  for (int i = 0; i < n; i++) calls[i + 1] = calls[i] + (a.ics[i]->code == CALL);
  for (size_t c = 0; c < nc; c++) {
    Stretch &s = st[c];
    if (a.cands[c].constant) {
      s.from = 0, s.to = n - 1, s.entry = true;
    } else if (s.to < 0) {
      continue;
    } else if (a.blocks[0].in.has(static_cast<int>(c))) {
      s.from = 0, s.entry = true;
    }
    // A FREEREG behind a branch would sit outside every block: it goes
    // behind the label that follows, which the stretch then covers.
    if (s.to + 1 < n && is_branch_code(a.ics[s.to]->code)) s.to++;
    // CALLs after the first IC up to the last one clobber the scratch
    // registers; a CALL at the end only reads the value, unless the value
    // also lives on behind it.
    int calls_inside = calls[s.to + 1] - calls[std::min(s.from + 1, s.to + 1)];
    if (calls_inside && a.ics[s.to]->code == CALL && s.to > s.from &&
        !a.blocks[a.block_of[s.to]].out.has(static_cast<int>(c)))
      calls_inside--;
    s.call = calls_inside > 0;
    if (a.cands[c].constant) s.call = a.has_call;
  }
  return st;
}

// Busy stretches of the registers the list already names (arguments,
// parameter moves), pairs with their halves.
void existing_occupancy(const Alloc &a, std::vector<Occupancy> &occ) {
  int n = static_cast<int>(a.ics.size());
  std::vector<int> open(NREGS, -1);
  auto mark = [&](int r, int i, bool alloc) {
    if (alloc) {
      if (open[r] < 0) open[r] = i;
    } else {
      int from = open[r] < 0 ? 0 : open[r];
      occ[r].take(from, i);
      open[r] = -1;
    }
  };
  for (int i = 0; i < n; i++) {
    const IC *ic = a.ics[i];
    if (ic->code != ALLOCREG && ic->code != FREEREG) continue;
    int r = ic->q1.reg;
    if (r <= 0 || r > MAXR) continue;
    mark(r, i, ic->code == ALLOCREG);
    RegPair p;
    if (reg_pair(r, &p)) mark(p.first, i, ic->code == ALLOCREG), mark(p.second, i, ic->code == ALLOCREG);
  }
  for (int r = 0; r < NREGS; r++)
    if (open[r] >= 0) occ[r].take(open[r], n - 1);
  // A register parameter's value sits in its arrival register from the
  // entry until its move (whose ALLOCREG comes only just before it).
  for (Var *v = levels[1].first_var; v; v = v->next) {
    if (!(v->flags & VAR_REG_PARAM) || v->reg <= 0 || v->reg > MAXR) continue;
    std::vector<int> regs{v->reg};
    RegPair p;
    if (reg_pair(v->reg, &p)) regs.push_back(p.first), regs.push_back(p.second);
    int until = n - 1;
    for (int i = 0; i < n; i++) {
      const IC *ic = a.ics[i];
      if (ic->code == FREEREG && ic->q1.reg == v->reg) {
        until = i;
        break;
      }
    }
    for (int r : regs) {
      int to = until;
      auto &t = occ[r].taken;
      while (!t.empty() && t.begin()->first <= to) {
        to = std::max(to, t.begin()->second);
        t.erase(t.begin());
      }
      occ[r].take(0, to);
    }
  }
}

bool register_fits(int r, const Stretch &s) {
  return allocatable(r) && !result_reg(r) && !(s.call && reg_scratch[r]);
}

// Assigns registers by estimated saving, largest first: the register with
// the best standing that is free over the candidate's whole stretch.
bool plain_register(const Operand &o) { return (o.flags & (REGOBJ | VAROBJ | DREFOBJ)) == REGOBJ; }

bool only_marks(const Alloc &a, int from, int to) {
  for (int i = from; i <= to; i++)
    if (a.ics[i]->code != ALLOCREG && a.ics[i]->code != FREEREG) return false;
  return true;
}

// A stretch that begins with a move out of a register the list holds only
// up to that move (a parameter's arrival register, a result), or ends with
// a move into a register the list takes just before it (an argument), can
// live in that register itself: the move disappears. Returns the register
// or 0, and what to drop.
int preferred_register(const Alloc &a, const Stretch &s, const std::vector<Occupancy> &existing,
                       int *drop) {
  const IC *first = a.ics[s.from];
  if (!s.entry && first->code == ASSIGN && plain_register(first->q1) &&
      variable_of(a, first->z) == s.c) {
    int r = first->q1.reg;
    if (r >= FIRST_GPR && r <= LAST_GPR) {
      auto it = existing[r].taken.upper_bound(s.from);
      if (it != existing[r].taken.begin()) {
        --it;
        int b = it->second;
        if (b > s.from && b < s.to && a.ics[b]->code == FREEREG && a.ics[b]->q1.reg == r &&
            only_marks(a, s.from + 1, b)) {
          *drop = b;
          return r;
        }
      }
    }
  }
  const IC *last = a.ics[s.to];
  if (last->code == ASSIGN && plain_register(last->z) && variable_of(a, last->q1) == s.c &&
      s.to > s.from) {
    int r = last->z.reg;
    if (r >= FIRST_GPR && r <= LAST_GPR) {
      auto it = existing[r].taken.upper_bound(s.to);
      if (it != existing[r].taken.begin()) {
        --it;
        int b = it->first;
        if (b > s.from && b < s.to && it->second >= s.to && a.ics[b]->code == ALLOCREG &&
            a.ics[b]->q1.reg == r && only_marks(a, b, s.to - 1)) {
          *drop = -b - 1;
          return r;
        }
      }
    }
  }
  return 0;
}

// Whether candidate x, a source of ic, can hand its register to ic's
// result, the code generator combining the other operand into it: x is q1,
// or q2 of a commutative operation.
bool shares_register(const Alloc &a, const IC *ic, int x) {
  if (x < 0) return false;
  int q1 = variable_of(a, ic->q1), q2 = variable_of(a, ic->q2);
  if (q1 == x) return q2 != x;
  if (q2 != x || (ic->q2.flags & DREFOBJ)) return false;
  switch (ic->code) {
    case OR: case XOR: case AND: case ADD: case MULT: case ADDI2P: return true;
    default: return false;
  }
}

// The compiler's own temporaries (nameless, never live at the entry): they
// get a register even when the assignment of variables is switched off, as
// the front end's temporaries do without the optimizer.
bool compiler_temporary(const Candidate &cd, const Stretch &s) {
  return !cd.constant && !*cd.var->identifier && !s.entry;
}

void assign_stretches(Alloc &a, std::vector<Stretch> &st, bool temporaries_only) {
  std::vector<Occupancy> occ(NREGS);
  existing_occupancy(a, occ);
  const std::vector<Occupancy> existing = occ;
  std::vector<bool> dropped(a.ics.size(), false);
  // With the assignment of variables off, only the compiler's temporaries.
  auto wanted_here = [&](int c) { return !temporaries_only || compiler_temporary(a.cands[c], st[c]); };
  // Chains: a value made from a source that dies there follows that source
  // in one register, so the code generator combines in place (no move).
  size_t nc = a.cands.size();
  std::vector<int> prev_of(nc, -1), next_of(nc, -1);
  for (size_t c = 0; c < nc; c++) {
    const Stretch &s = st[c];
    if (!a.cands[c].ok || s.to < 0 || s.entry || !wanted_here(static_cast<int>(c))) continue;
    const IC *def = a.ics[s.from];
    if (variable_of(a, def->z) != static_cast<int>(c) || (def->z.flags & DREFOBJ)) continue;
    for (int y : {variable_of(a, def->q1), variable_of(a, def->q2)}) {
      if (y < 0 || y == static_cast<int>(c) || !a.cands[y].ok || !wanted_here(y) || st[y].to != s.from ||
          next_of[y] >= 0 || prev_of[c] >= 0 || st[y].call != s.call || !shares_register(a, def, y))
        continue;
      next_of[y] = static_cast<int>(c);
      prev_of[c] = y;
    }
  }
  std::vector<int> heads;
  std::vector<int64_t> chain_weight(nc, 0);
  for (size_t c = 0; c < nc; c++) {
    if (!a.cands[c].ok || st[c].to < 0 || prev_of[c] >= 0 || !wanted_here(static_cast<int>(c))) continue;
    heads.push_back(static_cast<int>(c));
    for (int m = static_cast<int>(c); m >= 0; m = next_of[m]) chain_weight[c] += a.cands[m].weight;
  }
  std::stable_sort(heads.begin(), heads.end(),
                   [&](int x, int y) { return chain_weight[x] > chain_weight[y]; });
  std::vector<int> order;
  for (int h : heads)
    for (int m = h; m >= 0; m = next_of[m]) order.push_back(m);
  // Registers that a stretch beginning or ending with a move would rather
  // have (the move goes): others avoid them while they are still open.
  std::vector<std::vector<int>> prefers(NREGS);
  for (int c : order) {
    int drop = 0;
    int r = preferred_register(a, st[c], existing, &drop);
    if (r) prefers[r].push_back(c);
  }
  auto wanted = [&](int r, int c) {
    for (int o : prefers[r])
      if (o != c && !a.cands[o].reg && st[o].from <= st[c].to && st[c].from <= st[o].to) return true;
    return false;
  };
  // A register free over a whole chain, members after the first from their
  // second IC.
  auto chain_free = [&](int r, int head) {
    for (int m = head; m >= 0; m = next_of[m])
      if (!register_fits(r, st[m]) || !occ[r].free(st[m].from + (m != head), st[m].to)) return false;
    return true;
  };
  if (trace()) printf("assigning regs to function\n");
  for (int c : order) {
    Candidate &cd = a.cands[c];
    Stretch &s = st[c];
    int best = 0;
    // A value made from an operand that dies there takes its register (no
    // move), and the other way round: a value that dies making another gives
    // it its register.
    int y = prev_of[c];
    if (y >= 0 && a.cands[y].reg) {
      int r = a.cands[y].reg;
      if (register_fits(r, s) && occ[r].free(s.from + 1, s.to) && cd.weight > 0) {
        best = r;
        s.chained_in = st[y].chained_out = true;
        occ[r].take(s.from + 1, s.to);
      }
    }
    int drop = 0;
    int pref = best ? 0 : preferred_register(a, s, existing, &drop);
    if (pref && register_fits(pref, s) && !dropped[drop >= 0 ? drop : -drop - 1]) {
      int b = drop >= 0 ? drop : -drop - 1;
      int from = drop >= 0 ? b + 1 : s.from, to = drop >= 0 ? s.to : b - 1;
      int64_t cost = s.entry ? reg_load_cost(cd.var) : 0;
      if (occ[pref].free(from, to) && cd.weight > cost) {
        best = pref;
        occ[pref].take(from, to);
        dropped[b] = true;
        a.dropped.push_back(a.ics[b]);
        (drop >= 0 ? s.no_alloc : s.no_free) = true;
      }
    }
    if (!best) {
      bool whole = false;  // best serves the whole chain
      bool other = false;  // best is another stretch's preference
      for (int r = FIRST_GPR; r <= LAST_GPR; r++) {
        if (!register_fits(r, s) || !occ[r].free(s.from, s.to)) continue;
        int64_t cost = s.entry ? reg_load_cost(cd.var) : 0;
        if (!reg_scratch[r] && !task_priority) cost += 6;
        if (cd.weight <= cost) continue;
        bool w = next_of[c] >= 0 && chain_free(r, c), o = wanted(r, c);
        if (!best || (w && !whole) || (w == whole && o < other) || (w == whole && o == other && better(r, best, true)))
          best = r, whole = w, other = o;
      }
      if (!best) continue;
      occ[best].take(s.from, s.to);
    }
    cd.reg = best;
    if (trace())
      printf("assigned (%s) to %s, saving=%ld, ICs %d to %d\n",
             *cd.var->identifier ? cd.var->identifier : "%p", reg_names[best],
             static_cast<long>(cd.weight), s.from, s.to);
  }
}

IC *entry_load(const Candidate &cd, const IC *near) {
  IC *ld = new_ic();
  ld->code = ASSIGN;
  ld->q2.value.vmax = 4;
  ld->z.flags = REGOBJ;
  ld->z.reg = cd.reg;
  if (cd.constant) {
    ld->optype = cd.var->const_type;
    ld->q1 = cd.var->const_operand;
  } else {
    ld->optype = cd.var->type->flags & NU;
    ld->q1.flags = VAROBJ;
    ld->q1.var = cd.var;
    ld->z.flags |= VAROBJ;
    ld->z.var = cd.var;
  }
  if (near) ld->line = near->line, ld->file = near->file;
  return ld;
}

// Rewrites the operands and brackets every stretch: ALLOCREG before its
// first IC (after a label that opens it), FREEREG after its last; values
// live at the entry are loaded there, constants too. Register parameters
// need no load: their entry moves now write the register.
void apply_stretches(Alloc &a, const std::vector<Stretch> &st) {
  IC *near = a.ics[0];
  hold_in_registers(a);
  for (const Stretch &s : st) {
    const Candidate &cd = a.cands[s.c];
    if (!cd.reg || s.chained_out || s.no_free) continue;
    insert_ic(a.ics[s.to], reg_ic(FREEREG, cd.reg, a.ics[s.to]));
  }
  for (const Stretch &s : st) {
    const Candidate &cd = a.cands[s.c];
    if (!cd.reg || s.chained_in || s.entry || s.no_alloc) continue;
    IC *at = a.ics[s.from];
    if (at->code == LABEL)
      insert_ic(at, reg_ic(ALLOCREG, cd.reg, at));
    else
      insert_ic(at->prev, reg_ic(ALLOCREG, cd.reg, at));
  }
  IC *pos = nullptr;
  for (const Stretch &s : st) {
    const Candidate &cd = a.cands[s.c];
    if (!cd.reg || !s.entry) continue;
    IC *al = reg_ic(ALLOCREG, cd.reg, near);
    insert_ic(pos, al);
    pos = al;
  }
  for (const Stretch &s : st) {
    const Candidate &cd = a.cands[s.c];
    if (!cd.reg || !s.entry) continue;
    IC *ld = entry_load(cd, near);
    insert_ic(pos, ld);
    pos = ld;
  }
  for (IC *ic : a.dropped) remove_ic(ic);
}

void collect(Alloc &a) {
  for (IC *ic = first_ic; ic; ic = ic->next) a.ics.push_back(ic);
}

void allocate_registers(Var *fn, bool temporaries_only) {
  if (trace()) printf("register allocation for %s\n", fn ? fn->identifier : "?");
  Alloc a;
  collect(a);
  if (a.ics.empty()) return;
    if (!number_candidates(a)) {
    if (trace()) printf("function calls setjmp or inline assembly: no register variables\n");
    return;
  }
  std::vector<ConstUse> const_uses;
  if (!temporaries_only && !(disable_bits & 0x2000)) create_const_vars(a, const_uses);
  if (a.cands.empty() || !build_blocks(a)) {
    for (ConstUse &u : const_uses) *u.o = u.original;
    for (Candidate &cd : a.cands) cd.var->index = -1;
    return;
  }
  liveness(a);
  // Narrow temporaries live inside one block only.
  for (const Block &b : a.blocks)
    for (size_t c = 0; c < a.cands.size(); c++)
      if (a.cands[c].ok && narrow_type(a.cands[c].var->type) && (b.in.has(static_cast<int>(c)) || b.out.has(static_cast<int>(c))))
        a.cands[c].ok = false;
  loop_depths(a);
  estimate_savings(a);
  std::vector<Stretch> st = stretches(a);
  assign_stretches(a, st, temporaries_only);
  apply_stretches(a, st);
  finish_const_vars(a, const_uses);
  for (IC *ic : a.dead) remove_ic(ic);  // after the const-var uses in them are undone
  for (Candidate &cd : a.cands) cd.var->index = -1;
}

// Frame slots past the last local that still lives in memory hold only
// values that now live in registers (the optimizer places each function's
// temporaries last): the frame ends there.
void trim_frame() {
  int64_t top = 0;
  for (IC *ic = first_ic; ic; ic = ic->next) {
    for (int k = 0; k < 3; k++) {
      const Operand *o = operands(ic, k);
      if (!(o->flags & VAROBJ) || !o->var || (o->flags & REGOBJ)) continue;
      const Var *v = o->var;
      if (v->storage_class != AUTO && v->storage_class != REGISTER) continue;
      if (v->offset < 0) continue;
      top = std::max(top, v->offset + std::max<int64_t>(type_size(v->type), 1));
    }
  }
  if (top < max_frame_size) {
    if (trace()) printf("frame trimmed from %ld to %ld bytes\n", static_cast<long>(max_frame_size),
                        static_cast<long>(top));
    max_frame_size = top;
  }
}

}  // namespace

// The allocation works on the final list, after the parameters got their
// entry moves (which it then retargets).
BasicBlock *register_allocation(BasicBlock *first, Var *fn) {
  // The strict loop detection warns of jumps into loops; its preheader
  // and footer labels go again in the end steps.
  if (find_loops(first, true)) {
    first = create_loop_headers(first, true);
    first = create_loop_footers(first, true);
  }
  load_register_parameters(fn);
  // -disable 0x1000 keeps variables in memory, not the compiler's temporaries.
  allocate_registers(fn, disable_bits & 0x1000);
  trim_frame();
  return first;
}

void simple_register_assignment(Var *fn) { allocate_registers(fn, false); }
