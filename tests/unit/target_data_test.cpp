// Data and section directives of the JRISC target, checked as exact
// assembly text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machines/jrisc/machine.h"

namespace {

// Any non-null initializer marks an object initialized for gen_var_head.
ConstList *const some_init = reinterpret_cast<ConstList *>(uintptr_t{16});

// Each test passes f_ to the emitter and then compares the whole of text() with the expected
// assembly. The emitter keeps its section in the global current_section, so the fixture resets
// that and the other globals before each test.
class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f_ = tmpfile();
    ASSERT_NE(f_, nullptr);
    asm_init();
    // With the section unknown, the first object in each test has to write its directive, whatever
    // section the previous test ended in.
    current_section = SEC_UNKNOWN;
    target_opts = TargetSettings{};
    target_function = nullptr;
  }
  void TearDown() override {
    // The fixture owns the objects made by var() and their types, so a test must not free them
    // itself.
    for (Var *v : vars_) {
      freetyp(v->type);
      delete v;
    }
    fclose(f_);
  }

  // Everything written so far.
  std::string text() {
    // Flushing comes before the rewind so that output still held by the emitter is in the file
    // when it is read back from the start.
    asm_flush(f_);
    std::string s;
    rewind(f_);
    // c is an int so that EOF stays distinct from a byte of value 255.
    for (int c; (c = fgetc(f_)) != EOF;) s += (char)c;
    return s;
  }

  // The object is zeroed, so flags, attributes and offset start at 0. A static left that way gets
  // the label l0. A null init means uninitialized.
  Var *var(const char *name, int storage, int type, ConstList *init = nullptr) {
    Var *v = new Var{};
    v->identifier = name;
    v->storage_class = storage;
    v->type = new_type(type);
    v->clist = init;
    vars_.push_back(v);
    return v;
  }

  FILE *f_ = nullptr;
  std::vector<Var *> vars_;
};

// A static is labelled by its offset, so offset 3 gives l3. The second object finds .data already
// current and writes only its alignment and label.
TEST_F(DataTest, ConsecutiveInitializedStaticsShareOneDataDirective) {
  Var *a = var("a", STATIC, INT, some_init);
  a->offset = 3;
  Var *b = var("b", STATIC, SHORT, some_init);
  b->offset = 4;
  ConstValue five{.vint = 5};
  gen_var_head(f_, a);
  gen_dc_value(f_, INT, &five);
  gen_var_head(f_, b);
  EXPECT_EQ(text(), "\t.data\n\t.balign\t4\nl3:\n\t.4byte\t5\n\t.balign\t2\nl4:\n");
}

// Constness and the initializer together pick the section: const gives .rodata, no initializer
// .bss, the rest .data. The two CHAR objects need no .balign, their alignment being 1.
TEST_F(DataTest, SectionFollowsInitializerAndConstness) {
  Var *c = var("c", STATIC, INT | CONST, some_init);
  c->offset = 1;
  Var *u = var("u", STATIC, CHAR);
  u->offset = 2;
  Var *d = var("d", STATIC, CHAR, some_init);
  d->offset = 5;
  gen_var_head(f_, c);
  gen_var_head(f_, u);
  gen_var_head(f_, d);
  EXPECT_EQ(text(), "\t.section\t.rodata\n\t.balign\t4\nl1:\n"
                    "\t.bss\nl2:\n"
                    "\t.data\nl5:\n");
}

TEST_F(DataTest, ConstElementOfArrayGoesToRodata) {
  Var *s = var("s", EXTERN, ARRAY, some_init);
  // The CONST sits on the element type, not on the array, so the choice of section has to look
  // through the array to its element.
  s->type->next = new_type(CHAR | CONST);
  s->type->size = 3;
  s->flags = VAR_DEFINED;
  gen_var_head(f_, s);
  EXPECT_EQ(text(), "\t.global\t_s\n\t.section\t.rodata\n_s:\n");
}

// Both objects name the same section, yet the directive appears twice, unlike .data, which
// consecutive objects share.
TEST_F(DataTest, NamedSectionIsWrittenForEveryObject) {
  Var *a = var("a", EXTERN, INT, some_init);
  Var *b = var("b", EXTERN, INT, some_init);
  for (Var *v : {a, b}) {
    v->vattr = const_cast<char *>("section(.fast)");
    v->flags = VAR_DEFINED;
  }
  gen_var_head(f_, a);
  gen_var_head(f_, b);
  EXPECT_EQ(text(), "\t.global\t_a\n\t.section\t.fast\n\t.balign\t4\n_a:\n"
                    "\t.global\t_b\n\t.section\t.fast\n\t.balign\t4\n_b:\n");
  // SEC_NAMED records that some named section is current but not which one, so it cannot justify
  // leaving out the next directive.
  EXPECT_EQ(current_section, SEC_NAMED);
}

