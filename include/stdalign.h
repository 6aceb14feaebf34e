/* stdalign.h */
#ifndef _STDALIGN_H
#define _STDALIGN_H

#define alignof __alignof
#define alignas _Alignas
/* Lets sources test with #ifdef whether the alignment macros exist. */
#define __alignas_is_defined 1
#define __alignof_is_defined 1

#endif
