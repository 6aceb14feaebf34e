// The steps every path through the optimizer ends with when no register
// allocation places the parameters: parameters that arrive in registers are
// stored to their frame slots at the entry of the function; and every direct
// call learns its callee.
//
// Reads: the parameter level's variables, the IC list.
// Changes: inserts ALLOCREG/move/FREEREG triples at the list head; fills
// call_list of direct calls that have none.
#include "ic_internal.h"
#include "main.h"
#include "opt/opt.h"

namespace {

IC *parameter_ic(int code, Var *fn) {
  IC *ic = new_ic();
  ic->code = code;
  ic->line = fn->def_line;
  ic->file = fn->def_file;
  return ic;
}

IC *reg_ic(int code, int reg, Var *fn) {
  IC *ic = parameter_ic(code, fn);
  ic->q1.flags = REGOBJ;
  ic->q1.reg = reg;
  return ic;
}

// The move of register parameter v from its arrival register to memory.
IC *parameter_move(Var *v, Var *fn) {
  bool promoted = v->flags & VAR_PROMOTED_PARAM;
  IC *ic = parameter_ic(promoted ? CONVERT : ASSIGN, fn);
  ic->optype = op_type(v->type);
  if (promoted) ic->optype2 = DOUBLE;
  ic->q1.flags = REGOBJ;
  ic->q1.reg = v->reg;
  ic->q2.value.vmax = type_size(v->type);
  ic->z.flags = VAROBJ;
  ic->z.var = v;
  return ic;
}

}  // namespace

void load_register_parameters(Var *fn) {
  if (debug_flags & 0x10) printf("do_load_parms:\n");
  IC *pos = nullptr;
  for (Var *v = levels[1].first_var; v; v = v->next) {
    if (!(v->flags & VAR_REG_PARAM) || v->reg <= 0) continue;
    for (IC *ic : {reg_ic(ALLOCREG, v->reg, fn), parameter_move(v, fn), reg_ic(FREEREG, v->reg, fn)}) {
      insert_ic(pos, ic);
      pos = ic;
    }
  }
}

void name_direct_callees() {
  for (IC *ic = first_ic; ic; ic = ic->next) {
    if (ic->code != CALL || ic->call_count || !(ic->q1.flags & VAROBJ) || (ic->q1.flags & DREFOBJ))
      continue;
    ic->call_list = static_cast<VarRef *>(alloc_or_die(sizeof(VarRef)));
    ic->call_list[0] = {ic->q1.var, 0};
    ic->call_count = 1;
  }
}

