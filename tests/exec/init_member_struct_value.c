/* A struct member or array element initialized by an expression of its
   own struct type takes the whole value; it must not be read as the first
   scalar of a brace-elided list ("invalid types for assignment"). */
struct pair { int a; char b; };
struct two { struct pair p; int n; };

static struct pair make(int a) { struct pair p = {a, 'x'}; return p; }

int main(void)
{
    struct pair q = {1, 2};
    struct two t = {q, 3};
    struct pair v[2] = {make(4), q};
    static struct two s;
    s = (struct two){q, 5};
    if (t.p.a != 1 || t.p.b != 2 || t.n != 3) return 1;
    if (v[0].a != 4 || v[0].b != 'x' || v[1].b != 2) return 2;
    if (s.p.b != 2 || s.n != 5) return 3;
    return 0;
}
