// insert_loads, before the first pass when common-subexpression
// elimination is on: every memory operand of an operation (a read through
// a pointer, a static or external variable) gets a move of its own into a
// new temporary, and a memory destination is written from a temporary by
// a move after the IC. Arithmetic then works on temporaries, which later
// passes can share and register allocation can keep in registers; each
// memory access is one move that they can see.
//
// Left alone: plain moves and one-operand ICs (they are a single access
// already; a PUSH is the exception, its source is loaded), anything
// volatile (the access must stay where and as wide as it is), operands of
// types other than CHAR .. POINTER.
//
// Reads: the IC list.
// Changes: the IC list; adds temporaries (run it before num_vars).
#include <cstdio>

#include "ic_internal.h"
#include "main.h"
#include "opt/opt.h"

namespace {


bool memory_operand(const Operand &o) {
  if (!(o.flags & VAROBJ) || (o.flags & (VARADR | REGOBJ | CONSTVAROBJ)) || !o.var) return false;
  if (operand_is_volatile(o)) return false;
  if (o.flags & DREFOBJ) return true;
  int sc = o.var->storage_class;
  return (sc == STATIC || sc == EXTERN) && !o.var->reg;
}

bool loadable_type(int t) { return (t & NQ) >= CHAR && (t & NQ) <= POINTER; }

Operand load_temp(int type) {
  int code = type & NQ;
  Type *t = code == POINTER ? new_type(POINTER, new_type(VOID)) : new_type(type & NU);
  Operand o{};
  o.flags = VAROBJ | TEMPOBJ;
  o.var = add_tmp_var(t);
  return o;
}

IC *new_move(const Operand &from, const Operand &to, int type, const IC *like) {
  IC *m = new_ic();
  m->code = ASSIGN;
  m->optype = type & ~VOLATILE;
  m->q1 = from;
  m->z = to;
  m->q2.value.vmax = type_size_of(type & NQ);
  m->line = like->line;
  m->file = like->file;
  return m;
}


}  // namespace

void insert_loads() {
  if (debug_flags & DEBUG_OPT) printf("insert_loads()\n");
  for (IC *ic = first_ic; ic; ic = ic->next) {
    if ((ic->optype | ic->optype2) & VOLATILE) continue;
    if (ic->code != PUSH && !ic->q2.flags) continue;
    if (is_branch(ic->code) || ic->code == LABEL || ic->code == CALL) continue;
    for (int w = 1; w <= 2; w++) {
      Operand &o = w == 1 ? ic->q1 : ic->q2;
      int t = w == 1 ? q1_type(ic) : q2_type(ic);
      if (!memory_operand(o) || !loadable_type(t)) continue;
      Operand tmp = load_temp(t);
      insert_ic(ic->prev, new_move(o, tmp, t, ic));
      o = tmp;
    }
    int zt = (ic->code == ADDI2P || ic->code == SUBIFP) ? ic->optype2 : ic->optype;
    if (ic->code != PUSH && memory_operand(ic->z) && loadable_type(zt)) {
      Operand tmp = load_temp(zt);
      IC *store = new_move(tmp, ic->z, zt, ic);
      ic->z = tmp;
      insert_ic(ic, store);
      ic = store;
    }
  }
}
