/* stddef.h: common definitions for the JRISC target. */
#ifndef _STDDEF_H
#define _STDDEF_H

typedef unsigned int size_t;
typedef int ptrdiff_t;
typedef int wchar_t;

#ifndef NULL
#define NULL ((void *)0)
#endif

#define offsetof(type, member) __offsetof(type, member)

#if defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
typedef struct { long long __ll; double __d; } max_align_t;
#endif

#endif
