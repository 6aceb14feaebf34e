// Temporary: replaced when target lands. The target queries the IC
// generator asks, with the declarations of the target's header.
#pragma once

#include "tarn.h"

extern int reg_prio[MAXR + 1];  // allocation priority (higher is taken first)
struct RegPair {
  int first, second;
};
bool reg_pair(int reg, RegPair *halves);
int return_reg(const Type *t);
struct ArgRegState {
  int gprs_used = 0;
};
int arg_reg(ArgRegState *state, const Type *t, bool variadic, const Type *function);
bool conversion_needs_code(int from, int to);
bool narrow_operation(int code, int type);
const char *support_function(int code, int type, int type2);
bool reg_fits_type(int reg, int type);
