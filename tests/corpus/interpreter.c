/* A small stack-machine interpreter: bytecode assembled from a table,
   arithmetic, comparisons, conditional jumps, calls with a return stack,
   and a trap for stack overflow and bad opcodes. Runs a loop that sums
   squares, a recursive factorial and gcd, and a program that traps. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>

// Executes small programs on a stack machine and reports how each one ended. A program is an array
// of instructions, and jumps and calls name indices in it. run fetches, checks the operand count
// and dispatches until a halt, an outermost return or a trap, leaving depth and step count in the
// vm for try to print. The sample programs cover normal endings as well as each trap status.
typedef enum {
    OP_PUSH, OP_POP, OP_DUP, OP_SWAP, OP_OVER, OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD,
    OP_LT, OP_EQ, OP_JMP, OP_JZ, OP_CALL, OP_RET, OP_PRINT, OP_HALT, OP_COUNT
} opcode;

typedef struct { opcode op; int arg; } insn;

// At its deepest, fact for 10 holds ten return addresses and twelve operands, within both limits.
enum { STACK = 32, FRAMES = 16 };
typedef enum { VM_OK, VM_OVERFLOW, VM_UNDERFLOW, VM_BAD_OP, VM_DIV_ZERO, VM_STEPS } vm_status;

// Indexed by vm_status, so the strings must keep the order of that enum.
static const char *const status_text[] = {
    "ok", "stack overflow", "stack underflow", "bad opcode", "division by zero", "step limit",
};

typedef struct {
    // sp is the index of the next free cell and so also the depth; fp works the same way for
    // return addresses.
    int stack[STACK], sp;
    int frames[FRAMES], fp;
    long steps;
} vm;

// Both macros return from the enclosing function, so they fit only where m is in scope and the
// result is a vm_status.
#define NEED(n) do { if (m->sp < (n)) return VM_UNDERFLOW; } while (0)
#define PUSH(v) do { if (m->sp == STACK) return VM_OVERFLOW; m->stack[m->sp++] = (v); } while (0)

// Receives no program length, so the code itself must keep pc inside its array until it halts,
// returns or traps.
static vm_status run(vm *m, const insn *code, int pc)
{
    m->sp = m->fp = 0;
    m->steps = 0;
    for (;;) {
        // pc already points past the instruction here; OP_CALL relies on that to save its return
        // address, and jumps simply overwrite it.
        const insn *i = &code[pc++];
        int a, b;
        // Ends programs that loop without growing the stack; forever stops with steps at 100001.
        if (++m->steps > 100000)
            return VM_STEPS;
        switch (i->op) {
        case OP_PUSH: PUSH(i->arg); break;
        case OP_POP: NEED(1); m->sp--; break;
        // Copied to a first, since PUSH changes m->sp in the same expression that evaluates its
        // argument.
        case OP_DUP: NEED(1); a = m->stack[m->sp - 1]; PUSH(a); break;
        case OP_SWAP:
            NEED(2);
            a = m->stack[m->sp - 1];
            m->stack[m->sp - 1] = m->stack[m->sp - 2];
            m->stack[m->sp - 2] = a;
            break;
        case OP_OVER: NEED(2); a = m->stack[m->sp - 2]; PUSH(a); break;
        case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: case OP_LT: case OP_EQ:
            NEED(2);
            // The right operand is on top, so it comes off first: 7 2 OP_SUB computes 7 - 2. Both
            // are gone even when division by zero traps, so bad ends at depth 0.
            b = m->stack[--m->sp];
            a = m->stack[--m->sp];
            if ((i->op == OP_DIV || i->op == OP_MOD) && b == 0)
                return VM_DIV_ZERO;
            switch (i->op) {
            case OP_ADD: a += b; break;
            case OP_SUB: a -= b; break;
            case OP_MUL: a *= b; break;
            case OP_DIV: a /= b; break;
            case OP_MOD: a %= b; break;
            case OP_LT: a = a < b; break;
            default: a = a == b; break;
            }
            // Needs no overflow check, as two cells were just freed.
            m->stack[m->sp++] = a;
            break;
        case OP_JMP: pc = i->arg; break;
        case OP_JZ: NEED(1); if (m->stack[--m->sp] == 0) pc = i->arg; break;
        case OP_CALL:
            if (m->fp == FRAMES) return VM_OVERFLOW;
            m->frames[m->fp++] = pc;
            pc = i->arg;
            break;
        case OP_RET:
            // A return with no saved frame ends the program normally.
            if (m->fp == 0) return VM_OK;
            pc = m->frames[--m->fp];
            break;
        case OP_PRINT: NEED(1); printf(" %d", m->stack[--m->sp]); break;
        case OP_HALT: return VM_OK;
        default: return VM_BAD_OP;
        }
    }
}

/* sum of squares 10..1; the stack holds n and the sum above it */
static const insn squares[] = {
    /* 0 */ {OP_PUSH, 10}, {OP_PUSH, 0},
    /* 2 */ {OP_OVER, 0}, {OP_JZ, 13},
    /* 4 */ {OP_OVER, 0}, {OP_DUP, 0}, {OP_MUL, 0}, {OP_ADD, 0},
    /* 8 */ {OP_SWAP, 0}, {OP_PUSH, 1}, {OP_SUB, 0}, {OP_SWAP, 0}, {OP_JMP, 2},
    /* 13 */ {OP_PRINT, 0}, {OP_POP, 0}, {OP_HALT, 0},
};

