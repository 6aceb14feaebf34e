// Temporary: replaced when codegen lands.
#include "pending_codegen.h"

uint64_t gen_regs_changed[2];
void gen_code(FILE *, IC *, Var *, int64_t) {}
