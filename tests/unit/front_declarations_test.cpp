// Declarations through the real preprocessor: specifier combinations,
// declarator shapes, parameter lists, struct layout, enums, tags and
// redeclarations.
#include "front_fixture.h"
#include "pragma.h"

namespace {

using fronttest::Dialect;
using fronttest::Unit;

// One row of the specifier table. Rows are parsed in separate Units, so they can reuse names, but
// each has to declare x because that is the name looked up.
struct SpecCase {
  const char *decl;  // declares x
  // Decides the long long rows: with true the type is LLONG and silent, with false the second long
  // is reported as 47 and the type stays LONG.
  bool c99;
  // Compared without a mask, so UNSIGNED, CONST, VOLATILE and BOOL_QUAL have to be listed wherever
  // they should be set.
  int flags;         // expected type flags of x
  std::vector<int> messages;
};

// Rows with messages also pin the recovery, since x must still be declared. Of two clashing base
// types the later one wins, so "char int x;" is INT with 48. Of two clashing signs the first one
// stays, so "unsigned signed x;" is still UNSIGNED, with 58.
TEST(FrontDeclarations, SpecifierCombinations) {
  const SpecCase cases[] = {
      {"int x;", true, INT, {}},
      {"long long x;", true, LLONG, {}},
      {"long long x;", false, LONG, {47}},
      {"long float x;", true, DOUBLE, {203}},
      {"long double x;", true, LDOUBLE, {}},
      {"short int x;", true, SHORT, {}},
      {"int short x;", true, SHORT, {}},
      {"long int x;", true, LONG, {}},
      {"long long int x;", true, LLONG, {}},
      {"int int x;", true, INT, {48}},
      {"char int x;", true, INT, {48}},
      {"short long x;", true, LONG, {47}},
      {"float double x;", true, DOUBLE, {47}},
      {"unsigned x;", true, INT | UNSIGNED, {}},
      {"unsigned char x;", true, CHAR | UNSIGNED, {}},
      {"signed char x;", true, CHAR, {}},
      {"unsigned signed x;", true, INT | UNSIGNED, {58}},
      {"unsigned float x;", true, FLOAT | UNSIGNED, {58}},
      {"const volatile int x;", true, INT | CONST | VOLATILE, {}},
      {"const const int x;", true, INT | CONST, {58}},
      {"_Bool x;", true, CHAR | UNSIGNED | BOOL_QUAL, {}},
      {"int _Bool x;", true, CHAR | UNSIGNED | BOOL_QUAL, {48}},
      {"unsigned _Bool x;", true, CHAR | UNSIGNED | BOOL_QUAL, {58}},
      {"static extern int x;", true, INT, {49}},
      {"int static x;", true, INT, {50}},
      {"const static int x;", true, INT | CONST, {50}},
      {"typedef unsigned u; const u x;", true, INT | UNSIGNED | CONST, {}},
      {"enum e { A } x;", true, INT, {}},
  };
  for (const SpecCase &c : cases) {
    SCOPED_TRACE(c.decl);
    Dialect d;
    d.c99 = c.c99;
    Unit u(c.decl, d);
    // ASSERT because the next line dereferences the result. It leaves the whole test, so the rows
    // after a missing x are not run.
    ASSERT_NE(u.var("x"), nullptr);
    EXPECT_EQ(u.var("x")->type->flags, c.flags);
    EXPECT_EQ(u.msgs, c.messages) << u.err;
  }
}

TEST(FrontDeclarations, UnsignedCharOption) {
  Dialect d;
  d.unsigned_char = true;
  Unit u("char a; signed char b;", d);
  EXPECT_EQ(u.var("a")->type->flags, CHAR | UNSIGNED);
  EXPECT_EQ(u.var("b")->type->flags, CHAR);
}

// The text reads outward from the name: "int (*x)[3];" starts with pointer and would start with
// array if the parentheses were ignored. A closed prototype ends in an extra void entry, so (int)
// prints as "0.:int 1.:void", while () prints nothing and an array without a size prints as size
// 0.
TEST(FrontDeclarations, DeclaratorShapes) {
  const std::pair<const char *, const char *> cases[] = {
      {"const char *x[4];", "array [size 4] of pointer to const char"},
      {"int (*x)[3];", "pointer to array [size 3] of int"},
      {"int *x[2][3];", "array [size 2] of array [size 3] of pointer to int"},
      {"char *(*(*x)[4])[5];",
       "pointer to array [size 4] of pointer to array [size 5] of pointer to char"},
      {"int (*(*x)(int))(char);",
       "pointer to function with parameters ( 0.:int 1.:void) returning pointer to "
       "function with parameters ( 0.:char 1.:void) returning int"},
      {"void (*x(int, void (*)(int)))(int);",
       "function with parameters ( 0.:int 1.:pointer to function with parameters ( 0.:int "
       "1.:void) returning void 2.:void) returning pointer to function with parameters ( "
       "0.:int 1.:void) returning void"},
      {"int * const volatile x;", "const volatile pointer to int"},
      {"char (*(*x())[])();",
       "function with parameters () returning pointer to array [size 0] of pointer to "
       "function with parameters () returning char"},
      {"int (*x[3])(void);",
       "array [size 3] of pointer to function with parameters ( 0.:void) returning int"},
      {"typedef int F(int); F *x;",
       "pointer to function with parameters ( 0.:int 1.:void) returning int"},
      {"typedef int T; int x(int (T));",
       "function with parameters ( 0.:pointer to function with parameters ( 0.:int 1.:void) "
       "returning int 1.:void) returning int"},
      {"const int *const *volatile x;", "volatile pointer to const pointer to const int"},
      {"unsigned long int long x;", "unsigned long long"},
      {"int (x);", "int"},
      {"int ((x));", "int"},
      {"int ((*(x))[2]);", "pointer to array [size 2] of int"},
      {"int (*((*x)(int)))[3];",
       "pointer to function with parameters ( 0.:int 1.:void) returning pointer to array "
       "[size 3] of int"},
  };
  for (auto &[decl, text] : cases) {
    SCOPED_TRACE(decl);
    Unit u(decl);
    EXPECT_TRUE(u.msgs.empty()) << u.err;
    EXPECT_EQ(u.type_of("x"), text);
  }
}

// A closing VOID entry marks a parameter list as complete: one(int) holds two members, int and
// VOID, and (void) holds just the VOID. With an ellipsis the VOID is absent, so var has one
// member, and the unprototyped e() has none. Code that loops over the members has to allow for
// that last entry.
TEST(FrontDeclarations, ParameterLists) {
  Unit u(
      "int e(); int v(void); int one(int); int var(int, ...);"
      "int arr(int a[10], int f(void));");
  auto count = [&](const char *n) { return u.var(n)->type->members->count; };
  EXPECT_EQ(count("e"), 0);
  EXPECT_EQ(count("v"), 1);
  EXPECT_EQ(u.var("v")->type->members->members[0].type->flags, VOID);
  EXPECT_EQ(count("one"), 2);
  EXPECT_EQ(u.var("one")->type->members->members[1].type->flags, VOID);
  EXPECT_EQ(count("var"), 1);
  // Array and function parameters are stored as pointers: int a[10] loses its size, and f becomes
  // a pointer whose next is the function type.
  const StructDecl *a = u.var("arr")->type->members;
  EXPECT_EQ(fronttest::type_text(a->members[0].type), "pointer to int");
  EXPECT_EQ(a->members[1].type->flags & NQ, POINTER);
  EXPECT_EQ(a->members[1].type->next->flags & NQ, FUNCTION);
  EXPECT_TRUE(u.msgs.empty()) << u.err;
}

// 126 belongs to a bare name list without a function body. It comes after the message about the
// list itself, which is 63 for mixing names with typed parameters and 221 for a name followed by
// an ellipsis.
TEST(FrontDeclarations, ParameterListErrors) {
  const std::pair<const char *, std::vector<int>> cases[] = {
      {"int f(int, void);", {22}},
      {"int f(static int a);", {21}},
      {"int f(a, int b);", {63, 126}},
      {"int f(a, ...);", {221, 126}},
      {"int f(a, b);", {126}},
      {"int f(int a;", {59}},
  };
  for (auto &[decl, msgs] : cases) {
    SCOPED_TRACE(decl);
    Unit u(decl);
    EXPECT_EQ(u.msgs, msgs) << u.err;
  }
}

// C99 array-parameter declarators: qualifiers in the brackets go to the
// pointer the parameter becomes; 'static' and '[*]' change nothing.
TEST(FrontDeclarations, ArrayParameterQualifiers) {
  // "[const 5]" must give a const pointer to int, not a pointer to const int. Only the outermost
  // array turns into a pointer, so "[*][4]" keeps its inner [size 4].
  const std::pair<const char *, const char *> cases[] = {
      {"int x(int a[static 3]);",
       "function with parameters ( 0.: ident: a; pointer to int 1.:void) returning int"},
      {"int x(int [const 5]);",
       "function with parameters ( 0.:const pointer to int 1.:void) returning int"},
      {"int x(int a[static const volatile 2]);",
       "function with parameters ( 0.: ident: a; const volatile pointer to int 1.:void) "
       "returning int"},
      {"int x(int, int (*)[*]);",
       "function with parameters ( 0.:int 1.:pointer to array [size 0] of int 2.:void) "
       "returning int"},
      {"int x(int [*][4]);",
       "function with parameters ( 0.:pointer to array [size 4] of int 1.:void) returning int"},
  };
  for (auto &[decl, text] : cases) {
    SCOPED_TRACE(decl);
    Unit u(decl);
    EXPECT_TRUE(u.msgs.empty()) << u.err;
    EXPECT_EQ(u.type_of("x"), text);
  }
  {
    Unit u("int x(int a[restrict]);");
    EXPECT_TRUE(u.msgs.empty()) << u.err;
    EXPECT_EQ(u.var("x")->type->members->members[0].type->flags, POINTER | RESTRICT);
  }
  // Anywhere but the outermost array of a parameter they are refused.
  const std::pair<const char *, std::vector<int>> wrong[] = {
      {"int a[const 3];", {58}},
      {"int f(int (*m)[const 3]);", {58}},
      {"int f(int m[2][restrict 3]);", {58}},
      {"struct s { int m[volatile 2]; };", {58}},
  };
  // In "m[2][restrict 3]" only the first dimension decays, so the qualifier in the second has no
  // pointer to go to.
  for (auto &[decl, msgs] : wrong) {
    SCOPED_TRACE(decl);
    Unit u(decl);
    EXPECT_EQ(u.msgs, msgs) << u.err;
  }
}

TEST(FrontDeclarations, UnclosedCastKeepsNoParameterLevelOpen) {
  // The type name char () opens a parameter level, and the closing parenthesis of the cast is
  // missing. Recovery must have left that level again before q is parsed, or q would be declared
  // with a nesting above 0.
  Unit u("int p = (char () 1; int q;");
  EXPECT_EQ(u.msgs, (std::vector<int>{59, 105})) << u.err;
  ASSERT_NE(u.var("q"), nullptr);
  EXPECT_EQ(u.var("q")->nesting, 0);
}

// The numbers follow the target: int and pointers take 4 bytes, double is aligned to 8, and long
// long is 8 bytes long but aligned to 4. So struct g ends at 9 and is padded to 12, not 16. In
// struct e the inner struct fills bytes 4 to 11 and s sits at 12, which ends at 14 and is padded
// to 16.
TEST(FrontDeclarations, StructLayoutThroughSizeof) {
  const char *decls =
      "struct a { char c; int i; };"
      "struct b { int x:3; int y:5; char c; };"
      "struct c { int x:20; int y:20; };"
      "union d { char c; double d; };"
      "struct e { char c; struct a in; short s; };"
      "struct f { char c[3]; };"
      "struct g { long long l; char c; };";
  const std::pair<const char *, int64_t> cases[] = {
      {"sizeof(struct a)", 8},  {"sizeof(struct b)", 8},
      {"sizeof(struct c)", 8},  {"sizeof(union d)", 8},
      {"sizeof(struct e)", 16}, {"sizeof(struct f)", 3},
      {"sizeof(struct g)", 12}, {"__offsetof(struct a, i)", 4},
      {"__offsetof(struct b, c)", 4}, {"__offsetof(struct e, s)", 12},
      {"__alignof(struct g)", 4}, {"__alignof(union d)", 8},
      {"sizeof(int[3][5])", 60}, {"sizeof(char *)", 4},
  };
  for (auto &[expr, value] : cases) {
    SCOPED_TRACE(expr);
    // The text behind the '@' is parsed as an expression after the declarations, and u.expr()
    // returns its checked tree.
    Unit u(std::string(decls) + "@" + expr);
    ASSERT_NE(u.expr(), nullptr) << u.err;
    EXPECT_EQ(fronttest::int_value(u.expr()), value);
    EXPECT_TRUE(u.msgs.empty()) << u.err;
  }
}

TEST(FrontDeclarations, BitfieldPlacement) {
  Unit u("struct s { int a:20; int b:20; unsigned c:3; int :0; int d:1; } v;");
  const StructDecl *d = u.var("v")->type->members;
  // The unnamed width-0 field takes a slot of its own, so d is found at index 4.
  ASSERT_EQ(d->count, 5);
  EXPECT_EQ(d->members[0].bit_offset, 0);
  EXPECT_EQ(d->members[1].bit_offset, 0);  // did not fit behind a: new unit
  EXPECT_EQ(d->members[2].bit_offset, 20);
  EXPECT_EQ(d->members[4].bit_offset, 0);  // after the width-0 field
  EXPECT_EQ(d->members[4].bit_width, 1);
  EXPECT_TRUE(u.msgs.empty()) << u.err;
}

// A named field needs a width from 1 to 32, so 33, -1 and 0 give 332; width 0 is accepted without
// a name, as in BitfieldPlacement. Where 14 or 15 rejects the only member, 56 follows. The row
// with sizeof uses an array bound as its check: a size other than 8 makes the bound -1, which
// would add message 61.
TEST(FrontDeclarations, MemberListErrors) {
  const std::pair<const char *, std::vector<int>> cases[] = {
      {"struct s { int a:33; };", {332}},
      {"struct s { int a:-1; };", {332}},
      {"struct s { int a:0; };", {332}},
      {"struct s { char a:3; };", {51}},
      {"int n; struct s { int a:n; };", {52}},
      {"struct s { int a; int a; };", {16}},
      {"struct s { struct t x; };", {14, 56}},
      {"struct s { int f(void); };", {15, 56}},
      {"struct s { int a[]; int b; };", {231}},
      {"struct s { };", {55}},
      // A member declarator that declares nothing is left out; the list goes on.
      {"struct s { int; int b; };", {53}},
      {"struct s { struct t { int x; }; int b; };", {53}},
      {"typedef struct { int x; } A; struct s { A; int b; };", {53}},
      // A stray ';' between members declares nothing and ends nothing.
      {"struct s { int a;; int b; }; int n[sizeof(struct s) == 8 ? 1 : -1];", {}},
      {"struct s { ; };", {55}},
      {"struct s { int a; } ; struct s { int b; };", {13}},
  };
  for (auto &[decl, msgs] : cases) {
    SCOPED_TRACE(decl);
    Unit u(decl);
    EXPECT_EQ(u.msgs, msgs) << u.err;
  }
}

TEST(FrontDeclarations, AnonymousMembersInC11) {
  Dialect d;
  d.c11 = true;
  {
    // k takes bytes 0 to 3, so the anonymous union starts at 4 and both i and f are reached
    // through struct s at that offset.
    Unit u(
        "struct s { int k; union { int i; float f; }; struct { char c; } named; } v;"
        "@__offsetof(struct s, f)",
        d);
    EXPECT_TRUE(u.msgs.empty()) << u.err;
    ASSERT_NE(u.expr(), nullptr);
    EXPECT_EQ(fronttest::int_value(u.expr()), 4);
  }
  // Members of an anonymous union share the name space of the struct around it, so the outer i is
  // a duplicate.
  Unit dup("struct s { union { int i; }; int i; };", d);
  EXPECT_EQ(dup.msgs, std::vector<int>{16});
}

// Anonymous members are the common extension: accepted in C99 and C89
// with the later members kept; only strict ANSI mode warns.
TEST(FrontDeclarations, AnonymousMembersInEveryMode) {
  // The offset of f shows that both anonymous members took up room: k at 0, the union at 4, e at
  // 8, the two chars at 12 and 13, then f rounded up from 14 to 16. Without the union f would be
  // at 12.
  const char *src =
      "struct s { int k; union { int i; short h; }; int e; struct { char x, y; }; int f; } v;"
      "@__offsetof(struct s, f)";
  Dialect c89;
  c89.c99 = false;
  for (const Dialect &d : {Dialect{}, c89}) {
    Unit u(src, d);
    EXPECT_TRUE(u.msgs.empty()) << u.err;
    ASSERT_NE(u.expr(), nullptr);
    EXPECT_EQ(fronttest::int_value(u.expr()), 16);
  }
  {
    Dialect strict;
    strict.ansi = true;
    Unit warned(src, strict);
    // One 53 for the union and one for the struct. Unlike the 53 rows in MemberListErrors, the
    // members are kept, so the offset is still 16.
    EXPECT_EQ(warned.msgs, (std::vector<int>{53, 53})) << warned.err;
    ASSERT_NE(warned.expr(), nullptr);
    EXPECT_EQ(fronttest::int_value(warned.expr()), 16);
  }
  Unit dup("struct s { union { int i; }; int i; };");
  EXPECT_EQ(dup.msgs, std::vector<int>{16});
}

TEST(FrontDeclarations, EnumConstants) {
  {
    // An enumerator can be used further on in the same list: D is 5 * 2 + 1 = 11, and E continues
    // from there with 12.
    Unit u("enum { A, B = 5, C, D = B * 2 + 1, E };");
    const std::pair<const char *, int64_t> expected[] = {
        {"A", 0}, {"B", 5}, {"C", 6}, {"D", 11}, {"E", 12}};
    for (auto &[name, value] : expected) {
      Var *v = u.var(name);
      ASSERT_NE(v, nullptr) << name;
      EXPECT_EQ(v->type->flags, ENUM | CONST);
      EXPECT_EQ(const_as_int(v->clist->value, INT), value) << name;
    }
  }
  Unit redecl("int A; enum { A };");
  EXPECT_EQ(redecl.msgs, std::vector<int>{17});
}

TEST(FrontDeclarations, BlockScope) {
  Dialect d;
  // Puts the declarations inside blocks instead of at file scope, where other rules hold: here a
  // second int x gives 27, while Redeclarations accepts it.
  d.block_levels = 2;
  {
    Unit u("int x; static int s; extern int e; register int r; const int c; struct t;", d);
    EXPECT_EQ(u.msgs, std::vector<int>{119}) << u.err;
    EXPECT_EQ(u.var("x")->storage_class, AUTO);
    EXPECT_TRUE(u.var("x")->flags & VAR_DEFINED);
    EXPECT_EQ(u.var("s")->storage_class, STATIC);
    EXPECT_EQ(u.var("r")->priority, 200);
    // A pointer comparison: the extern declared in the block has to be the very Var in the
    // external list, not a local copy.
    EXPECT_EQ(find_ext_var("e"), u.var("e"));
  }
  {
    Unit frame("int v[] = {1, 2, 3}; int w;", d);
    // The size has to come from the initializer before w gets its place: three ints of 4 bytes put
    // w at offset 12.
    EXPECT_EQ(frame.var("v")->type->size, 3);
    EXPECT_EQ(frame.var("w")->offset, 12);
  }
  const std::pair<const char *, std::vector<int>> cases[] = {
      {"extern int z = 1;", {207}},
      {"int x; int x;", {27}},
      {"extern int x; extern int x;", {}},
  };
  for (auto &[decl, msgs] : cases) {
    SCOPED_TRACE(decl);
    Unit b(decl, d);
    EXPECT_EQ(b.msgs, msgs) << b.err;
  }
}

// For variables and functions a repeated declaration passes if the types agree and at most one has
// a value. A type left open on one side agrees with a complete one, as in int a[] and int a[3], or
// f(int) and f().
TEST(FrontDeclarations, Redeclarations) {
  const std::pair<const char *, std::vector<int>> cases[] = {
      {"int x; int x;", {}},
      {"int x = 1; int x = 2;", {30}},
      {"int x; long x;", {68}},
      {"typedef int t; typedef int t;", {226}},
      {"static int x; extern int x;", {}},
      {"extern int x = 1;", {118}},
      {"int a[]; int a[3];", {}},
      {"int f(int); int f(char);", {68}},
      {"int f(int); int f();", {}},
  };
  for (auto &[decl, msgs] : cases) {
    SCOPED_TRACE(decl);
    Unit u(decl);
    EXPECT_EQ(u.msgs, msgs) << u.err;
  }
  // C11 allows a typedef to be repeated with the same type, no other.
  Dialect c11;
  c11.c11 = true;
  const std::pair<const char *, std::vector<int>> repeated[] = {
      {"typedef int t; typedef int t;", {}},
      {"typedef struct s S; typedef struct s S;", {}},
      {"typedef int t; typedef long t;", {226, 68}},
      {"typedef int t; int t;", {226}},
  };
  for (auto &[decl, msgs] : repeated) {
    SCOPED_TRACE(decl);
    Unit u(decl, c11);
    EXPECT_EQ(u.msgs, msgs) << u.err;
  }
}

TEST(FrontDeclarations, FunctionDefinitions) {
  // Both definition styles are followed by a plain variable, so a scope left open by a body or by
  // the old-style parameter declarations would show up in nesting_level or at after.
  Unit u("static int helper(void) { return 1; } int old(a, b) int a; char *b; { return a; }"
         "int after;");
  Var *h = u.var("helper");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->nesting, 0);
  EXPECT_EQ(h->storage_class, STATIC);
  EXPECT_TRUE(h->flags & VAR_DEFINED);
  // An old-style definition leaves its function unprototyped.
  EXPECT_FALSE(is_prototyped(u.var("old")->type));
  EXPECT_EQ(nesting_level, 0);
  EXPECT_NE(u.var("after"), nullptr);
  EXPECT_TRUE(u.msgs.empty()) << u.err;
}

