/* stdarg.h: variable arguments. Variadic arguments are always passed on
   the frame stack, pushed right to left, each taking its size rounded up
   to 4 bytes; the compiler's __va_start() gives the address of the first
   one. */
#ifndef _STDARG_H
#define _STDARG_H

typedef char *va_list;

char *__va_start(void);

#define __va_rounded_size(type) ((sizeof(type) + 3U) & ~3U)
#define va_start(ap, last) ((ap) = __va_start())
#define va_arg(ap, type) \
    (*(type *)(void *)(((ap) += __va_rounded_size(type)) - __va_rounded_size(type)))
#define va_end(ap) ((ap) = (va_list)0)
#define va_copy(dest, src) ((dest) = (src))
#define __va_copy(dest, src) ((dest) = (src))

#endif
