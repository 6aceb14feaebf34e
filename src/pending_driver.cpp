// Temporary: replaced when driver lands.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "main.h"

InputPosition input_pos;
long debug_flags = 0;
bool c99 = true;
bool deps_for_libs = false;
FILE *pp_out = nullptr;
FILE *deps_out = nullptr;
bool between_declarations = true;

[[noreturn]] void raus() { exit(1); }

void report(int msg, ...) {
  fprintf(stderr, "message %d\n", msg);
  if (msg == 12 || msg == 187 || msg == -1) raus();
}

static void pp_message(long line, const char *text, va_list ap) {
  input_pos.pp_line = line;
  fprintf(stderr, "line %ld: ", line);
  vfprintf(stderr, text, ap);
  fputc('\n', stderr);
}

void pp_error(long line, const char *text, ...) {
  va_list ap;
  va_start(ap, text);
  pp_message(line, text, ap);
  va_end(ap);
}

void pp_warning(long line, const char *text, ...) {
  va_list ap;
  va_start(ap, text);
  pp_message(line, text, ap);
  va_end(ap);
}

void do_pragma(const char *) {}
