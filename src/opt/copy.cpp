// Copy propagation, local (inside a block) and global (through the
// available-copies sets): after a copy x = y, a read of x becomes a read of
// y while neither has changed; a dereference *p after p = q becomes *q, and
// after p = &s it becomes s itself.
//
// Copies are ASSIGNs of a scalar type at its full size from a plain
// variable (or a static object's address) to a plain variable, neither
// volatile nor in a fixed register. A copy is killed by every IC whose
// change list names its source or destination. A read is only replaced by
// a register-friendly source: never by a static, file-scope or
// address-taken object (that would add loads), and an automatic object
// only replaces a dereference when its type is the type read.
//
// Reads: the graph, the numbering (num_vars), every IC's change_list.
// Changes: copynum of every IC; the cp_* sets of every block (owned by the
// block); operands of ICs.
// Leaves valid: the graph. After a change the caller renumbers variables
// and rebuilds the use and change lists.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "main.h"
#include "opt/opt.h"

size_t ccount;
size_t csize;

namespace {

constexpr long DEBUG_DEFS = 0x800;
constexpr int TYPE_MASK = 0xC5FF;

bool trace() { return debug_flags & DEBUG_OPT; }

std::vector<IC *> copy_list;  // an IC of each copy number
IndexLists cvars;             // per variable index, the copies naming it

bool in_memory(const Var *v) {
  return v->nesting == 0 || v->storage_class == STATIC || v->storage_class == EXTERN ||
         (v->flags & VAR_ADDRESS_TAKEN);
}

bool static_object(const Var *v) { return v->nesting == 0 || v->storage_class == STATIC || v->storage_class == EXTERN; }

bool is_copy(const IC *ic) {
  if (ic->code != ASSIGN || !scalar_type_code(ic->optype) || (ic->optype & VOLATILE)) return false;
  if (ic->q2.value.vmax != scalar_type_size(ic->optype)) return false;
  const Operand &z = ic->z, &q = ic->q1;
  if ((z.flags & (VAROBJ | DREFOBJ | VARADR | REGOBJ | CONSTVAROBJ)) != VAROBJ) return false;
  int qf = q.flags & ~TEMPOBJ;
  if (qf != VAROBJ && qf != (VAROBJ | VARADR)) return false;
  if (z.var->reg || z.var == q.var) return false;
  if (!z.var->type || type_is_volatile(z.var->type) || !q.var->type || type_is_volatile(q.var->type)) return false;
  return true;
}

int compare_copies(const IC *a, const IC *b) {
  if (!a || !b) ierror("cp");
  int ta = a->optype & TYPE_MASK, tb = b->optype & TYPE_MASK;
  if (ta != tb) return ta < tb ? -1 : 1;
  if (int c = compare_operands(&a->q1, &b->q1, a->optype)) return c;
  return compare_operands(&a->z, &b->z, a->optype);
}

template <typename F> void copy_indices(const IC *c, F f) {
  for (const Operand *o : {&c->z, &c->q1}) {
    long i = var_index(o->var, false);
    if (i < 0 || static_cast<size_t>(i) >= var_count) {
      print_ic(stdout, c);
      printf("n=%ld\n", i);
      ierror("cp");
    }
    f(static_cast<size_t>(i));
  }
}

}  // namespace

void num_copies(BasicBlock *first) {
  if (trace()) printf("numerating copies loop1\n");
  if (trace()) printf("sorting copies\n");
  number_equal_ics(first, &IC::copynum, copy_list, is_copy, compare_copies);
  ccount = copy_list.size();
  csize = bset_bytes(ccount);
  if (debug_flags & (DEBUG_OPT | 0x4000))
    printf("ccount=%lu, csize=%lu\n", static_cast<unsigned long>(ccount), static_cast<unsigned long>(csize));
  if (debug_flags & DEBUG_DEFS) {
    printf("copy instructions:\n");
    for (size_t c = 0; c < ccount; c++) {
      printf("%3d: ", static_cast<int>(c));
      print_ic(stdout, copy_list[c]);
    }
  }
  cvars.build(ccount, [](size_t c, auto add) { copy_indices(copy_list[c], add); });
}

void free_copy_numbering() {
  std::vector<IC *>().swap(copy_list);
  cvars.clear();
  ccount = csize = 0;
}

void available_copies(BasicBlock *first) {
  if (trace()) printf("analysing available copies\n");
  if (!first) return;
  alloc_block_sets(first, csize, {&BasicBlock::cp_in, &BasicBlock::cp_out, &BasicBlock::cp_gen, &BasicBlock::cp_kill});
  for (BasicBlock *b = first; b; b = b->next_block) {
    if (!b->last) continue;
    for (IC *ic = b->last;; ic = ic->prev) {
      // Walking backwards: the copy itself first, so that its own change
      // does not kill it.
      if (ic->copynum >= 0 && !bset_has(b->cp_kill, static_cast<size_t>(ic->copynum)))
        bset_add(b->cp_gen, static_cast<size_t>(ic->copynum));
      cvars.changed_by(ic, [&](size_t c) {
        if (!bset_has(b->cp_gen, c)) bset_add(b->cp_kill, c);
      });
      if (ic == b->first) break;
    }
  }
  solve_available(first, csize, &BasicBlock::cp_in, &BasicBlock::cp_out, &BasicBlock::cp_gen, &BasicBlock::cp_kill);
}

