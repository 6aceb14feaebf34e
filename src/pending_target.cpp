// Temporary: replaced when target lands.
#include "main.h"

bool cg_init() { return true; }
const char *const cg_banner = "JRISC code generator";
Option cg_options[CG_OPTION_SLOTS];
const char *const cg_predefined_macros[] = {""};
void cg_debug_start(FILE *) {}
void cg_debug_end(FILE *) {}
void cg_end_file(FILE *) {}
const char *const reg_names[CG_REGISTERS + 1] = {"noreg"};
int reg_availability[CG_REGISTERS + 1];
long stack_arg_align;
long param_offset_base;
bool multiple_ccs;
long type_aligns[TYPE_CODES];
