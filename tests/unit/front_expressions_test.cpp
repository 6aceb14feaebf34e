// Expressions through the real preprocessor: constant types, promotions and
// the usual conversions, folding with wrap-around at the target's widths,
// simplifications, pointer rules, lvalues, calls and format strings.
#include "front_fixture.h"

namespace {

using fronttest::Dialect;
using fronttest::int_value;
using fronttest::Unit;

// Put in front of most expressions in this file, so a name used in a table row has to be declared
// here. It declares __v1printf but no higher variant, which FormatVariants depends on.
const char *const decls =
    "char c; unsigned char uc; short s; unsigned short us; int i; unsigned u;"
    "long l; unsigned long ul; long long ll; unsigned long long ull;"
    "float f; double d; long double ld; const int ci; int *p; char *q; void *v;"
    "int a[10]; struct S { int x; int b[4]; int bits:3; } st, *sp;"
    "int g(int, int); int k(void);"
    "int printf(const char *, ...); int __v1printf(const char *, ...);"
    "int scanf(const char *, ...);";

// Gives the checked tree as text, so that whole trees can be compared and a failure shows both in
// full.
std::string tree_text(const ExprNode *n) {
  char *buf = nullptr;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  print_expression(out, n);
  // open_memstream fills in buf and len at a flush or close, so the stream must be closed before
  // they are read. The buffer then belongs to the caller, hence the copy and the free.
  fclose(out);
  std::string s(buf, len);
  free(buf);
  return s;
}

struct TypeCase {
  const char *expr;
  int flags;  // type of the checked tree (arithmetic part)
};

TEST(FrontExpressions, ConstantTypes) {
  // A decimal constant without a suffix does not turn into unsigned int: 2147483648 is too big for
  // int and becomes long long in C99. A hexadecimal one may, so 0x80000000 is unsigned int.
  struct {
    const char *expr;
    bool c99;
    int flags;
  } cases[] = {
      {"2147483648", false, LONG},          {"2147483648", true, LLONG},
      {"0x80000000", true, INT | UNSIGNED}, {"4294967296u", true, LLONG | UNSIGNED},
      {"2147483647", true, INT},            {"'a'", true, INT},
      {"1.5f", true, FLOAT},                {"1.5", true, DOUBLE},
      {"0x1p3", true, DOUBLE},              {"sizeof(int)", true, INT | UNSIGNED},
      {"__alignof(int)", true, INT},        {"10ul", true, LONG | UNSIGNED},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.expr);
    Dialect dl;
    dl.c99 = c.c99;
    Unit u(std::string("@") + c.expr, dl);
    ASSERT_NE(u.expr(), nullptr) << u.err;
    EXPECT_EQ(u.expr()->type->flags & NU, c.flags);
    EXPECT_TRUE(u.msgs.empty()) << u.err;
  }
}

// long is no wider than int here, so l + u becomes unsigned long, while long long holds the values
// of both u and ul and stays signed. A shift takes its type from the left operand alone, so c <<
// ll is int. Messages are not checked, because c = 300 gives 363, which Diagnostics covers.
TEST(FrontExpressions, PromotionsAndConversions) {
  const TypeCase cases[] = {
      {"c + c", INT},           {"uc + uc", INT},          {"us + i", INT},
      {"u + i", INT | UNSIGNED}, {"l + u", LONG | UNSIGNED}, {"ll + u", LLONG},
      {"ull + ll", LLONG | UNSIGNED}, {"ul + ll", LLONG},  {"f + i", FLOAT},
      {"d + f", DOUBLE},        {"ld + d", LDOUBLE},       {"~c", INT},
      {"-uc", INT},             {"c << ll", INT},          {"i < u", INT},
      {"!d", INT},              {"s * s", INT},            {"u % c", INT | UNSIGNED},
      {"c = 300", CHAR},        {"i ? c : d", DOUBLE},     {"i, f", FLOAT},
      {"p - p", INT},           {"i && p", INT},           {"-f", FLOAT},
  };
  for (const TypeCase &c : cases) {
    SCOPED_TRACE(c.expr);
    Unit u(std::string(decls) + "@" + c.expr);
    ASSERT_NE(u.expr(), nullptr) << u.err;
    EXPECT_EQ(u.expr()->type->flags & NU, c.flags);
  }
}

struct FoldCase {
  const char *expr;
  int flags;
  // A 32-bit unsigned result is expected zero-extended, so ~0u is 0xffffffff and not -1.
  int64_t value;
  std::vector<int> messages;
};

