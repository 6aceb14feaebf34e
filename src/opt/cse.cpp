// Common-subexpression elimination, local (inside a block) and global
// (through the available-expressions sets). An expression computed again
// while an earlier result is still valid is turned into a copy of a new
// temporary that the earlier computations (the nearest one on every path)
// now write.
//
// Candidates are the side-effect-free operations of scalar type and the
// scalar loads (through a pointer, or of a static or file-scope object);
// nothing volatile is ever a candidate, and an expression is killed by
// every IC whose change list names one of its operands (a call or a store
// through a pointer names everything it may reach). Equal expressions
// share a number: same code, types and operands by compare_operands
// (commutative operands in canonical order).
//
// Reads: the graph, the numbering (num_vars), every IC's change_list.
// Changes: exprnum of every IC; the ae_* sets of every block (owned by the
// block); cse rewrites ICs, inserts copies behind the earlier computations
// (keeping the graph's block ends) and creates temporaries in the
// function's level.
// Leaves valid: the graph. After a change the caller renumbers variables
// and rebuilds the use and change lists.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "main.h"
#include "opt/opt.h"

size_t ecount;
size_t esize;
bool expressions_repeat;

namespace {

constexpr long DEBUG_HEAP = 0x4000;

bool trace() { return debug_flags & DEBUG_OPT; }

IndexLists ekill;          // per variable index, the expressions reading it
std::vector<IC *> elist;  // an IC of each expression number

bool commutative(int c) { return c == OR || c == XOR || c == AND || c == ADD || c == MULT; }

// The result type of an expression IC.
int result_type(const IC *ic) {
  int c = ic->code;
  return (c == ADDI2P || c == SUBIFP || c == ADDRESS) ? ic->optype2 : ic->optype;
}

bool pure_code(int c) {
  switch (c) {
    case OR: case XOR: case AND: case LSHIFT: case RSHIFT: case ADD: case SUB: case MULT: case DIV:
    case MOD: case BITNOT: case MINUS: case ADDRESS: case CONVERT: case ADDI2P: case SUBIFP: case SUBPFP:
      return true;
  }
  return false;
}

bool plain_memory(const Var *v) { return v->nesting == 0 || v->storage_class == STATIC || v->storage_class == EXTERN; }

bool usable_operand(const Operand &o) {
  if (o.flags & (REGOBJ | CONSTVAROBJ)) return false;
  if ((o.flags & (CONSTOBJ | DREFOBJ)) == (CONSTOBJ | DREFOBJ)) return false;  // an absolute address
  return !operand_is_volatile(o);
}

bool candidate(const IC *ic) {
  if (!ic->z.flags || !ic->q1.flags) return false;
  if ((ic->optype | ic->optype2) & (VOLATILE | PVOLATILE)) return false;
  if (!usable_operand(ic->q1) || !usable_operand(ic->q2) || !usable_operand(ic->z)) return false;
  if (!scalar_type_code(result_type(ic))) return false;
  if (pure_code(ic->code)) return true;
  if (ic->code != ASSIGN || ic->q2.value.vmax != scalar_type_size(ic->optype)) return false;
  const Operand &q = ic->q1;
  if ((q.flags & (VAROBJ | DREFOBJ)) == (VAROBJ | DREFOBJ)) return true;  // a load through a pointer
  // The target loads static objects explicitly: such a load is worth reusing.
  return (q.flags & (VAROBJ | DREFOBJ | VARADR)) == VAROBJ && plain_memory(q.var) &&
         scalar_type_code(q.var->type ? q.var->type->flags : 0);
}

// The operands in the order they are compared (commutative ones sorted).
void ordered(const IC *ic, const Operand *&a, const Operand *&b) {
  a = &ic->q1;
  b = &ic->q2;
  if (commutative(ic->code) && ic->q2.flags && compare_operands(a, b, ic->optype) < 0) std::swap(a, b);
}

constexpr int TYPE_MASK = 0xC5FF;  // qualifiers that do not change a value masked off

int compare_expressions(const IC *x, const IC *y) {
  if (!x || !y) ierror("cse");
  if (x->code != y->code) return x->code < y->code ? -1 : 1;
  int tx = x->optype & TYPE_MASK, ty = y->optype & TYPE_MASK;
  if (tx != ty) return tx < ty ? -1 : 1;
  tx = x->optype2 & TYPE_MASK;
  ty = y->optype2 & TYPE_MASK;
  if (tx != ty) return tx < ty ? -1 : 1;
  const Operand *x1, *x2, *y1, *y2;
  ordered(x, x1, x2);
  ordered(y, y1, y2);
  if (int c = compare_operands(x1, y1, ic_operand_type(x, 0))) return c;
  if (x->code == ASSIGN) return 0;  // q2 is the size, equal by the type
  return compare_operands(x2, y2, ic_operand_type(x, 1));
}

// The variable indices an expression reads (its operands' variables and,
// through a pointer, the pointer's slot).
template <typename F> void read_indices(const IC *ic, F f) {
  if (ic->code == ADDRESS) return;  // the address of an object never changes
  for (const Operand *o : {&ic->q1, &ic->q2}) {
    if (!(o->flags & VAROBJ) || (o->flags & VARADR)) continue;
    long i = var_index(o->var, false);
    if (i >= 0) f(static_cast<size_t>(i));
    if (o->flags & DREFOBJ) {
      long s = var_index(o->var, true);
      if (s >= 0) f(static_cast<size_t>(s));
    }
  }
}

}  // namespace

