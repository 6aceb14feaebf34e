// Static data from parsed initializers: bytes read back out of initializer
// lists, the copy decision for automatic aggregates, and what gen_var writes
// for a scope (needs-only records, errors, cross-module selection).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "declaration_data.h"
#include "front_fixture.h"
#include "machines/jrisc/machine.h"

namespace {

using fronttest::Unit;

// The values are chosen so that a wrong byte order or offset shows: the bytes of 0x01020304 and of
// ll all differ. The third element of a3, the tail of s and the field a of v are left without a
// value.
const char *const kObjects = R"(
int a3[3] = {1, 0x01020304};
struct B { int a:3; int b:5; char c; } b = {1, 2, 'x'};
struct G { short s; int i; } g = {-1, 5};
union U { char c; int i; } u = {'a'};
char s[6] = "ab";
float f = 1.0f;
int x;
int *p = &x;
long long ll = 0x0102030405060708LL;
struct V { int a:4; int b:4; } v = { .b = -1 };
)";

struct ByteCase {
  const char *name;
  int64_t offset;
  int expected;  // -1: not a known constant
};

TEST(DataClistByte, ReadsTheTargetsMemoryOrder) {
  Unit u(kObjects);
  ASSERT_TRUE(u.msgs.empty()) << u.err;
  // Bytes are in big-endian order, so the 1 in a3[0] is at offset 3. Bit-fields fill a unit from
  // the top: a = 1 in 3 bits and b = 2 in 5 bits give 001 00010, which is 0x22. For v, the missing
  // a gives 0000 and b = -1 gives 1111, so the byte is 0x0f. Padding reads as 0, but a byte past
  // the union's initialized member is unknown, -1.
  const ByteCase cases[] = {
      {"a3", 3, 1},    {"a3", 4, 1},    {"a3", 5, 2},    {"a3", 7, 4},  // elements
      {"a3", 8, 0},                                                    // not initialized
      {"b", 0, 0x22},  {"b", 1, 0},     {"b", 4, 'x'},   {"b", 5, 0},   // unit, padding
      {"g", 0, 0xff},  {"g", 1, 0xff},  {"g", 2, 0},     {"g", 7, 5},   // gap before i
      {"u", 0, 'a'},   {"u", 1, -1},                                   // past the member
      {"s", 1, 'b'},   {"s", 2, 0},     {"s", 5, 0},                    // string, zero fill
      {"f", 0, -1},    {"p", 0, -1},                                   // not integers
      {"ll", 0, 1},    {"ll", 7, 8},
      {"v", 0, 0x0f},                                                  // designated field only
  };
  for (const ByteCase &c : cases) {
    Var *var = u.var(c.name);
    ASSERT_NE(var, nullptr) << c.name;
    EXPECT_EQ(clist_byte(var->type, var->clist, c.offset), c.expected)
        << c.name << " at " << c.offset;
  }
}

TEST(DataClistByte, CombinesBytesBigEndian) {
  Unit u(kObjects);
  uint64_t value = 0;
  // The two numbers are the byte offset and the byte count, so this reads the second element.
  EXPECT_TRUE(clist_integer(u.var("a3")->type, u.var("a3")->clist, 4, 4, &value));
  EXPECT_EQ(value, 0x01020304u);
  EXPECT_TRUE(clist_integer(u.var("b")->type, u.var("b")->clist, 0, 4, &value));
  EXPECT_EQ(value, 0x22000000u);
  // The range need not start at the beginning of a value: bytes 2 to 5 of ll are 03 04 05 06.
  EXPECT_TRUE(clist_integer(u.var("ll")->type, u.var("ll")->clist, 2, 4, &value));
  EXPECT_EQ(value, 0x03040506u);
  // The pointer holds the address of x, which is not a known integer at this stage, so the call
  // fails instead of giving a value.
  EXPECT_FALSE(clist_integer(u.var("p")->type, u.var("p")->clist, 0, 4, &value));
}

// A struct of `ints` ints.
Type *int_struct(int ints) {
  StructDecl *d = new_struct_decl(STRUCT, ints);
  for (int i = 0; i < ints; i++) {
    d->members[i].type = new_type(INT);
    d->members[i].align = 4;
  }
  Type *t = new_type(STRUCT);
  t->members = d;
  return t;
}

TEST(DataStaticCopy, SmallOrMostlyComputedAggregatesAreInitializedInPlace) {
  Unit scope("");
  long saved = clist_copy_stack;
  Type *small = int_struct(1), *large = int_struct(10);
  InitStats constant;
  // Of the 40 bytes in the large struct, 20 are computed by code here and 8 in the next case. The
  // ratio of total to computed bytes has to reach 3 for a copy to pay.
  InitStats mostly_computed;
  mostly_computed.non_constant_bytes = 20;
  InitStats little_computed;
  little_computed.non_constant_bytes = 8;
  EXPECT_FALSE(init_by_static_copy(small, constant));   // 4 bytes <= 6
  EXPECT_TRUE(init_by_static_copy(large, constant));    // 40 bytes, all constant
  EXPECT_FALSE(init_by_static_copy(large, mostly_computed));  // 40 / 20 < 3
  EXPECT_TRUE(init_by_static_copy(large, little_computed));   // 40 / 8 >= 3
  // At a limit equal to the struct's own size the copy is refused, so the limit itself is
  // excluded. The variable is global and is restored below for the other tests.
  clist_copy_stack = 40;
  EXPECT_FALSE(init_by_static_copy(large, constant));
  clist_copy_stack = saved;
  freetyp(small);
  freetyp(large);
}