// The old-style rows check the declarations in front of the body against the name list: b is not
// in it (37), a is declared twice (69), and a has a storage class that is not accepted there
// (122).
TEST(FrontDeclarations, FunctionDefinitionErrors) {
  const std::pair<const char *, std::vector<int>> cases[] = {
      {"int f(void) { return 0; } int f(void) { return 0; }", {33}},
      {"extern int f(void) { return 0; }", {120}},
      {"extern char main(void) { }", {120, 121}},
      {"int f(a) int b; { return 0; }", {37}},
      {"int f(a) int a; int a; { return 0; }", {69}},
      {"int f(a) static int a; { return 0; }", {122}},
  };
  for (auto &[decl, msgs] : cases) {
    SCOPED_TRACE(decl);
    Unit c(decl);
    EXPECT_EQ(c.msgs, msgs) << c.err;
  }
}

TEST(FrontDeclarations, ArrayDimensions) {
  const std::pair<const char *, std::vector<int>> cases[] = {
      {"int a[0];", {61}},
      {"int a[-3];", {61}},
      {"int n; int a[n];", {19}},
      {"int a[2.5];", {19}},
      {"int a[3;", {62}},
  };
  for (auto &[decl, msgs] : cases) {
    SCOPED_TRACE(decl);
    Unit u(decl);
    EXPECT_EQ(u.msgs, msgs) << u.err;
  }
  {
    Unit c99("int n; int a[n];");
    EXPECT_EQ(c99.msgs, std::vector<int>{19});
  }
  // An open size is the highest index plus one, not the number of values: "hello" has its
  // terminating zero at index 5 and gets 6, and [7] = 3 makes v 8 long with three values written.
  Unit sized("char s[] = \"hello\"; int v[] = {1, 2, [7] = 3};");
  EXPECT_EQ(sized.var("s")->type->size, 6);
  EXPECT_EQ(sized.var("v")->type->size, 8);
}

