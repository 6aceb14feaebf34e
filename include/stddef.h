/* stddef.h: common definitions for the JRISC target. */
#ifndef _STDDEF_H
#define _STDDEF_H

/* The types come from the compiler's predefined macros. */
typedef __SIZE_TYPE__ size_t;
typedef __PTRDIFF_TYPE__ ptrdiff_t;
typedef __WCHAR_TYPE__ wchar_t;

#ifndef NULL
#define NULL ((void *)0)
#endif

#define offsetof(type, member) __offsetof(type, member)

#if defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
typedef struct { long long __ll; double __d; } max_align_t;
#endif

#endif