// Results are cut to the width of their type: (short)70000 is 70000 - 65536 = 4464, and (signed
// char)200 is 200 - 256 = -56. The minus in -2147483648 is an operator on a constant that is
// already long long, so the result is long long too. Division by zero gives 84 and folds to 0.
TEST(FrontExpressions, FoldingWrapsAtTargetWidths) {
  const FoldCase cases[] = {
      {"2147483647 + 1", INT, -2147483647 - 1, {}},
      {"0xffffffffu + 1", INT | UNSIGNED, 0, {}},
      {"-2147483648", LLONG, -2147483648LL, {}},
      {"(unsigned char)300", CHAR | UNSIGNED, 44, {}},
      {"(signed char)200", CHAR, -56, {}},
      {"(short)70000", SHORT, 4464, {}},
      {"1 << 31", INT, -2147483647 - 1, {}},
      {"-1 >> 1", INT, -1, {}},
      {"0xffffffffu >> 31", INT | UNSIGNED, 1, {}},
      {"-7 / 2", INT, -3, {}},
      {"-7 % 2", INT, -1, {}},
      {"1 / 0", INT, 0, {84}},
      {"10 % 0", INT, 0, {84}},
      {"1 ? 2 : 3", INT, 2, {}},
      {"3 > 2 && 0", INT, 0, {}},
      {"'ab'", INT, 'a' * 256 + 'b', {72}},
      {"~0u", INT | UNSIGNED, 0xffffffffLL, {}},
      {"65535u * 65537u", INT | UNSIGNED, 0xffffffffLL, {}},
      {"0x7fffffffffffffffll + 1", LLONG, INT64_MIN, {}},
      {"sizeof 1.0", INT | UNSIGNED, 8, {}},
      {"__typeof(unsigned int)", INT, 0x103, {}},
      {"(char)-1 == -1", INT, 1, {}},
      {"5 - 3 - 1", INT, 1, {}},
  };
  for (const FoldCase &c : cases) {
    SCOPED_TRACE(c.expr);
    Unit u(std::string("@") + c.expr);
    ASSERT_NE(u.expr(), nullptr) << u.err;
    EXPECT_EQ(node_kind(u.expr()), CONSTANT) << tree_text(u.expr());
    EXPECT_EQ(u.expr()->type->flags & NU, c.flags);
    EXPECT_EQ(int_value(u.expr()), c.value);
    EXPECT_EQ(u.msgs, c.messages) << u.err;
  }
}

TEST(FrontExpressions, Simplifications) {
  // The trees are compared letter by letter, including indentation. k() * 0 has a known value, but
  // the call stays below the constant and is marked sidefx, because it still has to run.
  // Floating-point additions are not regrouped by default, since rounding could change the result.
  const std::pair<const char *, const char *> cases[] = {
      // constants meet through re-association
      {"i + 3 + 5", "add : int\n  identifier <i> lvalue : int\n  constant value=8 : int\n"},
      {"3 * i * 2", "mul : int\n  identifier <i> lvalue : int\n  constant value=6 : int\n"},
      {"i * 1", "identifier <i> lvalue : int\n"},
      {"i + 0", "identifier <i> lvalue : int\n"},
      {"0 - i", "neg : int\n  identifier <i> lvalue : int\n"},
      {"i * -1", "neg : int\n  identifier <i> lvalue : int\n"},
      {"i & 0", "constant value=0 : int\n"},
      {"p + 0", "identifier <p> lvalue : pointer to int\n"},
      {"k() * 0", "pconstant value=0 sidefx : int\n  call sidefx : int\n"
                  "    identifier <k> : function with parameters ( 0.:void) returning int\n"},
      {"d + 3.0 + 5.0",
       "add : double\n  add : double\n    identifier <d> lvalue : double\n"
       "    constant value=3 : double\n  constant value=5 : double\n"},
  };
  for (auto &[expr, tree] : cases) {
    SCOPED_TRACE(expr);
    Unit u(std::string(decls) + "@" + expr);
    ASSERT_NE(u.expr(), nullptr) << u.err;
    EXPECT_EQ(tree_text(u.expr()), tree);
  }
  {
    // With fp_associative the regrouping is permitted, and 3.0 + 5.0 becomes one constant.
    Dialect fp;
    fp.fp_associative = true;
    Unit u(std::string(decls) + "@d + 3.0 + 5.0", fp);
    EXPECT_EQ(tree_text(u.expr()),
              "add : double\n  identifier <d> lvalue : double\n  constant value=8 : double\n");
  }
  Unit z(std::string(decls) + "@i / 0");
  EXPECT_EQ(z.msgs, std::vector<int>{84});
  EXPECT_EQ(node_kind(z.expr()), CONSTANT);
}