void num_exp(BasicBlock *first) {
  if (trace()) printf("numerating expressions\n");
  expressions_repeat = number_equal_ics(first, &IC::exprnum, elist, candidate, compare_expressions);
  ecount = elist.size();
  esize = bset_bytes(ecount);
  if (debug_flags & (DEBUG_OPT | DEBUG_HEAP))
    printf("%lu expressions, esize=%lu\n", static_cast<unsigned long>(ecount), static_cast<unsigned long>(esize));
  ekill.build(elist.size(), [](size_t e, auto add) { read_indices(elist[e], add); });
}

void free_exp_numbering() {
  ekill.clear();
  std::vector<IC *>().swap(elist);
  ecount = esize = 0;
}

// Forward "available on every path" sets over the real predecessors, for
// the numbering of expressions or of copies: gen/kill of every block from
// the callbacks, then sweeps until no out set changes.
void solve_available(BasicBlock *first, size_t bytes, BitSet *BasicBlock::*in, BitSet *BasicBlock::*out,
                     BitSet *BasicBlock::*gen, BitSet *BasicBlock::*kill) {
  BitSet *t = bset_alloc(bytes);
  for (BasicBlock *b = first; b; b = b->next_block) {
    if (b == first) {
      bset_clear(b->*in, bytes);
      bset_copy(b->*out, b->*gen, bytes);
    } else {
      bset_fill(b->*out, bytes);
      bset_subtract(b->*out, b->*kill, bytes);
    }
  }
  bool changed = true;
  if (trace()) printf("pass:");
  for (int pass = 1; changed; pass++) {
    changed = false;
    if (trace()) printf(" %d", pass);
    for (BasicBlock *b = first->next_block; b; b = b->next_block) {
      bool any = false;
      for (BlockRef *r = b->predecessors; r; r = r->next) {
        if (!r->block || !flows_into(r->block, b)) continue;
        if (!any) bset_copy(b->*in, r->block->*out, bytes);
        else bset_intersect(b->*in, r->block->*out, bytes);
        any = true;
      }
      bset_copy(t, b->*in, bytes);
      bset_subtract(t, b->*kill, bytes);
      bset_union(t, b->*gen, bytes);
      if (!bset_equal(t, b->*out, bytes)) {
        bset_copy(b->*out, t, bytes);
        changed = true;
      }
    }
  }
  if (trace()) printf("\n");
  bset_free(t);
}

void alloc_block_sets(BasicBlock *first, size_t bytes, std::initializer_list<BitSet *BasicBlock::*> sets) {
  for (BasicBlock *b = first; b; b = b->next_block)
    for (BitSet *BasicBlock::*s : sets) {
      bset_free(b->*s);
      b->*s = bset_alloc(bytes);
    }
}

void available_expressions(BasicBlock *first) {
  if (trace()) printf("analysing available expressions\n");
  if (!first) return;
  alloc_block_sets(first, esize, {&BasicBlock::ae_in, &BasicBlock::ae_out, &BasicBlock::ae_gen, &BasicBlock::ae_kill});
  for (BasicBlock *b = first; b; b = b->next_block) {
    if (!b->last) continue;
    for (IC *ic = b->last;; ic = ic->prev) {
      // Walking backwards: a kill counts unless a later IC generates again;
      // an IC that changes its own operand does not generate.
      ekill.changed_by(ic, [&](size_t e) {
        if (!bset_has(b->ae_gen, e)) bset_add(b->ae_kill, e);
      });
      if (ic->exprnum >= 0 && !bset_has(b->ae_kill, static_cast<size_t>(ic->exprnum)))
        bset_add(b->ae_gen, static_cast<size_t>(ic->exprnum));
      if (ic == b->first) break;
    }
  }
  solve_available(first, esize, &BasicBlock::ae_in, &BasicBlock::ae_out, &BasicBlock::ae_gen, &BasicBlock::ae_kill);
}