// A parameter's dimension may name an earlier parameter; the function type
// keeps it unspecified (its variable lives only as long as the body), and
// a function that allocates VLAs is marked so that it is never inlined.
TEST(FrontDeclarations, VariableLengthArrays) {
  {
    // def is declared again after its definition, so the type kept from the definition must match
    // the new prototype although the bounds are variables.
    Unit u("int proto(int n, int m[*][*]);"
           "int def(int r, int c, int m[r][c]) { int a[c]; a[0] = m[0][0]; return a[0]; }"
           "int def(int r, int c, int m[r][c]);"
           "int plain(int n) { int (*p)[n] = 0; return n + (int)sizeof *p; }");
    EXPECT_TRUE(u.msgs.empty()) << u.err;
    for (const char *f : {"proto", "def"}) {
      SCOPED_TRACE(f);
      const StructDecl *d = u.var(f)->type->members;
      // The last member is the closing void entry, so the last real parameter is at count - 2:
      // index 1 of 3 for proto, index 2 of 4 for def.
      const Type *m = d->members[d->count - 2].type;
      EXPECT_EQ(fronttest::type_text(m), "pointer to array [size 0] of int");
      EXPECT_EQ(m->next->vla_dim, nullptr);
    }
    ASSERT_NE(u.var("def")->fi, nullptr);
    EXPECT_TRUE(u.var("def")->fi->fi_flags & FI_USES_VLA);
    // A pointer to a VLA allocates nothing.
    EXPECT_TRUE(!u.var("plain")->fi || !(u.var("plain")->fi->fi_flags & FI_USES_VLA));
  }
  Unit c89("void f(int n) { int a[n]; }", Dialect{.c99 = false});
  EXPECT_EQ(c89.msgs, std::vector<int>{19});
}