// The name normally ends at the closing parenthesis. Without one, the rest of the attribute string
// is taken, here ".x".
TEST_F(DataTest, NamedSectionWithoutClosingParenthesisRunsToTheEnd) {
  Var *a = var("a", STATIC, CHAR, some_init);
  a->vattr = const_cast<char *>("section(.x");
  gen_var_head(f_, a);
  EXPECT_EQ(text(), "\t.section\t.x\nl0:\n");
}

// The bank number becomes part of the section name, so bank(2) gives .gpubank2. An object without
// a bank attribute goes to the plain section of its processor, here .dsp.
TEST_F(DataTest, GpuLocalObjectInItsBankSection) {
  Var *a = var("a", STATIC, INT, some_init);
  a->attr_bits = ATTR_GPULOCAL;
  a->vattr = const_cast<char *>("bank(2)");
  a->offset = 9;
  Var *b = var("b", STATIC, INT, some_init);
  b->attr_bits = ATTR_DSPLOCAL;
  b->offset = 10;
  gen_var_head(f_, a);
  gen_var_head(f_, b);
  EXPECT_EQ(text(), "\t.section\t\".gpubank2\",\"acrwx\"\n\t.balign\t4\nl9:\n"
                    "\t.section\t\".dsp\",\"acrwx\"\n\t.balign\t4\nl10:\n");
}

// The default space moves the POINTER to .dsp, while the CHAR stays in .data.
TEST_F(DataTest, DefaultDataSpaceAppliesToWordScalarsOnly) {
  target_opts.data_space = SPACE_DSP_LOCAL;
  Var *i = var("i", STATIC, POINTER, some_init);
  Var *c = var("c", STATIC, CHAR, some_init);
  c->offset = 1;
  gen_var_head(f_, i);
  gen_var_head(f_, c);
  EXPECT_EQ(text(), "\t.section\t\".dsp\",\"acrwx\"\n\t.balign\t4\nl0:\n\t.data\nl1:\n");
}

TEST_F(DataTest, UninitializedExternalDefinition) {
  Var *x = var("x", EXTERN, INT);
  x->flags = VAR_TENTATIVE;
  gen_var_head(f_, x);
  // gen_var_head stops after the label. The storage itself comes from gen_ds, 4 bytes for an INT.
  gen_ds(f_, type_size(x->type), x->type);
  EXPECT_EQ(text(), "\t.global\t_x\n\t.bss\n\t.balign\t4\n_x:\n\t.space\t4\n");
}

// An undefined external gets .global, or .needs if it is flagged VAR_NEEDS_ONLY. A defined
// function also gets just .global here, with no section or label, and the static function and the
// automatic object write nothing.
TEST_F(DataTest, DeclaredOnlyExternalsWriteTheirLinkageLine) {
  Var *e = var("e", EXTERN, INT);
  Var *n = var("vfprintf", EXTERN, FUNCTION);
  n->flags = VAR_NEEDS_ONLY;
  Var *f = var("f", EXTERN, FUNCTION);
  f->flags = VAR_DEFINED;
  Var *s = var("s", STATIC, FUNCTION);
  gen_var_head(f_, e);
  gen_var_head(f_, n);
  gen_var_head(f_, f);
  gen_var_head(f_, s);
  gen_var_head(f_, var("local", AUTO, INT));
  EXPECT_EQ(text(), "\t.global\t_e\n\t.needs\t_vfprintf\n\t.global\t_f\n");
}

// If a call without a stream recorded its section, the next real write would take the directive as
// already written and leave it out.
TEST_F(DataTest, WithoutStreamNothingIsRecorded) {
  Var *a = var("a", STATIC, INT, some_init);
  gen_var_head(nullptr, a);
  EXPECT_EQ(current_section, SEC_UNKNOWN);
  a->vattr = const_cast<char *>("section(.x)");
  EXPECT_TRUE(select_section(nullptr, a));
  EXPECT_EQ(current_section, SEC_UNKNOWN);
}

// Switching to .text three times in a row would normally write it once. It appears three times
// because cg_end_file and cg_debug_end each forget the current section.
TEST_F(DataTest, EndOfUnitForgetsTheSection) {
  switch_section(f_, SEC_TEXT);
  cg_end_file(f_);
  switch_section(f_, SEC_TEXT);
  cg_debug_end(f_);
  switch_section(f_, SEC_TEXT);
  EXPECT_EQ(text(), "\t.text\n\t.text\n\t.text\n");
}

// As with %i, a leading 0x means hexadecimal and a leading 0 octal, so bank(010) is 8, and blanks
// before the number are skipped. The result is -1 when no number can be read or the attribute
// string is null.
TEST(BankOf, ReadsNumbersLikeScanfI) {
  const struct { const char *attr; int bank; } cases[] = {
      {"bank(2)", 2}, {"section(x);bank(0x10)", 16}, {"bank(010)", 8}, {"bank( 3)", 3},
      {"bank(zz)", -1}, {"bank", -1}, {"", -1}, {nullptr, -1},
  };
  for (const auto &c : cases) EXPECT_EQ(bank_of(c.attr), c.bank) << (c.attr ? c.attr : "none");
}