namespace {

struct Sets {
  BitSet *avail, *replaced;
};

// Tries to replace operand o of ic (which: 0 q1, 1 q2, 2 z) through an
// available copy; pointer form when o is a dereference. 1 on success.
int try_operand(IC *ic, Operand *o, int which, const Sets &s) {
  bool pointer = (o->flags & DREFOBJ) != 0;
  if (operand_is_volatile(*o) || (o->flags & (REGOBJ | CONSTVAROBJ | VARADR))) return 0;
  if (pointer && o->value.vmax != 0) return 0;
  Var *v = o->var;
  long i = var_index(v, false);
  if (i < 0) return 0;
  if (static_cast<size_t>(i) >= var_count) ierror("cp");
  int t = ic_operand_type(ic, which);
  for (size_t j = cvars.start[i]; j < cvars.start[i + 1]; j++) {
    size_t c = static_cast<size_t>(cvars.items[j]);
    if (!bset_has(s.avail, c) || bset_has(s.replaced, c)) continue;
    const IC *C = copy_list[c];
    if (C->z.var != v) continue;
    const Operand &src = C->q1;
    bool address = (src.flags & VARADR) != 0;
    Var *r = src.var;
    if (r == v) continue;
    if (pointer) {
      if (C->z.value.vmax != 0 || (C->optype & NQ) != POINTER) continue;
      if (address) {
        if (!static_object(r) && !(r->type && (r->type->flags & NU) == (t & NU))) continue;
      } else if (in_memory(r)) {
        continue;
      }
    } else {
      if (C->z.value.vmax != o->value.vmax || (C->optype & NU) != (t & NU)) continue;
      if (which == 0 && (ic->code == ASSIGN || ic->code == PUSH) && ic->q2.value.vmax != scalar_type_size(C->optype))
        continue;
      if (address ? !static_object(r) || (t & NQ) != POINTER : in_memory(r)) continue;
    }
    if (trace()) {
      printf("can replace <%s> by copy:\n", v->identifier);
      print_ic(stdout, C);
    }
    if (!pointer) {
      o->flags = src.flags & ~TEMPOBJ;
      o->reg = src.reg;
      o->dtype = 0;
    } else if (address) {
      o->flags = VAROBJ;  // *&x is x
      o->reg = 0;
      o->dtype = 0;
    } else {
      o->reg = src.reg;
    }
    o->var = r;
    o->value.vmax = src.value.vmax + (pointer ? o->value.vmax : 0);
    return 1;
  }
  return 0;
}

bool left_alone(int code) {
  switch (code) {
    case ADDRESS: case NOP: case LABEL: case ALLOCREG: case FREEREG: case MOVEFROMREG: case MOVETOREG:
    case GETRETURN:
      return true;
  }
  return is_branch(code);
}

}  // namespace

int copy_propagation(BasicBlock *first, bool global) {
  if (trace()) printf("searching copies\n");
  if (!first || !ccount) return 0;
  Sets s{bset_alloc(csize), bset_alloc(csize)};
  int changed = 0;
  for (BasicBlock *b = first; b; b = b->next_block) {
    if (global && b->cp_in) bset_copy(s.avail, b->cp_in, csize);
    else bset_clear(s.avail, csize);
    if (!b->first) continue;
    for (IC *ic = b->first;; ic = ic->next) {
      if (!left_alone(ic->code)) {
        int r = 0, form = 0;
        for (int w = 0; w < 2; w++) {
          Operand *o = w == 0 ? &ic->q1 : &ic->q2;
          if (w == 0 && ic->code == CALL) continue;  // the callee stays as it is
          if (!(o->flags & VAROBJ)) continue;
          bool pointer = (o->flags & DREFOBJ) != 0;
          if (try_operand(ic, o, w, s)) {
            r = 1;
            form |= pointer ? 2 : 0;
          }
        }
        if ((ic->z.flags & (VAROBJ | DREFOBJ)) == (VAROBJ | DREFOBJ) && try_operand(ic, &ic->z, 2, s)) {
          r = 1;
          form |= 2;
        }
        if (r && ic->copynum >= 0) bset_add(s.replaced, static_cast<size_t>(ic->copynum));
        changed |= r | form;
      }
      cvars.changed_by(ic, [&](size_t c) { bset_remove(s.avail, c); });
      if (ic->copynum >= 0) bset_add(s.avail, static_cast<size_t>(ic->copynum));
      if (ic == b->last) break;
    }
  }
  bset_free(s.avail);
  bset_free(s.replaced);
  if (changed) pass_changed |= 1;
  return changed;
}
