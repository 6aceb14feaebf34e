/* stdnoreturn.h */
#ifndef _STDNORETURN_H
#define _STDNORETURN_H

/* Replaces the word everywhere after this include, even inside __attribute__((noreturn)). */
#define noreturn _Noreturn

#endif
