// Temporary: replaced when pp lands.
#include "main.h"

void pp_init() {}
void pp_start(FILE *, const char *, uint32_t) {}
void pp_argument(const char *) {}
void pp_predefine(const char *) {}
void pp_end() {}
void tokens_start_unit() {}
