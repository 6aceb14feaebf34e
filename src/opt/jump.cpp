// Jump optimization, the first transformation of every optimizer pass:
// deletes unreachable blocks, branches to the following block (and the
// compare before them), inverts a conditional branch over an unconditional
// one, moves an instruction common to the ends of all predecessors into
// their successor and one common to the starts of both successors into
// their predecessor, and threads branches that land on a branch.
//
// Reads: the IC list, disable_bits (0x2: no hoisting from the successors),
// the variable flags (VAR_ADDRESS_TAKEN as num_vars left it).
// Changes: the IC list; pass_changed = 1 when anything changed.
// Leaves valid: a freshly built flow graph of the final list (returned).
//
// Every moved instruction keeps its order relative to every other
// instruction on every path, so volatile accesses are never moved and no
// path gains or loses an execution. Instructions that involve registers or
// pass call arguments stay where IC generation put them.
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "main.h"
#include "opt/opt.h"

namespace {

// Bound on the rebuild-and-sweep iterations: a cycle of branches that only
// branch to each other must not keep the optimizer busy forever.
constexpr int MAX_ITERATIONS = 1000;

bool trace() { return debug_flags & DEBUG_OPT; }

void changed() { pass_changed = 1; }

// A block's number while mark_reachable's sign may still be on it.
size_t num(const BasicBlock *b) { return static_cast<size_t>(b->number < 0 ? -b->number : b->number); }

bool volatile_operand(const Operand &o) {
  if (o.flags & DREFOBJ) {
    if (o.dtype & (VOLATILE | PVOLATILE)) return true;
    const Var *p = (o.flags & VAROBJ) ? o.var : nullptr;
    const Type *t = p ? p->type : nullptr;
    if (t && (t->flags & NQ) == POINTER && t->next && (t->next->flags & VOLATILE)) return true;
  }
  return (o.flags & VAROBJ) && o.var && type_is_volatile(o.var->type);
}

bool touches_volatile(const IC *ic) {
  return (ic->optype & VOLATILE) || volatile_operand(ic->q1) || volatile_operand(ic->q2) ||
         volatile_operand(ic->z);
}

bool uses_register(const IC *ic) {
  return ((ic->q1.flags | ic->q2.flags | ic->z.flags) & REGOBJ) || ic->z.reg || ic->q1.reg || ic->q2.reg;
}

// The ICs that pass call arguments: the calls point at them.
std::unordered_set<const IC *> argument_ics() {
  std::unordered_set<const IC *> s;
  for (IC *ic = first_ic; ic; ic = ic->next)
    if (ic->code == CALL)
      for (int i = 0; i < ic->arg_count; i++) s.insert(ic->arg_list[i]);
  return s;
}

// Codes that may move between blocks at all.
bool movable_code(int code, bool into_successor) {
  switch (code) {
    case CALL: case TEST: case LABEL: case COMPARE: case PUSH: case GETRETURN:
    case ALLOCREG: case FREEREG: case NOP: case POP: case POPARGS:
    case SAVEREGS: case RESTOREREGS: case PUSHREG: case POPREG:
    case MOVEFROMREG: case MOVETOREG: case SETRETURN:
      return false;
    default:
      (void)into_successor;
      return !is_branch(code);
  }
}

// Whole-IC equality for the moving rules: operands under compare_operands
// and, where an operand slot is absent, the sizes and types kept in it.
bool same_ic(const IC *a, const IC *b) {
  if (a->code != b->code || a->optype != b->optype || a->optype2 != b->optype2) return false;
  const Operand *qa[3] = {&a->q1, &a->q2, &a->z}, *qb[3] = {&b->q1, &b->q2, &b->z};
  for (int i = 0; i < 3; i++) {
    if (compare_operands(qa[i], qb[i], a->optype)) return false;
    if (!qa[i]->flags && qa[i]->value.vmax != qb[i]->value.vmax) return false;
  }
  return true;
}

struct Mover {
  std::unordered_set<const IC *> args;
  std::vector<char> live;  // by block number: reachable from the entry
  bool movable(const IC *ic) const {
    return movable_code(ic->code, true) && !touches_volatile(ic) && !uses_register(ic) && !args.count(ic);
  }
};

IC *copy_for_move(const IC *pattern) {
  IC *c = new_ic();
  *c = *pattern;
  c->prev = c->next = nullptr;
  c->change_count = c->use_count = 0;
  c->change_list = c->use_list = nullptr;
  c->call_count = 0;
  c->call_list = nullptr;
  c->arg_count = 0;
  c->arg_list = nullptr;
  c->q1.addr_mode = c->q2.addr_mode = c->z.addr_mode = nullptr;
  return c;
}

// The IC a predecessor ends with apart from its trailing BRA.
IC *end_candidate(const BasicBlock *w) {
  if (!w->last) return nullptr;
  if (w->last->code != BRA) return w->last;
  return w->last == w->first ? nullptr : w->last->prev;
}

void delete_dead_block(BasicBlock *b) {
  if (trace()) printf("deleting dead block %d\n", b->number);
  bool any = b->first != nullptr;
  while (b->first) {
    trace_ic("", b->first);
    delete_block_ic(b, b->first);
  }
  if (any) changed();
  if (b->branch_target)
    for (BlockRef *r = b->branch_target->predecessors; r; r = r->next)
      if (r->block == b) r->block = nullptr;
  b->branch_target = nullptr;
}

bool branch_to_following(BasicBlock *b) {
  if (!b->next_block || b->next_block != b->branch_target) return false;
  if (!b->last || !is_branch(b->last->code)) ierror("opt");
  trace_ic("branch to following label deleted:\n", b->last);
  delete_block_ic(b, b->last);
  b->branch_target = nullptr;
  if (b->last && (b->last->code == COMPARE || b->last->code == TEST) && !touches_volatile(b->last)) {
    trace_ic("preceding comparison also deleted:\n", b->last);
    delete_block_ic(b, b->last);
  }
  changed();
  return true;
}

// The compare that sets the condition of a branch, when it is a float one:
// inverting its branch would change the outcome for unordered values.
bool float_condition(const IC *branch) {
  const IC *c = branch->prev;
  return c && (c->code == COMPARE || c->code == TEST) && is_float_code(c->optype);
}

bool invert_over_bra(BasicBlock *b, std::vector<char> &dirty) {
  IC *br = b->last;
  BasicBlock *n = b->next_block;
  if (!br || !is_cond_branch(br->code) || !n || !n->first || n->first->code != BRA) return false;
  if (n->next_block != b->branch_target || float_condition(br)) return false;
  int l1 = br->optype, l2 = n->first->optype;
  if (trace()) printf("changing bcc l%d;bra l%d;l%d to b!cc l%d\n", l1, l2, l1, l2);
  br->code = invert_branch(br->code);
  br->optype = l2;
  n->first->optype = l1;
  BasicBlock *old_target = b->branch_target;
  b->branch_target = n->branch_target;
  n->branch_target = old_target;
  // The predecessor lists of both targets no longer tell the truth.
  if (b->branch_target) dirty[num(b->branch_target)] = 1;
  if (old_target) dirty[num(old_target)] = 1;
  changed();
  return true;
}

bool has_duplicate(const BasicBlock *b, const BlockRef *entry) {
  for (const BlockRef *r = b->predecessors; r; r = r->next)
    if (r != entry && r->block == entry->block) return true;
  return false;
}

// Predecessors that cannot enter b (a BRA elsewhere, an emptied dead block)
// are skipped; every one that can must end with the same instruction, just
// before a BRA to b or falling through into b.
bool move_into_successor(BasicBlock *b, const Mover &m) {
  if (!b->first) return false;
  std::vector<BasicBlock *> found;
  const IC *pattern = nullptr;
  for (BlockRef *r = b->predecessors; r; r = r->next) {
    BasicBlock *w = r->block;
    if (!w) continue;
    if (has_duplicate(b, r)) {
      r->block = nullptr;
      continue;
    }
    if (!m.live[num(w)]) continue;  // dead: deleted in this sweep or the next
    if (!flows_into(w, b)) continue;
    if (!w->last) return false;
    if (w->branch_target && (w->last->code != BRA || w->branch_target != b)) return false;
    IC *c = end_candidate(w);
    if (!c || !m.movable(c)) return false;
    if (!pattern) pattern = c;
    else if (!same_ic(pattern, c)) return false;
    found.push_back(w);
  }
  if (found.size() < 2) return false;
  if (trace()) {
    printf("moving instruction from preceding blocks to successor:\n");
    print_ic(stdout, pattern);
  }
  IC *copy = copy_for_move(pattern);
  if (b->first->code == LABEL) insert_block_ic(b, b->first, copy);
  else insert_block_ic(b, b->first->prev, copy);
  for (BasicBlock *w : found) delete_block_ic(w, end_candidate(w));
  changed();
  return true;
}

IC *start_candidate(const BasicBlock *n) {
  IC *s = n->first;
  if (s && s->code == LABEL) s = s == n->last ? nullptr : s->next;
  return s;
}

// No block but b may enter n.
bool only_from(const BasicBlock *n, const BasicBlock *b) {
  for (const BlockRef *r = n->predecessors; r; r = r->next) {
    const BasicBlock *p = r->block;
    if (!p || p == b) continue;
    if (!p->last || p->last->code != BRA || p->branch_target == n) return false;
  }
  return true;
}

bool exposed(const Var *v) {
  return (v->flags & VAR_ADDRESS_TAKEN) || v->storage_class == EXTERN || v->storage_class == STATIC ||
         v->nesting == 0;
}

// Whether s may run before compare c without changing what c reads.
bool may_precede(const IC *s, const IC *c) {
  const Operand *reads[2] = {&c->q1, &c->q2};
  bool c_derefs = false, c_exposed = false;
  for (const Operand *o : reads) {
    if (!(o->flags & VAROBJ)) continue;
    if (o->flags & DREFOBJ) c_derefs = true;
    if (exposed(o->var)) c_exposed = true;
    if ((s->z.flags & VAROBJ) && s->z.var == o->var) return false;
  }
  bool through_pointer = (s->z.flags & DREFOBJ) || s->code == CALL;
  if (through_pointer && (c_derefs || c_exposed)) return false;
  if ((s->z.flags & VAROBJ) && exposed(s->z.var) && c_derefs) return false;
  return true;
}

bool hoist_from_successors(BasicBlock *b, const Mover &m, const std::vector<char> &dirty) {
  BasicBlock *t = b->branch_target, *n = b->next_block;
  if (!t || !n || t == n || t == b || !b->last || b->last->code == BRA) return false;
  if (dirty[num(t)] || dirty[num(n)]) return false;
  IC *s = start_candidate(n), *r = start_candidate(t);
  if (!s || !r || !m.movable(s) || !m.movable(r) || !same_ic(s, r)) return false;
  if (!only_from(n, b) || !only_from(t, b)) return false;
  IC *c = b->last->prev;
  if (!c || (c->code != COMPARE && c->code != TEST)) ierror("opt");
  if (!may_precede(s, c) || (disable_bits & 2)) return false;
  if (trace()) {
    printf("moving instruction from following blocks to predecessor:\n");
    print_ic(stdout, s);
  }
  insert_block_ic(b, c->prev, copy_for_move(s));
  delete_block_ic(n, s);
  delete_block_ic(t, r);
  changed();
  return true;
}

// The BRA a block consists of (after at most one label), if any.
IC *leading_bra(const BasicBlock *e) {
  IC *i = e->first;
  if (!i) return nullptr;
  if (i->code == LABEL) i = i == e->last ? nullptr : i->next;
  return i && i->code == BRA ? i : nullptr;
}

bool bypass_branches(BasicBlock *first) {
  bool any = false;
  for (BasicBlock *e = first; e; e = e->next_block) {
    IC *bra = leading_bra(e);
    if (!bra) continue;
    int l = bra->optype;
    for (BlockRef *r = e->predecessors; r; r = r->next) {
      BasicBlock *p = r->block;
      if (!p || p->branch_target != e) continue;
      if (!p->last || !is_branch(p->last->code)) ierror("opt");
      if (p->last->optype == l) continue;
      if (trace()) printf("branch bypassed to L%d:\n", l);
      p->last->optype = l;
      p->branch_target = e->branch_target;
      trace_ic("", p->last);
      any = true;
    }
  }
  if (any) changed();
  return any;
}

bool sweep(BasicBlock *first) {
  bool any = false;
  Mover m{argument_ics(), std::vector<char>(static_cast<size_t>(block_count) + 2, 0)};
  for (BasicBlock *b = first; b; b = b->next_block) m.live[num(b)] = b->number < 0;
  std::vector<char> dirty(static_cast<size_t>(block_count) + 2, 0);
  for (BasicBlock *b = first; b; b = b->next_block) {
    if (b->number > 0) {
      bool had = b->first != nullptr;
      delete_dead_block(b);
      any |= had;
      continue;
    }
    b->number = -b->number;
    any |= branch_to_following(b);
    any |= invert_over_bra(b, dirty);
    if (!dirty[num(b)]) any |= move_into_successor(b, m);
    any |= hoist_from_successors(b, m, dirty);
  }
  any |= bypass_branches(first);
  return any;
}

}  // namespace

BasicBlock *jump_optimization() {
  for (int i = 0;; i++) {
    BasicBlock *first = construct_flowgraph();
    mark_reachable(first);
    if (trace()) {
      printf("jump_optimization() pass\n");
      print_flowgraph(first);
    }
    if (i >= MAX_ITERATIONS || !sweep(first)) {
      for (BasicBlock *b = first; b; b = b->next_block)
        if (b->number < 0) b->number = -b->number;
      return first;
    }
    free_flowgraph(first);
  }
}