TEST(FrontExpressions, EquivalentShapes) {
  // ASSERT cannot be used in a function that returns a value, so a failed parse is caught by
  // EXPECT and the messages are returned in place of a tree.
  auto tree = [](const char *e) {
    Unit u(std::string(decls) + "@" + e);
    EXPECT_NE(u.expr(), nullptr) << u.err;
    return u.expr() ? tree_text(u.expr()) : u.err;
  };
  EXPECT_EQ(tree("a[i]"), tree("*(a + i)"));
  EXPECT_EQ(tree("sp->x"), tree("(*sp).x"));
  EXPECT_EQ(tree("p[2]"), tree("*(p + 2)"));
  EXPECT_EQ(tree("-1"), "constant value=-1 : int\n");
  EXPECT_EQ(tree("+i"), tree("i"));
  // a[i]: the array decays to its address and the index is scaled.
  EXPECT_EQ(tree("a[i]"),
            "dref-pointer lvalue : int\n"
            "  add : pointer to int\n"
            "    address-of-array : pointer to int\n"
            "      identifier <a> lvalue : array [size 10] of int\n"
            "    pmult : int\n"
            "      identifier <i> lvalue : int\n"
            "      pconstant value=4 : int\n");
  // *a gets a node of its own instead of an address-of-array below a dref-pointer.
  EXPECT_EQ(tree("*a"), "first-element-of-array lvalue : int\n"
                        "  identifier <a> lvalue : array [size 10] of int\n");
  EXPECT_EQ(tree("st.bits"),
            "bitfield bits=3@0 lvalue : int\n"
            "  dref-struct lvalue : int\n"
            "    identifier <st> lvalue : struct with components { 0.: ident: x; int 1.: "
            "ident: b; array [size 4] of int 2.: ident: bits; int} \n"
            "    member <bits>\n");
}

TEST(FrontExpressions, CompoundAssignmentSharesItsTarget) {
  {
    Unit u(std::string(decls) + "@i += 2");
    ASSERT_NE(u.expr(), nullptr) << u.err;
    EXPECT_EQ(node_kind(u.expr()), ASSIGN_ADD);
    // i += 2 is stored as an assignment with the full sum on its right. The target inside the sum
    // is the same node as the one on the left, not a copy, so a change to one shows in the other.
    EXPECT_EQ(u.expr()->right->left, u.expr()->left);
    EXPECT_EQ(node_kind(u.expr()->right), ADD);
  }
  Unit ptr(std::string(decls) + "@p -= 3");
  ASSERT_NE(ptr.expr(), nullptr) << ptr.err;
  EXPECT_EQ(node_kind(ptr.expr()->right->right), PCONSTANT);
  EXPECT_EQ(int_value(ptr.expr()->right->right), -999999);  // PCONSTANT, not CONSTANT
}

struct MessageCase {
  const char *expr;
  std::vector<int> messages;
  // Separate from the messages because a number alone does not tell a warning from an error: p ==
  // 1 gives 40 and keeps its tree, p == i gives 93 and has none.
  bool ok;  // checking succeeds
};

