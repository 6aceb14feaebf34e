/* Code-quality benchmark: a small stack bytecode interpreter running a
   program that sums the Collatz step counts of 1..60 with loops and
   conditional jumps. Exit status 0 when the result matches. */
#ifndef EXPECT
#define EXPECT 1457u /* computed by the host compiler */
#endif
enum { PUSH, LOAD, STORE, ADD, SUB, HALF, TRIPLE1, JZ, JMP, ODD, LT, HALT };

/* Variables: 0 n, 1 x, 2 steps, 3 limit. */
static const int program[] = {
    PUSH, 1, STORE, 0,               /* 0: n = 1 */
    PUSH, 0, STORE, 2,               /* 4: steps = 0 */
    PUSH, 61, STORE, 3,              /* 8: limit = 61 */
    LOAD, 0, STORE, 1,               /* 12: loop: x = n */
    LOAD, 1, PUSH, 1, SUB, JZ, 47,   /* 16: while (x - 1) */
    LOAD, 1, ODD, JZ, 33,            /* 23: if (x odd) */
    LOAD, 1, TRIPLE1, JMP, 36,       /* 28: x = 3x+1 */
    LOAD, 1, HALF,                   /* 33: else x = x/2 */
    STORE, 1,                        /* 36 */
    LOAD, 2, PUSH, 1, ADD, STORE, 2, /* 38: steps++ */
    JMP, 16,
};
static const int tail[] = {
    LOAD, 0, PUSH, 1, ADD, STORE, 0, /* 47: n++ */
    LOAD, 0, LOAD, 3, LT, JZ, -1,    /* if !(n < limit) halt */
    JMP, 12,
};
static int code[80];

static int run(const int *pc0) {
  int stack[16], vars[4], sp = 0, pc = 0, a, b;
  for (;;) {
    switch (pc0[pc]) {
      case PUSH: stack[sp++] = pc0[pc + 1]; pc += 2; break;
      case LOAD: stack[sp++] = vars[pc0[pc + 1]]; pc += 2; break;
      case STORE: vars[pc0[pc + 1]] = stack[--sp]; pc += 2; break;
      case ADD: b = stack[--sp]; a = stack[--sp]; stack[sp++] = a + b; pc++; break;
      case SUB: b = stack[--sp]; a = stack[--sp]; stack[sp++] = a - b; pc++; break;
      case HALF: stack[sp - 1] >>= 1; pc++; break;
      case TRIPLE1: a = stack[sp - 1]; stack[sp - 1] = a + a + a + 1; pc++; break;
      case ODD: stack[sp - 1] &= 1; pc++; break;
      case LT: b = stack[--sp]; a = stack[--sp]; stack[sp++] = a < b; pc++; break;
      case JZ: pc = stack[--sp] ? pc + 2 : pc0[pc + 1]; break;
      case JMP: pc = pc0[pc + 1]; break;
      case HALT: return vars[2];
      default: return -1;
    }
  }
}

int main(void) {
  int i, n = 0, halt_at;
  unsigned int got;
  for (i = 0; i < (int)(sizeof program / sizeof program[0]); i++) code[n++] = program[i];
  halt_at = n + (int)(sizeof tail / sizeof tail[0]);
  for (i = 0; i < (int)(sizeof tail / sizeof tail[0]); i++)
    code[n++] = tail[i] == -1 ? halt_at : tail[i];
  code[n++] = HALT;
  got = (unsigned int)run(code);
  return got == EXPECT ? 0 : 1;
}
