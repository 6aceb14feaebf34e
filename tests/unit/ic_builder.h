// Operands and ICs for tests that build IC lists by hand: a variable, a
// dereference through a pointer variable, an int constant, and an IC
// appended to the current list (plain moves and pushes copy 4 bytes).
#pragma once

#include "tarn.h"

namespace ic_builder {

inline Operand var(Var *v) {
  Operand o{};
  o.flags = VAROBJ;
  o.var = v;
  return o;
}

inline Operand deref(Var *p, int dtype = POINTER) {
  Operand o = var(p);
  o.flags |= DREFOBJ;
  o.dtype = dtype;
  return o;
}

inline Operand num(int v) {
  Operand o{};
  o.flags = CONSTOBJ;
  o.value.vint = v;
  return o;
}

inline IC *append(int code, int optype, Operand q1 = {}, Operand q2 = {}, Operand z = {}) {
  IC *ic = new_ic();
  ic->code = code;
  ic->optype = optype;
  ic->q1 = q1;
  ic->q2 = q2;
  ic->z = z;
  if (code == ASSIGN || code == PUSH) ic->q2.value.vmax = 4;
  insert_ic(last_ic, ic);
  return ic;
}

}  // namespace ic_builder