/* fact(n): n on the stack -> n! ; recursive through CALL */
static const insn fact[] = {
    /* 0 */ {OP_PUSH, 10}, {OP_CALL, 4}, {OP_PRINT, 0}, {OP_HALT, 0},
    /* 4 */ {OP_DUP, 0}, {OP_PUSH, 2}, {OP_LT, 0}, {OP_JZ, 11},
    /* 8 */ {OP_POP, 0}, {OP_PUSH, 1}, {OP_RET, 0},
    /* 11 */ {OP_DUP, 0}, {OP_PUSH, 1}, {OP_SUB, 0}, {OP_CALL, 4}, {OP_MUL, 0}, {OP_RET, 0},
};

/* gcd(a, b) by Euclid: a b -> gcd */
static const insn gcd[] = {
    {OP_PUSH, 1071}, {OP_PUSH, 462},
    /* 2 */ {OP_DUP, 0}, {OP_JZ, 8}, {OP_SWAP, 0}, {OP_OVER, 0}, {OP_MOD, 0}, {OP_JMP, 2},
    /* 8 */ {OP_POP, 0}, {OP_PRINT, 0}, {OP_HALT, 0},
};

// Adds one cell per DUP until 32 are in use; the next DUP traps at step 64.
static const insn deep[] = { {OP_PUSH, 1}, {OP_DUP, 0}, {OP_JMP, 1} };
static const insn bad[] = { {OP_PUSH, 6}, {OP_PUSH, 0}, {OP_DIV, 0}, {OP_HALT, 0} };
static const insn junk[] = { {OP_PUSH, 1}, {(opcode)OP_COUNT, 0} };
static const insn under[] = { {OP_PUSH, 1}, {OP_ADD, 0} };
static const insn forever[] = { {OP_JMP, 0} };

static void try(const char *name, const insn *code)
{
    // Needs no initializer, because run resets both stack indices and the step count.
    vm m;
    vm_status s;
    printf("%s:", name);
    s = run(&m, code, 0);
    printf(" -> %s after %ld steps, depth %d\n", status_text[s], m.steps, m.sp);
}

int main(void)
{
    try("squares", squares);
    try("fact", fact);
    try("gcd", gcd);
    try("deep", deep);
    try("bad", bad);
    try("junk", junk);
    try("under", under);
    try("forever", forever);
    return 0;
}
