/* setjmp.h: non-local jumps. A jmp_buf holds the registers that survive
   a call, both stacks (frame r25, register-save r26) and the return
   address (runtime/setjmp.s). As the C standard says, only volatile
   locals of the function that called setjmp are sure to keep values
   changed after the call. */
#ifndef _SETJMP_H
#define _SETJMP_H

typedef long jmp_buf[28];

int setjmp(jmp_buf env);
void longjmp(jmp_buf env, int value);

#define setjmp(env) setjmp(env)

#endif
