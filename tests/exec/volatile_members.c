/* Reads of a memory-mapped register reached as a struct member: a member
   of a volatile struct, a volatile member of a plain struct, a bit-field
   of a volatile struct, each read whose value is unused (a statement of
   its own, the left of a comma, one arm of ?:), read twice in a row,
   read in a loop, and returned from a function. Every read must happen,
   once and in order, at every optimization level. On the target the
   register is the simulator's sequence register (host port + 12: a load
   makes it s*31 + 1 and returns it, a store of v makes it s*31 + v + 7),
   so each value noted shows how many reads came before; on the host the
   same register is computed by functions, which gives the expected
   output. */
// variant O1: -O=1
// variant O2: -O=2
// variant O3: -O=3
// variant gpulocal: -gpulocal
#include <stdio.h>

#ifdef __JRISC__
struct plain_reg { unsigned v; };
struct volatile_member { volatile unsigned v; };
struct fields { unsigned high : 28; unsigned low : 4; };
#define WHOLE (*(volatile struct plain_reg *)0xFFFF0C)
#define MEMBER (((struct volatile_member *)0xFFFF0C)->v)
#define FIELD (((volatile struct fields *)0xFFFF0C)->low)
#define READ_WHOLE() (WHOLE.v)
#define READ_MEMBER() (MEMBER)
#define READ_FIELD() (FIELD)
#define WRITE(x) (WHOLE.v = (x))
#else
static unsigned sequence;
static unsigned host_read(void) { return sequence = sequence * 31 + 1; }
static void host_write(unsigned v) { sequence = sequence * 31 + v + 7; }
#define READ_WHOLE() host_read()
#define READ_MEMBER() host_read()
static unsigned host_field(void) { return host_read() & 15; }
#define READ_FIELD() host_field()
#define WRITE(x) host_write(x)
#endif

static unsigned log_[32];
static int logged;

static void note(unsigned v) { if (logged < 32) log_[logged++] = v; }

static unsigned member_value(void) { return READ_MEMBER(); }
static unsigned whole_value(void) { return READ_WHOLE(); }

static void discarded(int c)
{
    READ_WHOLE();               /* s.v; with s volatile */
    note(READ_WHOLE());
    READ_MEMBER();              /* p->v; with v volatile */
    note(READ_WHOLE());
    READ_FIELD();               /* a bit-field: the whole word is read */
    note(READ_WHOLE());
    note((READ_MEMBER(), 7u));  /* the left of a comma */
    note(READ_WHOLE());
    c ? (void)READ_WHOLE() : (void)READ_MEMBER();
    note(READ_WHOLE());
}

static unsigned twice(void)
{
    unsigned a = READ_MEMBER();
    unsigned b = READ_MEMBER();  /* not the value just read */
    unsigned x = READ_WHOLE();
    unsigned y = READ_WHOLE();
    return a * 3 + b * 5 + x * 7 + y;
}

static void in_loop(int n)
{
    for (int i = 0; i < n; i++) {
        READ_MEMBER();
        READ_FIELD();
    }
}

int main(void)
{
    WRITE(5);
    discarded(1);
    discarded(0);
    note(twice());
    in_loop(4);
    note(READ_WHOLE());
    note(member_value());
    note(whole_value());
    unsigned f = READ_FIELD();   /* the value read, not its width, is noted after */
    note(f < 16 ? READ_WHOLE() : 0);
    for (int i = 0; i < logged; i++) printf("%d: %08x\n", i, log_[i]);
    return 0;
}
