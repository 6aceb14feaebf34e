// Initializers as the front end parses them: designator chains and where
// the elements after them go, flexible array members, address constants of
// static objects, and recovery from broken brace lists. Values are read back
// through the object's memory image, so they show the layout the data side
// writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declaration_data.h"
#include "front_fixture.h"

namespace {

using fronttest::Unit;

// The 4-byte int of object `name` at byte `offset`, or -999 when unknown.
int64_t int_at(const Unit &u, const char *name, int64_t offset) {
  const Var *v = u.var(name);
  if (!v) return -999;
  uint64_t value = 0;
  if (!clist_integer(v->type, v->clist, offset, 4, &value)) return -999;
  return (int32_t)value;
}

struct IntAt {
  const char *name;
  int64_t offset;
  int64_t value;
};

TEST(FrontInitializers, DesignatorChains) {
  Unit u(R"(
struct T { int a[3]; };
struct T t[2] = { [1].a = {1, 2} };
struct T one = { .a[1] = 5 };
struct S { int x; };
struct V { struct S s; };
struct V v = { .s.x = 3 };
struct In { int v[3]; };
struct W { int n; struct In in[2]; } w = { .in[1].v[2] = -9, .n = 1 };
)");
  EXPECT_TRUE(u.msgs.empty()) << u.err;
  const IntAt cases[] = {
      {"t", 0, 0},   {"t", 12, 1}, {"t", 16, 2}, {"t", 20, 0},
      {"one", 0, 0}, {"one", 4, 5}, {"one", 8, 0},
      {"v", 0, 3},
      {"w", 0, 1},   {"w", 20, 0}, {"w", 4 + 12 + 8, -9},
  };
  for (const IntAt &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.offset));
    EXPECT_EQ(int_at(u, c.name, c.offset), c.value);
  }
}

// After a chain the elements go on from the designated subobject: to its
// next member, and once it is full to the next element of the enclosing list.
TEST(FrontInitializers, ElementsAfterAChain) {
  Unit u(R"(
struct P { int a, b; } p[3] = { [0].b = 1, 2, 3, [2].a = 4 };
struct R { struct { int x, y; } in; int z; } r = { .in.x = 1, 2, 3 };
struct M { int a[2]; int b; } m = { .a[1] = 7, 8 };
union U { int i; char c[4]; };
struct X { union U u; int after; } x = { .u.c[1] = 0x11, 5 }, y = { .u.c[3] = 0x11, 5 };
struct Q { int a, b; } q[2] = { [1].a = 6, [0].b = 9, [1].b = 10 };
)");
  EXPECT_TRUE(u.msgs.empty()) << u.err;
  const IntAt cases[] = {
      {"p", 0, 0}, {"p", 4, 1}, {"p", 8, 2}, {"p", 12, 3}, {"p", 16, 4}, {"p", 20, 0},
      {"r", 0, 1}, {"r", 4, 2}, {"r", 8, 3},
      {"m", 0, 0}, {"m", 4, 7}, {"m", 8, 8},
      {"x", 0, 0x00110500}, {"x", 4, 0}, {"y", 0, 0x11}, {"y", 4, 5},
      {"q", 0, 0}, {"q", 4, 9}, {"q", 8, 6}, {"q", 12, 10},
  };
  for (const IntAt &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.offset));
    EXPECT_EQ(int_at(u, c.name, c.offset), c.value);
  }
}

// A member or element without braces may take a whole struct value;
// anything else starts its brace-elided list.
TEST(FrontInitializers, StructValuesAndElision) {
  {
    Unit bad("struct pair { int a; char b; } gq; struct two { struct pair p; int n; } s = { gq, 1 };");
    EXPECT_EQ(bad.msgs, std::vector<int>{46}) << bad.err;  // not constant
  }
  Unit u(R"(
struct pair { int a; char b; };
struct two { struct pair p; int n; };
struct two w = { 1, 'b', 3 };
struct N { char s[4]; int x; } v[2] = { "abc", 1, "de", 2 };
void f(void) {
  struct pair q = { 1, 2 };
  struct two t = { q, 3 };
  struct pair arr[2] = { q, { 5, 6 } };
  struct two nested[2] = { { q, 1 }, q, 2 };
}
)");
  EXPECT_TRUE(u.msgs.empty()) << u.err;
  const IntAt cases[] = {
      {"w", 0, 1}, {"w", 4, 'b' << 24}, {"w", 8, 3},
      {"v", 0, 0x61626300}, {"v", 4, 1}, {"v", 8, 0x64650000}, {"v", 12, 2},
  };
  for (const IntAt &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.offset));
    EXPECT_EQ(int_at(u, c.name, c.offset), c.value);
  }
}