TEST(FrontDeclarations, TargetKeywordsAndAttributes) {
  // A register is stored as its number plus one, r5 as 6, which leaves 0 for none. The repeated
  // keyword on c and the register r99 give 227 and 220, in source order.
  Unit u("__gpulocal int a; __dsplocal __vattr(\"section(x)\") int b; __gpulocal __gpulocal int c;"
         "__reg(\"r5\") int d; __reg(\"r99\") int e; int * __attr(\"far\") p;");
  EXPECT_EQ(u.var("a")->attr_bits, 0x8u);
  EXPECT_EQ(u.var("b")->attr_bits, 0x20u);
  EXPECT_STREQ(u.var("b")->vattr, ";section(x)");
  EXPECT_EQ(u.var("d")->reg, 6);
  EXPECT_EQ(u.var("e")->reg, 0);
  EXPECT_STREQ(u.var("p")->type->attr, "far");
  EXPECT_EQ(u.msgs, (std::vector<int>{227, 220})) << u.err;
}

TEST(FrontDeclarations, MemoryAccessMasksAndInlineAssembly) {
  // The memory keywords take a type and add it to the attribute text as a number, 3 for int and 10
  // for char *. __mask(3) enters m under the name m.3, which the expression reaches through
  // __maskm_3_m.
  Unit u("__readsmem(int) __writesmem(char *) int r; __mask(3) int m;"
         "int f(void) = \"moveq #1,r0\";"
         "@__maskm_3_m + 1");
  EXPECT_STREQ(u.var("r")->vattr, ";readmem(3);writemem(10)");
  EXPECT_NE(u.var("m.3"), nullptr);
  ASSERT_NE(u.var("f"), nullptr);
  ASSERT_NE(u.var("f")->fi, nullptr);
  EXPECT_STREQ(u.var("f")->fi->inline_asm, "moveq #1,r0");
  ASSERT_NE(u.expr(), nullptr) << u.err;
  EXPECT_STREQ(u.expr()->left->identifier, "m.3");
  EXPECT_TRUE(u.msgs.empty()) << u.err;
}