// An alignment of 1 and a size of 0 write nothing, and gen_ds accepts a null type.
TEST_F(DataTest, AlignmentAndSpace) {
  gen_align(f_, 1);
  gen_align(f_, 8);
  gen_ds(f_, 0, nullptr);
  gen_ds(f_, 12, nullptr);
  EXPECT_EQ(text(), "\t.balign\t8\n\t.space\t12\n");
}

// Each case sets the union member that matches its type. Signed types print as signed decimals and
// unsigned ones as unsigned, so the same 32 one bits would read -1 or 4294967295.
TEST_F(DataTest, IntegerConstants) {
  const struct { int type; ConstValue v; } cases[] = {
      {CHAR, {.vchar = -1}},
      {CHAR | UNSIGNED, {.vuchar = 255}},
      {SHORT, {.vshort = -2}},
      {SHORT | UNSIGNED, {.vushort = 65535}},
      {INT, {.vint = 5}},
      {INT, {.vint = INT32_MIN}},
      {INT | UNSIGNED, {.vuint = 4294967295u}},
      {LONG, {.vlong = -7}},
      {POINTER, {.vpointer = 0xF03000}},
  };
  for (const auto &c : cases) gen_dc_value(f_, c.type, &c.v);
  EXPECT_EQ(text(), "\t.byte\t-1\n\t.byte\t255\n\t.2byte\t-2\n\t.2byte\t65535\n\t.4byte\t5\n"
                    "\t.4byte\t-2147483648\n\t.4byte\t4294967295\n\t.4byte\t-7\n"
                    "\t.4byte\t15740928\n");
}

// For a signed type only the high word is printed signed. -5 is 0xFFFFFFFF and 0xFFFFFFFB, hence
// -1,4294967291. The unsigned type prints both words unsigned.
TEST_F(DataTest, EightByteIntegersWriteBothWordsHighFirst) {
  ConstValue v{.vllong = 0x0000000100000002};
  gen_dc_value(f_, LLONG, &v);
  v.vllong = -1;
  gen_dc_value(f_, LLONG, &v);
  v.vllong = -5;
  gen_dc_value(f_, LLONG, &v);
  v.vullong = 0xFFFFFFFF00000000u;
  gen_dc_value(f_, LLONG | UNSIGNED, &v);
  EXPECT_EQ(text(), "\t.4byte\t1,2\n\t.4byte\t-1,4294967295\n\t.4byte\t-1,4294967291\n"
                    "\t.4byte\t4294967295,0\n");
}

// The constants hold the bytes in target order, most significant first, so the output does not
// depend on the host's floating format. 1.0 is 3f 80 00 00, and LDOUBLE takes eight bytes like
// DOUBLE.
TEST_F(DataTest, FloatingImagesInMemoryOrder) {
  ConstValue one_f{.vfloat = {0x3f, 0x80, 0x00, 0x00}};
  ConstValue minus_2_5{.vdouble = {0xc0, 0x04, 0, 0, 0, 0, 0, 0}};
  ConstValue tenth{.vdouble = {0x3f, 0xb9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9a}};
  gen_dc_value(f_, FLOAT, &one_f);
  gen_dc_value(f_, DOUBLE, &minus_2_5);
  gen_dc_value(f_, LDOUBLE, &tenth);
  EXPECT_EQ(text(), "\t.4byte\t0x3f800000\n\t.4byte\t0xc0040000,0x00000000\n"
                    "\t.4byte\t0x3fb99999,0x9999999a\n");
}

// A nonzero offset is written before the symbol, sign included, and a zero offset is left out. An
// operand flagged CONSTOBJ has no symbol and prints as a plain number.
TEST_F(DataTest, AddressConstants) {
  Var *a = var("a", EXTERN, ARRAY);
  Var *s = var("s", STATIC, INT);
  s->offset = 12;
  Operand third{};
  third.flags = VAROBJ | VARADR;
  third.var = a;
  third.value.vmax = 8;
  Operand whole = third;
  whole.var = s;
  whole.value.vmax = 0;
  Operand before = third;
  before.value.vmax = -4;
  Operand absolute{};
  absolute.flags = CONSTOBJ;
  absolute.value.vpointer = 0xF1B000;
  for (const Operand *o : {&third, &whole, &before, &absolute}) gen_dc_address(f_, POINTER, o);
  EXPECT_EQ(text(), "\t.4byte\t8+_a\n\t.4byte\tl12\n\t.4byte\t-4+_a\n\t.4byte\t15839232\n");
}

}  // namespace