namespace {

struct Search {
  std::vector<int> seen;  // per block number: the stamp of the search that visited it
  int stamp = 0;
};

// The nearest IC computing e at or before from, walking back inside b.
IC *nearest_in_block(BasicBlock *b, IC *from, int e) {
  if (!from) return nullptr;
  for (IC *ic = from;; ic = ic->prev) {
    if (ic->exprnum == e) return ic;
    if (ic == b->first) return nullptr;
  }
}

// The computations of e that reach ic: the nearest one on every path.
// False when some path has none (the sets said otherwise; leave it).
bool earlier_computations(BasicBlock *b, IC *ic, int e, bool global, Search &s, std::vector<IC *> &found) {
  found.clear();
  if (IC *f = ic == b->first ? nullptr : nearest_in_block(b, ic->prev, e)) {
    found.push_back(f);
    return true;
  }
  if (!global) return false;
  s.stamp++;
  std::vector<BasicBlock *> work{b};
  bool first_visit = true;
  while (!work.empty()) {
    BasicBlock *x = work.back();
    work.pop_back();
    if (!first_visit) {
      if (IC *f = nearest_in_block(x, x->last, e)) {
        if (f != ic) found.push_back(f);  // around a loop back to ic itself: t still holds e
        continue;
      }
    }
    first_visit = false;
    bool any = false;
    for (BlockRef *r = x->predecessors; r; r = r->next) {
      if (!r->block) ierror("cse");
      if (!flows_into(r->block, x)) continue;
      any = true;
      int n = r->block->number;
      if (n < 0 || static_cast<size_t>(n) >= s.seen.size()) return false;
      if (s.seen[n] == s.stamp) continue;
      s.seen[n] = s.stamp;
      work.push_back(r->block);
    }
    if (!any) return false;  // the entry reached without a computation
  }
  return !found.empty();
}

// f now writes t; its old destination gets t's value right behind it.
void cse_replace(BasicBlock *b, IC *f, const Operand &t, int type, int64_t size) {
  if (trace()) printf("cse_replace\n");
  IC *n = new_ic();
  n->code = ASSIGN;
  n->optype = type;
  n->q1 = t;
  n->q2.value.vmax = size;
  n->z = f->z;
  n->line = f->line;
  n->file = f->file;
  n->exprnum = n->copynum = -1;
  // The lists move with the store; f now changes t alone and the copy
  // reads t (and what f's destination needed).
  n->change_list = f->change_list;
  n->change_count = f->change_count;
  f->change_list = static_cast<VarRef *>(alloc_or_die(sizeof(VarRef)));
  f->change_list[0] = {t.var, 0};
  f->change_count = 1;
  n->use_list = static_cast<VarRef *>(alloc_or_die((f->use_count + 1) * sizeof(VarRef)));
  n->use_list[0] = {t.var, 0};
  for (int k = 0; k < f->use_count; k++) n->use_list[k + 1] = f->use_list[k];
  n->use_count = f->use_count + 1;
  f->z = t;
  insert_block_ic(b, f, n);
}

bool writes(const IC *ic, const Var *v) { return (ic->z.flags & (VAROBJ | DREFOBJ)) == VAROBJ && ic->z.var == v; }

}  // namespace

int cse(BasicBlock *first, bool global) {
  if (trace()) printf("common-subexpression-elimination\n");
  if (!first || !expressions_repeat) return 0;
  // Which block each IC is in, for the redirections; copynum is free here
  // and is renumbered before copy propagation reads it.
  std::vector<BasicBlock *> owner;
  int max_block = 0;
  for_each_block_ic(first, [&](BasicBlock *b, IC *ic) {
    ic->copynum = static_cast<int>(owner.size());
    owner.push_back(b);
    max_block = std::max(max_block, b->number);
  });
  Search search;
  search.seen.assign(static_cast<size_t>(max_block) + 1, 0);
  BitSet *avail = bset_alloc(esize);
  std::vector<IC *> found;
  int changed = 0;
  for (BasicBlock *b = first; b; b = b->next_block) {
    if (global && b->ae_in) bset_copy(avail, b->ae_in, esize);
    else bset_clear(avail, esize);
    if (!b->first) continue;
    for (IC *ic = b->first;; ic = ic->next) {
      int e = ic->exprnum;
      if (e >= 0) {
        if (static_cast<size_t>(e) >= ecount) ierror("cse");
        size_t ue = static_cast<size_t>(e);
        int type = result_type(ic);
        if (bset_has(avail, ue) && earlier_computations(b, ic, e, global, search, found)) {
          if (trace()) {
            printf("can eliminate common subexpression:\n");
            print_ic(stdout, ic);
          }
          Type *tt = (type & NQ) == POINTER ? new_type(POINTER, new_type(VOID)) : new_type(type & NU);
          Var *tv = add_tmp_var(tt);
          Operand t{};
          t.flags = VAROBJ;
          t.var = tv;
          int64_t size = scalar_type_size(type);
          for (IC *f : found) {
            if (writes(f, tv)) continue;
            cse_replace(owner[static_cast<size_t>(f->copynum)], f, t, type, size);
          }
          ic->code = ASSIGN;
          ic->optype = type;
          ic->optype2 = 0;
          ic->q1 = t;
          ic->q2 = Operand{};
          ic->q2.value.vmax = size;
          changed = 1;
        }
        bset_add(avail, ue);
      }
      ekill.changed_by(ic, [&](size_t k) { bset_remove(avail, k); });
      if (ic == b->last) break;
    }
  }
  bset_free(avail);
  if (changed) pass_changed |= 1;
  return changed;
}
