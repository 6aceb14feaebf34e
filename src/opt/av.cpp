// Active variables (liveness): per block, the variables that may be read
// later before being overwritten, and the backward update over one IC that
// dead-assignment elimination, register allocation and stack-slot sharing
// use inside a block.
//
// Reads: the graph, the numbering (num_vars), every IC's use_list
// (create_alias must have run).
// Changes: the four av sets of every block (allocated here, owned by the
// block).
// Leaves valid: av_gen, av_kill, av_in, av_out until the graph is freed or
// the code changes.
#include <cstdio>

#include "main.h"
#include "opt/opt.h"

namespace {

constexpr long DEBUG_HEAP = 0x4000;

bool in_range(long i) { return i >= 0 && static_cast<size_t>(i) < var_count; }

bool plain_var(const Operand &o) { return (o.flags & (VAROBJ | DREFOBJ)) == VAROBJ; }

// An IC of the form x = x op y: x itself is neither used nor defined for
// the block sets.
long self_index(const IC *ic) {
  if (plain_var(ic->q1) && !compare_operands(&ic->q1, &ic->z, ic->optype)) return var_index(ic->q1.var, false);
  if (plain_var(ic->q2) && !compare_operands(&ic->q2, &ic->z, ic->optype)) return var_index(ic->q2.var, false);
  return -1;
}

// A write of z that surely replaces the whole variable's value: a scalar
// written at its start by an access of its own type, or an ASSIGN of the
// variable's full size.
bool whole_write(const IC *ic) {
  const Var *v = ic->z.var;
  if (!v->type || ic->z.value.vmax != 0) return false;
  if (ic->code == ASSIGN && ic->q2.value.vmax == type_size(v->type)) return true;
  int c = v->type->flags & NQ;
  return c >= CHAR && c <= POINTER && c != VOID && !(v->flags & VAR_TYPE_MIXED);
}

bool differs(const Operand &a, const Operand &b, int type) { return compare_operands(&a, &b, type) != 0; }

void block_gen_kill(BasicBlock *b) {
  if (!b->first) return;
  for (IC *ic = b->first;; ic = ic->next) {
    long self = self_index(ic);
    for (int k = 0; k < ic->use_count; k++) {
      long i = var_index(ic->use_list[k].var, ic->use_list[k].flags & DREFOBJ);
      if (i == self || !in_range(i)) continue;
      if (!bset_has(b->av_kill, static_cast<size_t>(i))) bset_add(b->av_gen, static_cast<size_t>(i));
    }
    if (plain_var(ic->z) && !(ic->z.flags & CONSTVAROBJ)) {
      long i = var_index(ic->z.var, false);
      if (in_range(i)) {
        if (whole_write(ic) && differs(ic->z, ic->q1, ic->optype) && differs(ic->z, ic->q2, ic->optype) &&
            !bset_has(b->av_gen, static_cast<size_t>(i)))
          bset_add(b->av_kill, static_cast<size_t>(i));
        long slot = var_index(ic->z.var, true);
        if (in_range(slot) && !bset_has(b->av_kill, static_cast<size_t>(slot)))
          bset_add(b->av_gen, static_cast<size_t>(slot));
      }
    }
    // A store through a pointer kills nothing: the slot stands for every
    // object the pointer may address over the function.
    if (ic == b->last) break;
  }
}

}  // namespace

void active_vars(BasicBlock *first) {
  if (debug_flags & DEBUG_OPT) printf("active_vars(): loop1\n");
  size_t bytes = vsize;
  for (BasicBlock *b = first; b; b = b->next_block) {
    for (BitSet **s : {&b->av_in, &b->av_out, &b->av_gen, &b->av_kill}) {
      bset_free(*s);
      *s = bset_alloc(bytes);
    }
    block_gen_kill(b);
  }
  if (debug_flags & DEBUG_OPT) printf("active_vars(): loop2\npass: ");
  BitSet *in = bset_alloc(bytes);
  // Backward problem: sweeping from the last block converges fastest.
  std::size_t blocks = 0;
  for (BasicBlock *b = first; b; b = b->next_block) blocks++;
  BasicBlock **order = static_cast<BasicBlock **>(alloc_or_die((blocks ? blocks : 1) * sizeof(BasicBlock *)));
  size_t n = 0;
  for (BasicBlock *b = first; b; b = b->next_block) order[n++] = b;
  bool change = true;
  for (int pass = 1; change; pass++) {
    change = false;
    if (debug_flags & DEBUG_OPT) printf(" %d", pass);
    for (size_t k = n; k-- > 0;) {
      BasicBlock *b = order[k];
      bset_clear(b->av_out, bytes);
      if (b->branch_target) bset_union(b->av_out, b->branch_target->av_in, bytes);
      if (b->next_block && (!b->last || b->last->code != BRA)) bset_union(b->av_out, b->next_block->av_in, bytes);
      if (!b->next_block) {
        bset_union(b->av_out, av_globals, bytes);
        bset_union(b->av_out, av_statics, bytes);
      }
      bset_copy(in, b->av_out, bytes);
      bset_subtract(in, b->av_kill, bytes);
      bset_union(in, b->av_gen, bytes);
      if (!bset_equal(in, b->av_in, bytes)) {
        bset_copy(b->av_in, in, bytes);
        change = true;
      }
    }
  }
  if (debug_flags & DEBUG_OPT) printf("\n");
  release_block(order);
  bset_free(in);
  if (debug_flags & DEBUG_HEAP) printf("av heapsize=%lu\n", static_cast<unsigned long>(n * 4 * bytes));
}

void av_update(const IC *ic, BitSet *live) {
  if ((ic->z.flags & VAROBJ) && !(ic->z.flags & CONSTVAROBJ)) {
    bool dref = ic->z.flags & DREFOBJ;
    long i = var_index(ic->z.var, dref);
    if (!in_range(i)) {
      printf("i=%ld\n", i);
      print_ic(stdout, ic);
      ierror("av");
    }
    // Only a store that surely replaces the whole variable ends its life;
    // a store through a pointer may hit another object than the slot's.
    if (!dref && whole_write(ic)) bset_remove(live, static_cast<size_t>(i));
    if (!dref) {
      long slot = var_index(ic->z.var, true);
      if (in_range(slot)) bset_add(live, static_cast<size_t>(slot));
    }
  }
  for (int k = 0; k < ic->use_count; k++) {
    long i = var_index(ic->use_list[k].var, ic->use_list[k].flags & DREFOBJ);
    if (in_range(i)) bset_add(live, static_cast<size_t>(i));
  }
}