TEST(FrontDeclarations, InitializerValues) {
  Unit u("_Bool b = 5; unsigned char uc = 511; struct p { int x, y; } pt = { .y = 2, .x = 1 };"
         "int m[2][2] = { 1, 2, 3 }; char s[4] = \"ab\"; double d = 3;"
         "union { int i; float f; } un = { 1, .f = 2.5 }; int back[5] = { [3] = 1, 2, [1] = 3 };");
  // Conversion to _Bool asks whether the value is nonzero, so 5 becomes 1. Conversion to unsigned
  // char keeps the low 8 bits, so 511 becomes 255.
  EXPECT_EQ(const_as_int(u.var("b")->clist->value, CHAR | UNSIGNED), 1);
  EXPECT_EQ(const_as_int(u.var("uc")->clist->value, CHAR | UNSIGNED), 255);
  const ConstList *pt = u.var("pt")->clist;
  ASSERT_NE(pt, nullptr);
  // Entries are ordered by index, not by appearance: .y comes first in the source but second in
  // the list. The entry carries the index and its sub the value.
  EXPECT_EQ(pt->index, 0);
  EXPECT_EQ(const_as_int(pt->sub->value, INT), 1);
  EXPECT_EQ(pt->next->index, 1);
  EXPECT_EQ(const_as_int(pt->next->sub->value, INT), 2);
  const ConstList *m = u.var("m")->clist;  // brace elision: rows {1, 2} and {3}
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->next, nullptr);
  EXPECT_EQ(m->next->index, 1);
  EXPECT_EQ(const_as_int(m->next->sub->sub->value, INT), 3);
  // Only written elements have entries: the string fills 0 to 2 including its zero, and index 3
  // has none.
  EXPECT_EQ(clist_highest_index(u.var("s")->clist), 2);
  EXPECT_EQ((double)const_as_float(u.var("d")->clist->value, DOUBLE), 3.0);
  const ConstList *un = u.var("un")->clist;  // the designated member replaces the first
  ASSERT_NE(un, nullptr);
  EXPECT_EQ(un->index, 1);
  EXPECT_EQ(un->next, nullptr);
  const ConstList *back = u.var("back")->clist;  // designators out of order are sorted
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->index, 1);
  EXPECT_EQ(back->next->index, 3);
  EXPECT_EQ(back->next->next->index, 4);
  EXPECT_EQ(u.msgs, std::vector<int>{363}) << u.err;  // 511 into unsigned char
}

