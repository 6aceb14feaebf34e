/* iso646.h: alternative spellings. */
#ifndef _ISO646_H
#define _ISO646_H

/* These expand to operator tokens, so #if expressions can use them too. */
#define and &&
#define and_eq &=
#define bitand &
#define bitor |
#define compl ~
#define not !
#define not_eq !=
#define or ||
#define or_eq |=
#define xor ^
#define xor_eq ^=

#endif
