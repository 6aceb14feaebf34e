// Temporary: replaced when target lands.
#include "main.h"
#include "tarn.h"

bool cg_init() { return true; }
const char *const cg_banner = "JRISC code generator";
Option cg_options[CG_OPTION_SLOTS];
const char *const cg_predefined_macros[] = {""};
void cg_debug_start(FILE *) {}
void cg_debug_end(FILE *) {}
void cg_end_file(FILE *) {}
int reg_availability[MAXR + 1];
int64_t param_offset_base;
bool multiple_ccs;
extern const char *const attr_keywords[7];
const char *const attr_keywords[7] = {"__interrupt", "__68k",      "__gpumain", "__gpulocal",
                                      "__dspmain",   "__dsplocal", "__blocal"};
bool reg_fits_type(int, int) { return true; }