TEST(FrontDeclarations, OpenclVectors) {
  Dialect d;
  d.opencl = true;
  Unit u("float4 a; uint2 b; char16 c;", d);
  // A vector type is the base code plus the number of elements minus one, so float4 is
  // VECTOR_FLOAT + 3. The sign stays a separate flag, as uint2 shows.
  EXPECT_EQ(u.var("a")->type->flags, VECTOR_FLOAT + 3);
  EXPECT_EQ(u.var("b")->type->flags, (VECTOR_INT + 1) | UNSIGNED);
  EXPECT_EQ(u.var("c")->type->flags, VECTOR_CHAR + 15);
  EXPECT_TRUE(u.msgs.empty()) << u.err;
}

TEST(FrontDeclarations, FileScopeDefaults) {
  const std::pair<const char *, std::vector<int>> cases[] = {
      {"auto int x;", {66}},
      {"register int x;", {66}},
      {"x;", {125}},
      {"const;", {}},  // an int base type without declarator passes
      {"static;", {36}},
      {"int;", {}},
      {"struct s { int a; };", {}},
      {"inline int x;", {301}},
  };
  for (auto &[decl, msgs] : cases) {
    SCOPED_TRACE(decl);
    Unit u(decl);
    EXPECT_EQ(u.msgs, msgs) << u.err;
  }
}

}  // namespace