// Runs gen_var over the file scope by leaving it and returns the text.
class DataGenVar : public ::testing::Test {
 protected:
  void SetUp() override {
    // The code under test writes to the global stream, so it is pointed at a temporary file and
    // put back in TearDown.
    saved_out_ = out;
    out = tmpfile();
    asm_init();
    // The expected texts contain the section directive, so no section may be remembered from an
    // earlier test.
    current_section = SEC_UNKNOWN;
  }
  void TearDown() override {
    fclose(out);
    out = saved_out_;
    whole_program = false;
    errors = 0;
  }
  std::string close_scope() {
    leave_block();
    // The emitter holds the last lines back in its window. They must be flushed before the rewind,
    // or the text read back would lack its end.
    asm_flush(out);
    std::string s;
    rewind(out);
    // c is an int so that EOF stays distinct from a byte of 0xff.
    for (int c; (c = fgetc(out)) != EOF;) s += (char)c;
    return s;
  }
  FILE *saved_out_ = nullptr;
};

TEST_F(DataGenVar, NeedsOnlyRecordsComeLastAsNeeds) {
  Unit u("extern int vf; int k = 1;");
  // The record is declared before k, yet its line must follow k's data and use .needs in place of
  // .global.
  u.var("vf")->flags |= VAR_NEEDS_ONLY | VAR_READ;
  EXPECT_EQ(close_scope(),
            "\t.global\t_k\n\t.data\n\t.balign\t4\n_k:\n\t.4byte\t1\n"
            "\t.needs\t_vf\n");
}

TEST_F(DataGenVar, NothingAfterErrors) {
  Unit u("int k = 1;");
  // Set after parsing, which succeeded; the error count alone suppresses the output. TearDown
  // clears it.
  errors = 1;
  EXPECT_EQ(close_scope(), "");
}

TEST_F(DataGenVar, CrossModuleWritesOnlyReferencedObjects) {
  Unit u("int k = 1; int m = 2;");
  whole_program = true;
  // Although k is global and initialized, it lacks this flag and is left out.
  u.var("m")->flags |= VAR_REFERENCED;
  EXPECT_EQ(close_scope(), "\t.global\t_m\n\t.data\n\t.balign\t4\n_m:\n\t.4byte\t2\n");
}

TEST_F(DataGenVar, UsedExternalDeclarationWritesItsLinkageOnly) {
  Unit u("extern int e; extern int unused; int k;");
  // Being read is what gets e its .global line. It has no storage here, unlike k, which is defined
  // without an initializer and goes to .bss.
  u.var("e")->flags |= VAR_READ;
  EXPECT_EQ(close_scope(), "\t.global\t_e\n\t.global\t_k\n\t.bss\n\t.balign\t4\n_k:\n\t.space\t4\n");
}

TEST_F(DataGenVar, StaticLocalsAreWrittenWhenTheirFunctionEnds) {
  fronttest::Dialect d;
  // One open block makes the declarations local to it, so closing that block writes the statics.
  d.block_levels = 1;
  Unit u("static int used = 4; static int unused = 5;", d);
  ASSERT_TRUE(u.msgs.empty()) << u.err;
  find_var("used", 1)->flags |= VAR_READ;
  Var *label = find_var("used", 1);
  // A static local is written under a numbered label taken from its offset field, not under its
  // name. The text is built before the scope is closed, while the variable can still be read.
  std::string expected = "\t.data\n\t.balign\t4\nl" + std::to_string(label->offset) +
                         ":\n\t.4byte\t4\n";
  EXPECT_EQ(close_scope(), expected);
}

// Leaves whose values only code computes (an automatic object's constant
// copy keeps them) and struct values given by an expression read as zeros.
TEST_F(DataGenVar, LeavesOnlyCodeComputesAreZeros) {
  Unit u("struct P { int a; int b; } q = { 1, 2 };");
  Var *q = u.var("q");
  ConstList *b = q->clist->next->sub;
  // The index -1 marks the second member as a value that code computes, so four zero bytes take
  // its place. Below, -2 marks the whole struct in the same way and gives eight.
  b->index = -1;
  gen_clist(out, q->type, q->clist);
  ConstList whole{};
  whole.index = -2;
  gen_clist(out, q->type, &whole);
  // Marks q as already written. Otherwise closing the scope would add its data to the text of the
  // two direct calls.
  q->flags |= VAR_EMITTED;
  EXPECT_EQ(close_scope(), "\t.4byte\t1\n\t.space\t4\n\t.space\t8\n");
}

TEST_F(DataGenVar, DontkeepWritesAtOnceAndDropsTheList) {
  // The switch has to be on while the source is parsed, since k is written and its list dropped at
  // that point. It is cleared right after so that other tests keep their lists.
  dontkeep_initialized_data = true;
  Unit u("int k = 1; int z;");
  dontkeep_initialized_data = false;
  EXPECT_EQ(u.var("k")->clist, nullptr);
  EXPECT_EQ(close_scope(),
            "\t.global\t_k\n\t.data\n\t.balign\t4\n_k:\n\t.4byte\t1\n"
            "\t.global\t_z\n\t.bss\n\t.balign\t4\n_z:\n\t.space\t4\n");
}

}  // namespace