// C11: a member of an unnamed struct or union member is designated by its
// own name.
TEST(FrontInitializers, DesignatorsIntoUnnamedMembers) {
  fronttest::Dialect d;
  d.c11 = true;
  Unit u(R"(
struct A { int tag; union { int i; char c[4]; }; struct { int x, y; }; };
struct A a = { .c[1] = 0x11, .y = 7, .tag = 1 };
struct A b = { .x = 3, 4 };
)", d);
  EXPECT_TRUE(u.msgs.empty()) << u.err;
  const IntAt cases[] = {
      {"a", 0, 1}, {"a", 4, 0x00110000}, {"a", 8, 0}, {"a", 12, 7},
      {"b", 0, 0}, {"b", 8, 3}, {"b", 12, 4},
  };
  for (const IntAt &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.offset));
    EXPECT_EQ(int_at(u, c.name, c.offset), c.value);
  }
}

TEST(FrontInitializers, BrokenDesignators) {
  const std::pair<const char *, std::vector<int>> cases[] = {
      {"struct S { int x; } s = { .s.x = 1 };", {23}},
      {"struct S { int x; } s = { .x.y = 1 };", {23}},
      {"struct S { int x; } s = { [0] = 1 };", {354}},
      {"int a[2] = { .x = 1 };", {23}},
      {"int a[2][2] = { [1][5] = 1 };", {354}},
      {"struct S { int x; } s = { .x 1 };", {355}},
      {"struct S { int a[2]; } s = { .a[1] 1 };", {355}},
  };
  for (auto &[text, msgs] : cases) {
    SCOPED_TRACE(text);
    Unit u(std::string(text) + " int after = 4;");
    EXPECT_EQ(u.msgs, msgs) << u.err;
    EXPECT_EQ(int_at(u, "after", 0), 4) << "parsing goes on after the broken initializer";
  }
}

TEST(FrontInitializers, FlexibleArrayMember) {
  Unit u(R"(
struct F { int n; int d[]; };
struct F f = { 1, { 2, 3 } };
struct F g = { 1 };
struct F h = { .d = { 4 } };
)");
  EXPECT_EQ(u.msgs, (std::vector<int>{359, 359})) << u.err;
  EXPECT_EQ(int_at(u, "f", 0), 1);
  EXPECT_EQ(int_at(u, "g", 0), 1);
}

TEST(FrontInitializers, AddressConstants) {
  Unit u(R"(
struct S { int a; int f2; };
static volatile struct S g;
static volatile int *p = &g.f2;
static volatile struct S ga[2];
static volatile int *q = &ga[1].a;
volatile int vi;
volatile int *r = &vi;
extern int ea[];
int *pe = &ea[2];
)");
  EXPECT_TRUE(u.msgs.empty()) << u.err;
  for (const char *name : {"p", "q", "r", "pe"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(u.var(name), nullptr);
    ASSERT_NE(u.var(name)->clist, nullptr);
    StaticAddress a;
    EXPECT_TRUE(static_address(u.var(name)->clist->tree, &a));
  }
}

TEST(FrontInitializers, NotConstant) {
  const std::pair<const char *, std::vector<int>> cases[] = {
      {"int x = (1, 2);", {46}},
      {"struct S { int a; } * volatile vp; int *q = &vp->a;", {46}},
      {"int y; int x = y;", {46}},
  };
  for (auto &[text, msgs] : cases) {
    SCOPED_TRACE(text);
    Unit u(text);
    EXPECT_EQ(u.msgs, msgs) << u.err;
  }
}

// A broken list is reported once; the declarations after it parse normally.
TEST(FrontInitializers, RecoveryFromExcessElements) {
  const std::pair<const char *, std::vector<int>> cases[] = {
      {"char c[2] = {\"abc\", 1};", {128}},
      {"int a = {1, 2};", {128}},
      {"int a = {1, {2, 3}, 4};", {128}},
      {"int a[1] = {1, {2, 3}, (4)};", {128}},
      {"struct S { int x; } s = { 1, 2 };", {128}},
  };
  for (auto &[text, msgs] : cases) {
    SCOPED_TRACE(text);
    Unit u(std::string(text) + " int after = 4;");
    EXPECT_EQ(u.msgs, msgs) << u.err;
    EXPECT_EQ(int_at(u, "after", 0), 4);
  }
}

}  // namespace
