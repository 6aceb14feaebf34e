/* A memory-mapped register driven through volatile pointers: reads whose
   value is unused, the same value written twice, a read right after a
   write, reads in a loop condition and in a loop body with nothing else
   changing, writes in both arms of a branch, read-modify-write, and a
   pointer kept in a variable and passed to a function. Every access must
   happen, once and in order, at every optimization level. On the target
   the register is the simulator's sequence register (host port + 12: a
   store of v makes it s*31 + v + 7, a load makes it s*31 + 1 and returns
   it), so each value read shows the whole history; on the host the same
   register is computed by functions, which gives the expected output. */
// variant O2: -O=2
// variant O3: -O=3
// variant gpulocal: -gpulocal
#include <stdio.h>

#ifdef __JRISC__
#define REG ((volatile unsigned *)0xFFFF0C)
#define RD(p) (*(p))
#define WR(p, v) (*(p) = (v))
typedef volatile unsigned *reg_t;
#else
static unsigned sequence;
static unsigned host_read(void) { return sequence = sequence * 31 + 1; }
static void host_write(unsigned v) { sequence = sequence * 31 + v + 7; }
#define REG ((unsigned *)0)
#define RD(p) ((void)(p), host_read())
#define WR(p, v) ((void)(p), host_write(v))
typedef unsigned *reg_t;
#endif

static unsigned log_[64];
static int logged;

static void note(unsigned v) { if (logged < 64) log_[logged++] = v; }

static void pulses(reg_t r, int n)
{
    for (int i = 0; i < n; i++) {
        WR(r, 1);
        WR(r, 1);               /* the same value again: not merged */
        (void)RD(r);            /* unused read: kept */
    }
}

static unsigned poll(reg_t r, unsigned mask, int limit)
{
    unsigned v = 0;
    int tries = 0;
    while (((v = RD(r)) & mask) != 0 && tries < limit)   /* read every time */
        tries++;
    return v + (unsigned)tries;
}

static void branches(reg_t r, int n)
{
    for (int i = 0; i < n; i++) {
        if (i & 1) {
            WR(r, (unsigned)i);
            WR(r, 0);
        } else {
            WR(r, 0);
            WR(r, (unsigned)i);
        }
        if (i % 3 == 0) {
            unsigned v = RD(r);
            WR(r, v + 1);       /* read-modify-write */
        }
    }
}

static unsigned invariant_reads(reg_t r, int n)
{
    unsigned sum = 0;
    for (int i = 0; i < n; i++)
        sum += RD(r);           /* nothing else changes: still read n times */
    return sum;
}

static unsigned write_then_read(reg_t r, unsigned v)
{
    WR(r, v);
    unsigned a = RD(r);         /* not the value just written */
    WR(r, a);
    unsigned b = RD(r);
    return a ^ b;
}

int main(void)
{
    reg_t r = REG;
    pulses(r, 3);
    note(RD(r));
    note(poll(r, 1, 5));
    note(poll(r, 0x80000000u, 9));
    branches(r, 7);
    note(RD(r));
    note(invariant_reads(r, 6));
    note(RD(r));
    note(write_then_read(r, 12345));
    for (int k = 0; k < 4; k++) {
        if (k == 2) continue;
        WR(REG, (unsigned)k);
        if (k == 3) break;
        (void)RD(REG);
    }
    note(RD(r));
    for (int i = 0; i < logged; i++) printf("%d: %08x\n", i, log_[i]);
    return 0;
}
