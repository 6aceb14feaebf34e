/* stdbool.h */
#ifndef _STDBOOL_H
#define _STDBOOL_H

#define bool _Bool
/* Plain integer constants, so #if can test true and false. */
#define true 1
#define false 0
#define __bool_true_false_are_defined 1

#endif
