// Temporary: replaced when driver lands.
#include "tokens.h"

void do_pragma(const char *) {}