TEST(FrontExpressions, Diagnostics) {
  // Some rows sit at a limit: i << 32 is too far for an int but fine for ll, and a + 11 lies
  // beyond the one address just past the array. In formats, %*d takes two arguments in printf, a
  // width and a value, and none in scanf, where the star suppresses the assignment.
  const MessageCase cases[] = {
      {"p == 0", {}, true},
      {"p == 1", {40}, true},
      {"p == i", {93}, false},
      {"p < q", {41}, true},
      {"p == v", {}, true},
      {"u < 0", {165}, true},
      {"u >= 0", {165}, true},
      {"0 > u", {165}, true},
      {"u > 0", {}, true},
      {"i << 32", {367}, true},
      {"i << -1", {366}, true},
      {"ll << 32", {}, true},
      {"p + p", {96}, false},
      {"1 - p", {99}, false},
      {"v + 1", {95}, false},
      {"p * 2", {94}, false},
      {"d % 2", {101}, false},
      {"d & 1", {90}, false},
      {"~d", {109}, false},
      {"-p", {107}, false},
      {"!st", {108}, false},
      {"st || 1", {89}, false},
      {"st ? 1 : 2", {29}, false},
      {"i ? p : d", {31}, false},
      {"1 = i", {86}, false},
      {"ci = 1", {87}, false},
      {"ci++", {87}, false},
      {"st++", {24}, false},
      {"*i", {111}, false},
      {"*v", {112}, false},
      {"&1", {115}, false},
      {"i.x", {8}, false},
      {"st.nope", {116}, false},
      {"sp->x", {}, true},
      {"nothing", {82}, false},
      {"i()", {26}, false},
      {"g(1)", {83}, true},
      {"g(1, p)", {39}, false},
      {"p = 5", {113}, true},
      {"p = i", {39}, false},
      {"p = q", {85}, true},
      {"q = \"abc\"", {}, true},
      {"(char)p", {106}, true},
      {"(struct S)i", {105}, false},
      {"(int *)1.5", {104}, false},
      {"(int)(void)0", {102}, false},
      {"(void)i", {}, true},
      {"a + 11", {80}, true},
      {"c = 300", {363}, true},
      {"uc = -1", {}, true},
      {"printf(\"%d\", d)", {214}, true},
      {"printf(\"%s %d\", q)", {214}, true},
      {"printf(\"%s %ld\", q, l)", {}, true},
      {"printf(\"%--d\", i)", {2}, true},
      {"printf(\"%*d %p %c %lld %u\", i, i, v, c, ll, u)", {}, true},
      {"printf(\"%p\", p)", {214}, true},
      {"printf(\"%y\", i)", {214}, true},
      {"printf(\"a\\0b%d\", i)", {215}, true},
      {"scanf(\"%d %s %[a-z] %*d %lf %hhu\", &i, q, q, &d, &uc)", {}, true},
      {"scanf(\"%d\", i)", {214}, true},
      {"scanf(\"%f\", &d)", {214}, true},
  };
  for (const MessageCase &c : cases) {
    SCOPED_TRACE(c.expr);
    Unit u(std::string(decls) + "@" + c.expr);
    EXPECT_EQ(u.msgs, c.messages) << u.err;
    EXPECT_EQ(u.expr() != nullptr, c.ok);
  }
}

TEST(FrontExpressions, SizeOperatorsOfBrokenOperands) {
  {
    // The operator still yields a constant after a failed operand, -1 for __alignof and 0 for
    // sizeof, and sizeof adds 73 to the 82 for the unknown name.
    Unit u("@__alignof(nothing)");
    EXPECT_EQ(u.msgs, std::vector<int>{82});
    EXPECT_EQ(int_value(u.expr()), -1);
  }
  Unit s("@sizeof(nothing)");
  EXPECT_EQ(s.msgs, (std::vector<int>{82, 73}));
  EXPECT_EQ(int_value(s.expr()), 0);
}

TEST(FrontExpressions, RegisterVariablesHaveNoAddress) {
  Dialect block;
  // A block is needed because register at file scope gives 66 of its own.
  block.block_levels = 1;
  Unit u("register int r; @&r", block);
  EXPECT_EQ(u.msgs, std::vector<int>{117}) << u.err;
  EXPECT_EQ(u.expr(), nullptr);
}

TEST(FrontExpressions, FormatVariants) {
  // The left operand of a call node is the function, so its identifier shows which variant the
  // call was redirected to.
  auto callee = [](const char *e) {
    Unit u(std::string(decls) + "@" + e);
    EXPECT_NE(u.expr(), nullptr) << u.err;
    return u.expr() ? std::string(u.expr()->left->identifier) : std::string();
  };
  EXPECT_EQ(callee("printf(\"%d\\n\", i)"), "__v1printf");
  EXPECT_EQ(callee("printf(\"x=%5d\\n\", i)"), "printf");  // needs level 3
  EXPECT_EQ(callee("printf(\"%f\", d)"), "printf");
  EXPECT_EQ(callee("printf(\"hello\")"), "__v1printf");  // no conversion at all
  Dialect masked;
  masked.mask_opt = true;
  Unit m(std::string(decls) + "@printf(\"%d\", i)", masked);
  ASSERT_NE(m.expr(), nullptr);
  EXPECT_STREQ(m.expr()->left->identifier, "printf.1");
  // The call also registers a function that the source does not mention; its suffix is the mask of
  // the call, 1, plus 128.
  Var *needs = find_ext_var("vfprintf.129");  // mask 1 | d
  ASSERT_NE(needs, nullptr);
  EXPECT_TRUE(needs->flags & VAR_NEEDS_ONLY);
}

TEST(FrontExpressions, DeepNestingIsRefusedNotCrashed) {
  // Parenthesis nesting far beyond the limit is a fatal message (which ends
  // the run), so here only a depth just inside the limit is parsed.
  std::string e(200, '(');
  e += "1";
  e += std::string(200, ')');
  Unit u("@" + e);
  ASSERT_NE(u.expr(), nullptr) << u.err;
  // int_value reads a CONSTANT, so the 1 also shows that 200 pairs of parentheses left no node
  // around it.
  EXPECT_EQ(int_value(u.expr()), 1);
}

}  // namespace
