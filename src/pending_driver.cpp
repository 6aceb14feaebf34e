// Temporary: replaced when driver lands.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "main.h"

long debug_flags;
long opt_bits;
InputPosition input_pos;

void raus() { exit(1); }

void report(int msg, ...) {
  fprintf(stderr, "message %d\n", msg);
  if (msg == -1 || msg == 9 || msg == 12) raus();
}

void pp_error(long, const char *, ...) {}
void pp_warning(long, const char *, ...) {}
