/* A union whose initialized member is a bit-field: the value is truncated
   to the field and lies where reads of the field take it, in static data
   and in automatic objects (found by csmith: the whole initializer was
   stored as the unit, so the field read its top bits). */
#include "check.h"

union U0 { signed f0 : 14; int f1; };
union U1 { unsigned f0 : 5; short f1; };
struct Holder { char c; union U0 u; union U1 v[2]; };

static union U0 g = {0x0B857A85};
static union U1 h = {0x33};
static struct Holder k = {1, {0x3fff}, {{7}, {0x3e}}};
static volatile int seven = 7;

int main(void)
{
    union U0 l = {0x0B857A85};
    union U1 m = {0x33};
    union U0 n = {seven - 8};
    struct Holder o = {2, {-2}, {{seven}, {0x21}}};

    EQ(g.f0, -1403);
    EQ(h.f0, 19u);
    EQ(k.c, 1);
    EQ(k.u.f0, -1);
    EQ(k.v[0].f0, 7u);
    EQ(k.v[1].f0, 30u);
    EQ(l.f0, -1403);
    EQ(m.f0, 19u);
    EQ(n.f0, -1);
    EQ(o.c, 2);
    EQ(o.u.f0, -2);
    EQ(o.v[0].f0, 7u);
    EQ(o.v[1].f0, 1u);
    l.f0 = 100;
    EQ(l.f0, 100);
    return done("union_bitfield_initializer");
}
