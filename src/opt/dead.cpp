// Dead-assignment elimination: deletes ICs that store a value into a plain
// variable no later IC can read (by the active-variable sets and the use
// lists), warning when a computation, not a plain copy, is thrown away.
// Volatile accesses, stores through pointers, calls and ICs with effects
// beyond their destination always stay.
//
// Reads: the graph, the numbering, use/change lists, every block's av_out
// (active_vars must have run over the current list).
// Changes: deletes ICs of the list.
// Leaves valid: the numbering; the active-variable sets no longer match.
#include <cstdio>

#include "main.h"
#include "opt/opt.h"

namespace {


// An IC whose only effect is the store into its plain destination.
bool removable(const IC *ic) {
  switch (ic->code) {
    case ASSIGN: case OR: case XOR: case AND: case LSHIFT: case RSHIFT: case ADD: case SUB: case MULT:
    case DIV: case MOD: case BITNOT: case MINUS: case ADDRESS: case CONVERT: case ADDI2P: case SUBIFP:
    case SUBPFP:
      break;
    default:
      return false;
  }
  if ((ic->z.flags & (VAROBJ | DREFOBJ | VARADR | CONSTVAROBJ | REGOBJ)) != VAROBJ) return false;
  if (ic->z.var->reg || !ic->z.var->type) return false;
  if ((ic->optype | ic->optype2) & (VOLATILE | PVOLATILE)) return false;
  return !operand_is_volatile(ic->q1) && !operand_is_volatile(ic->q2) && !operand_is_volatile(ic->z);
}

}  // namespace

int eliminate_dead_assignments(BasicBlock *first) {
  if (debug_flags & DEBUG_OPT) printf("searching for dead assignments\n");
  if (disable_bits & 0x1) return 0;
  int changed = 0;
  BitSet *live = bset_alloc(vsize);
  for (BasicBlock *b = first; b; b = b->next_block) {
    if (!b->last) continue;
    bset_copy(live, b->av_out, vsize);
    IC *ic = b->last;
    for (;;) {
      IC *prev = ic == b->first ? nullptr : ic->prev;
      long i = (ic->z.flags & VAROBJ) ? var_index(ic->z.var, false) : -1;
      if (i >= 0 && static_cast<size_t>(i) < var_count && !bset_has(live, static_cast<size_t>(i)) && removable(ic)) {
        if (debug_flags & DEBUG_OPT) {
          printf("dead assignment deleted:\n");
          print_ic(stdout, ic);
        }
        Var *v = ic->z.var;
        if (ic->code != ASSIGN && v->identifier && *v->identifier) {
          message_ic.active = true;
          message_ic.line = ic->line;
          message_ic.file = ic->file;
          report(170, "", v->identifier);
          message_ic.active = false;
        }
        delete_block_ic(b, ic);
        changed = 1;
      } else {
        av_update(ic, live);
      }
      if (!prev) break;
      ic = prev;
    }
  }
  bset_free(live);
  return changed;
}