namespace {

// What the pragma handler leaves for declarations: packing, the header
// nesting that admits inline assembly in ANSI mode, the only-inline mode.
class FrontPragmaWiring : public testing::Test {
 protected:
  void TearDown() override { pragma_state = PragmaState{}; }
};

TEST_F(FrontPragmaWiring, PackLowersMemberAlignment) {
  // Three sizes are packed into one number. Under pack(2) an int needs only an even address, so i
  // goes to offset 2 and P takes 6 bytes; the bit-field unit in B moves the same way. The empty
  // pack() brings back the usual alignment, so N is 8.
  Unit u("#pragma pack(2)\n"
         "struct P { char c; int i; };\n"
         "struct B { char c; int f : 4; };\n"
         "#pragma pack()\n"
         "struct N { char c; int i; };\n"
         "@sizeof(struct P) * 10000 + sizeof(struct B) * 100 + sizeof(struct N)");
  ASSERT_NE(u.expr(), nullptr) << u.err;
  EXPECT_EQ(fronttest::int_value(u.expr()), 6 * 10000 + 6 * 100 + 8);
}

TEST_F(FrontPragmaWiring, AttributeStringsAreJoined) {
  // Adjacent strings have to be joined before the attribute is interpreted, since neither "r" nor
  // "regused(" names a register by itself.
  Unit u("__vattr(\"regused(\" \"r1\" \")\") void f(void);"
         "__reg(\"r\" \"5\") int d;");
  EXPECT_TRUE(u.msgs.empty()) << u.err;
  ASSERT_NE(u.var("f"), nullptr);
  EXPECT_STREQ(u.var("f")->vattr, ";regused(r1)");
  ASSERT_NE(u.var("f")->fi, nullptr);
  EXPECT_TRUE(u.var("f")->fi->fi_flags & FI_ALL_REGS);
  EXPECT_TRUE(fi_reg_changed(u.var("f")->fi, 2));  // r1
  EXPECT_EQ(u.var("d")->reg, 6);
}

TEST_F(FrontPragmaWiring, InlineAssemblyInAnsiModeOnlyInHeaders) {
  Dialect d;
  d.ansi = true;
  Unit u("#pragma begin_header\n"
         "int f(void) = \"moveq #1,r0\";\n"
         "#pragma end_header\n", d);
  EXPECT_TRUE(u.msgs.empty()) << u.err;
  ASSERT_NE(u.var("f"), nullptr);
  ASSERT_NE(u.var("f")->fi, nullptr);
  EXPECT_STREQ(u.var("f")->fi->inline_asm, "moveq #1,r0");
}

// Functions under "only-inline on" get no code; "off" lasts until the
// next function boundary.
TEST_F(FrontPragmaWiring, OnlyInlineMode) {
  // The definitions produce code, so the global output stream points to a temporary file
  // meanwhile. An ASSERT in between would return early and skip the lines that close the file and
  // restore out.
  FILE *saved = out;
  out = tmpfile();
  {
    Unit u("#pragma only-inline on\nint f(void) { return 1; }\n"
           "#pragma only-inline off\nint g(void) { return 2; }");
    EXPECT_TRUE(u.msgs.empty()) << u.err;
    EXPECT_FALSE(u.var("f")->flags & VAR_EMITTED);
    EXPECT_TRUE(u.var("g")->flags & VAR_EMITTED);
    EXPECT_EQ(pragma_state.only_inline, ONLY_INLINE_NONE);
  }
  fclose(out);
  out = saved;
}

}  // namespace
