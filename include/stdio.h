/* stdio.h: the freestanding subset. Output goes to the simulator's host
   port; there are no files. printf knows d i u x X o c s p % with the
   flags '-' and '0', a width (or '*') and the sizes hh, h, l, ll. */
#ifndef _STDIO_H
#define _STDIO_H

#include <stdarg.h>
#include <stddef.h>

#define EOF (-1)

int putchar(int c);
int puts(const char *s);
int printf(const char *format, ...);
int vprintf(const char *format, va_list ap);
int sprintf(char *s, const char *format, ...);
int snprintf(char *s, size_t n, const char *format, ...);
int vsprintf(char *s, const char *format, va_list ap);
int vsnprintf(char *s, size_t n, const char *format, va_list ap);

#endif
