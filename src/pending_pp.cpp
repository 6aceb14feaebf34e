// Temporary: replaced when pp lands.
#include "preprocessor/preprocessor.h"
#include "tokens.h"

// Gives the preprocessor's entry points empty bodies, so calling one reads and changes nothing.
void pp_init() {}
void pp_start_file(FILE *, const char *, unsigned long) {}
void pp_apply_option(const char *) {}
void define_option(const char *) {}
void pp_end_file() {}
void tokens_start_file() {}
