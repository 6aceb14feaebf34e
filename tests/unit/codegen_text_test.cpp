// The code generator's output text for the cases whose exact form matters:
// returns, workaround alignment, delayed popping, frame bases, saved
// registers, the remainder sequence, compares, calls and branch reach.
#include <string>

#include "codegen_fixture.h"

using namespace codegen_test;

namespace {

// With this value in attr_bits a function goes into the ".gpu" section and gets the short
// sequences: no alignment padding and a single delay-slot nop. Tests that leave it out see the
// padded main-memory forms.
constexpr uint64_t kGpuLocal = 0x8;

class CodegenText : public CodegenTest {};

// One test or compare of r3 and its branch to l5 (near, so "jr").
std::string test_and_branch(CodegenText *t, int code, Operand q2, int branch_code, int type = INT) {
  t->func_.attr_bits = kGpuLocal;
  t->allocreg(3);
  t->op(code, reg(3), q2, {}, type);
  t->branch(branch_code, 5);
  t->freereg(3);
  t->label(5);
  // body() cuts the section header and the stack-size trailer, so the expected strings cover just
  // the instructions.
  std::string text = body(t->gen());
  // Drops the recorded operations so that a test can call this helper several times without the
  // earlier compare and branch showing up again.
  t->free_ics();
  return text;
}


TEST_F(CodegenText, LeafInGpuLocalMemoryReturnsWithTheMarkedDelaySlot) {
  func_.attr_bits = kGpuLocal;
  std::string text = gen();
  EXPECT_EQ(text,
            "\t.section\t\".gpu\",\"acrwx\"\n\t.align\t2\n\t.global\t_f\n_f:\n"
            "\tjump\t(r27)\n\tnop ;bds\n# stacksize=0+??\n");
}

// The address loaded into r30 is adjusted by l5-l101, the size of the padding before l5, depending
// on whether the jump and its target fall in the same 256-byte block counted from l102.
TEST_F(CodegenText, MainMemoryAlignsLabelsAndBranchesAndPadsWithNops) {
  branch(BRA, 5);
  label(5);
  // Labels: 101 before the padding of l5, 102 the start label, 103 the jump.
  EXPECT_EQ(gen(),
            "\t.text\n\t.align\t8\n\t.global\t_f\n_f:\nl102:\n"
            "\tmovei\tl5-((((l103-l102)&0xffffff00)==((l5-l102)&0xffffff00))*(l5-l101)),r30\n"
            "\t.p2alignw 2,0xe400\nl103:\n\tjump\tt,(r30)\n\tnop\n\tnop\n"
            "l101:\n\t.p2alignw 2,0xe400\nl5:\n\tnop\n"
            "\t.p2alignw 2,0xe400\n\tjump\t(r27)\n\tnop\n\tnop\n# stacksize=0+??\n");
}

// Bit 0 of the mask puts the alignment before the jump and bit 1 adds a second nop. Mask 0 alone
// keeps the ";bds" marker that lets the peephole fill the slot.
TEST_F(CodegenText, ReturnSequenceForEachWorkaroundMask) {
  struct {
    uint64_t mask;
    const char *ret;
  } cases[] = {
      {0, "\tjump\t(r27)\n\tnop ;bds\n"},
      {1, "\t.p2alignw 2,0xe400\n\tjump\t(r27)\n\tnop\n"},
      {2, "\tjump\t(r27)\n\tnop\n\tnop\n"},
      {3, "\t.p2alignw 2,0xe400\n\tjump\t(r27)\n\tnop\n\tnop\n"},
  };
  for (const auto &c : cases) {
    target_opts.workaround = c.mask;
    EXPECT_EQ(body(gen()), c.ret) << c.mask;
  }
}

// The return lands right after the delay slot: under the jump alignment
// alone the padding goes before "move pc", and one 6-byte movei (or a nop
// for a register target) keeps the jump on a long-word boundary.
TEST_F(CodegenText, CallSequencesPerWorkaroundMask) {
  Var *h = global("h");
  // The call is recorded once and generated again for each mask, since gen() leaves the recorded
  // operations in place.
  call(h);
  struct {
    uint64_t mask;
    const char *seq;
  } cases[] = {
      {0, "\tmovei\t_h,r30\n\tmove\tpc,r27\n\tjump\t(r30)\n\taddq\t6,r27\n# barrier\n"},
      {1, "\t.p2alignw 2,0xe400\n\tmove\tpc,r27\n\tmovei\t_h,r30\n\tjump\t(r30)\n\taddq\t12,r27\n# barrier\n"},
      {2, "\tmovei\t_h,r30\n\tmove\tpc,r27\n\taddq\t8,r27\n\tjump\t(r30)\n\tnop\n\tnop\n"},
      {3, "\tmovei\t_h,r30\n\t.p2alignw 2,0xe400\n\tmove\tpc,r27\n\taddq\t8,r27\n\tjump\t(r30)\n\tnop\n\tnop\n"},
  };
  // "move pc" yields its own address, so the constant added to r27 is the distance from there to
  // just past the delay slot. Mask 0 has move, jump and addq at 2 bytes each, giving 6; mask 1 has
  // the 6-byte movei in between, giving 12. Masks 2 and 3 count move, addq, jump and one nop,
  // giving 8.
  for (const auto &c : cases) {
    target_opts.workaround = c.mask;
    std::string text = body(gen());
    EXPECT_NE(text.find(c.seq), std::string::npos) << c.mask << "\n" << text;
  }
}

// With the target already in r5 there is no movei to place between "move pc" and the jump. The nop
// puts the jump at offset 4 from the aligned move, and the return distance is four 2-byte
// instructions, hence 8.
TEST_F(CodegenText, RegisterTargetUnderJumpAlignmentPadsWithANop) {
  target_opts.workaround = 1;
  allocreg(5);
  add(CALL, deref(5), size_op(0), {}, FUNCTION);
  freereg(5);
  EXPECT_NE(body(gen()).find("\t.p2alignw 2,0xe400\n\tmove\tpc,r27\n\tnop\n\tjump\t(r5)\n\taddq\t8,r27\n"),
            std::string::npos);
}

TEST_F(CodegenText, ConsecutiveCallsReleaseTheirArgumentsOnceBeforeTheLabel) {
  func_.attr_bits = kGpuLocal;
  Var *h = global("h");
  push(cnst(1));
  call(h, 4);
  push(cnst(2));
  call(h, 4);
  label(5);
  std::string text = body(gen());
  // Both calls leave 4 bytes pending, and they are released together as 8. That has to happen
  // ahead of l5, because code branching to l5 would arrive without those bytes pending.
  std::string tail = "\taddq\t6,r27\n# barrier\n\taddq\t8,r25\nl5:\n";
  EXPECT_NE(text.find(tail), std::string::npos) << text;
  EXPECT_EQ(text.find("\taddq\t4,r25\n"), std::string::npos) << text;
}

// The inner call has to pop its 4 bytes at once: the outer call's first argument lies beneath
// them, and the next push must land directly next to it.
TEST_F(CodegenText, CallInsideAnArgumentListReleasesItsOwnArgumentsAtOnce) {
  func_.attr_bits = kGpuLocal;
  Var *h = global("h");
  push(cnst(1));   // argument of the outer call
  push(cnst(2));   // argument of the inner call
  call(h, 4);      // inner: released right after it returns
  allocreg(0);
  add(GETRETURN, reg(0), size_op(4), reg(0));
  push(reg(0));
  freereg(0);
  call(h, 8);      // outer: pending until the end
  std::string text = body(gen());
  size_t inner = text.find("\taddq\t6,r27\n# barrier\n\taddq\t4,r25\n");
  EXPECT_NE(inner, std::string::npos) << text;
  // Searching from `inner` checks the order too. The outer call's 8 bytes stay pending until the
  // epilogue, just before r27 is reloaded.
  EXPECT_NE(text.find("\taddq\t8,r25\n\tload\t(r26),r27\n", inner), std::string::npos) << text;
}

// r15 is copied from r25 once, after the frame is allocated, so later pushes move r25 but not the
// base. Offsets in the indexed form count 4-byte words: the local at byte 4 is r15+1 both before
// and after a push.
TEST_F(CodegenText, R15FrameBaseKeepsLocalOffsetsWhileArgumentsArePushed) {
  func_.attr_bits = kGpuLocal;
  Var *h = global("h");
  Var *a = local(0), *b = local(4);
  assign(var(a), var(b));  // weight 4 + 4
  push(var(a));            // + 4: r15 (calls rule out r14)
  push(var(b));
  call(h, 8);
  assign(var(b), var(a));
  std::string text = body(gen(8));
  EXPECT_NE(text.find("\tsubq\t8,r25\n\tmove\tr25,r15\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\tload\t(r15),r30\n\tsubq\t4,r25\n\tstore\tr30,(r25)\n"
                      "\tload\t(r15+1),r30\n\tsubq\t4,r25\n\tstore\tr30,(r25)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\tload\t(r15+1),r30\n\tstore\tr30,(r15)\n"), std::string::npos) << text;
  // The old r15 belongs to the caller, so it has to be saved on the r26 stack before it becomes
  // the frame base.
  EXPECT_NE(text.find("\tstore\tr15,(r26)\n"), std::string::npos) << "r15 is callee-saved\n" << text;
}

// There is no call here, so r14 can be the frame base. Byte offset 8 becomes r14+2, as the index
// counts words. The memory operand of the addition goes through r28, leaving r3 as both source and
// destination.
TEST_F(CodegenText, IntLocalAtOffsetEightFromR14) {
  func_.attr_bits = kGpuLocal;
  Var *x = local(8);
  allocreg(3);
  assign(var(x), reg(3));
  op(ADD, reg(3), var(x), reg(3));
  freereg(3);
  EXPECT_EQ(body(gen(12)),
            "\tsubq\t12,r25\n\tmove\tr25,r14\n\tload\t(r14+2),r3\n\tload\t(r14+2),r28\n"
            "\tadd\tr28,r3\n\taddq\t12,r25\n\tjump\t(r27)\n\tnop ;bds\n");
}

// These two accesses do not earn a frame base, so each address is built from r25. After the first
// push r25 is 4 lower, and the same local moves from offset 4 to 4 + 4 = 8.
TEST_F(CodegenText, LocalsFromTheFrameRegisterCountPushedBytes) {
  func_.attr_bits = kGpuLocal;
  Var *x = local(4);
  Var *h = global("h");
  push(var(x));
  push(var(x));
  call(h, 8);
  std::string text = body(gen(8));
  EXPECT_NE(text.find("\tmove\tr25,r30\n\taddqt\t4,r30\n\tload\t(r30),r30\n\tsubq\t4,r25\n"
                      "\tstore\tr30,(r25)\n\tmove\tr25,r30\n\taddqt\t8,r30\n\tload\t(r30),r30\n"),
            std::string::npos)
      << text;
}

// The remainder register holds the remainder when the quotient is odd and
// remainder - divisor otherwise; the jump over the addition has its slot
// filled with a nop.
TEST_F(CodegenText, HardwareRemainderTestsTheQuotientsLowBit) {
  target_opts.hwmodu = true;
  func_.attr_bits = kGpuLocal;
  allocreg(2);
  allocreg(3);
  // The quotient's low bit must be tested before r2 is reused for the remainder's address. The
  // movei and load that follow leave the flags alone, so jr still sees the btst result and skips
  // the addition when the bit is 1.
  op(MOD, reg(2), reg(3), reg(2), INT | UNSIGNED);
  freereg(2);
  freereg(3);
  EXPECT_EQ(body(gen()),
            "\tdiv\tr3,r2\n\tor\tr2,r2\n\tbtst\t0,r2\n\tmovei\t15737116,r2\n\tload\t(r2),r2\n"
            "\tjr\tnz,l101\n\tnop\n\tadd\tr3,r2\nl101:\n\tjump\t(r27)\n\tnop ;bds\n");
}

// The same sequence reads a different address for this attribute. The code runs from main memory,
// so the jump over the addition is aligned and followed by two nops instead of one.
TEST_F(CodegenText, DspRemainderRegisterAndWorkaroundPadding) {
  target_opts.hwmodu = true;
  func_.attr_bits = 0x10;  // DSP main memory
  allocreg(2);
  allocreg(3);
  op(MOD, reg(2), reg(3), reg(2), INT | UNSIGNED);
  std::string text = body(gen());
  EXPECT_NE(text.find("\tmovei\t15835420,r2\n\tload\t(r2),r2\n\t.p2alignw 2,0xe400\n"
                      "\tjr\tnz,l102\n\tnop\n\tnop\n\tadd\tr3,r2\nl102:\n"),
            std::string::npos)
      << text;
}

// r17 is stored last and lies on top of the r26 stack, so the restore runs in the opposite order.
TEST_F(CodegenText, TwoSavedRegistersArePushedOneByOne) {
  func_.attr_bits = kGpuLocal;
  allocreg(16);
  allocreg(17);
  assign(cnst(1), reg(16));
  assign(cnst(2), reg(17));
  freereg(16);
  freereg(17);
  EXPECT_EQ(body(gen()),
            "\tsubq\t4,r26\n\tstore\tr16,(r26)\n\tsubq\t4,r26\n\tstore\tr17,(r26)\n"
            "\tmoveq\t1,r16\n\tmoveq\t2,r17\n"
            "\tload\t(r26),r17\n\taddq\t4,r26\n\tload\t(r26),r16\n\taddq\t4,r26\n"
            "\tjump\t(r27)\n\tnop ;bds\n");
}

// The layout matches three single pushes: r16 highest at word 2, r17 at word 1 and r18 at word 0.
// r14 is set from r26 again before the restore, so the body is free to change it in between.
TEST_F(CodegenText, ThreeSavedRegistersLowerSpOnceAndUseR14) {
  func_.attr_bits = kGpuLocal;
  for (int n : {16, 17, 18}) allocreg(n);
  for (int n : {16, 17, 18}) freereg(n);
  EXPECT_EQ(body(gen()),
            "\tsubq\t12,r26\n\tmove\tr26,r14\n\tstore\tr16,(r14+2)\n\tstore\tr17,(r14+1)\n"
            "\tstore\tr18,(r14)\n"
            "\tmove\tr26,r14\n\tload\t(r14),r18\n\tload\t(r14+1),r17\n\tload\t(r14+2),r16\n"
            "# barrier\n\taddq\t12,r26\n\tjump\t(r27)\n\tnop ;bds\n");
}

TEST_F(CodegenText, SavedR14IsPushedInsteadOfServingAsTheSaveBase) {
  func_.attr_bits = kGpuLocal;
  // Marks r14 as callee-saved for this test. Using it as the base for the saves would then destroy
  // the caller's value before it was stored.
  reg_scratch[r(14)] = 0;
  for (int n : {14, 16, 17}) allocreg(n);
  for (int n : {14, 16, 17}) freereg(n);
  std::string text = body(gen());
  // reg_scratch is shared between tests, so the entry is set back before the assertions.
  reg_scratch[r(14)] = 1;
  EXPECT_EQ(text.find("move\tr26,r14"), std::string::npos) << text;
  EXPECT_NE(text.find("\tsubq\t4,r26\n\tstore\tr14,(r26)\n"), std::string::npos) << text;
}

// Signed order is exact: the borrow of the compare is carried into the
// difference of the sign words.
TEST_F(CodegenText, SignedCompareCarriesTheBorrowIntoTheSignWords) {
  // The sign words extend both operands to 64 bits, so the difference cannot overflow. For r3 =
  // -2147483648 and r4 = 1 the low difference is 0x7fffffff, which looks positive, but the sign
  // words give -1 - 0 - 0 = -1 and "mi" is taken.
  EXPECT_EQ(test_and_branch(this, COMPARE, reg(4), BLT),
            "\tmove\tr3,r30\n\tsharq\t31,r30\n\tmove\tr4,r29\n\tsharq\t31,r29\n"
            "\tcmp\tr4,r3\n\tsubc\tr29,r30\n\tjr\tmi,l5\n\tnop ;bds\nl5:\n\tjump\t(r27)\n\tnop ;bds\n");
}

// The sign of the result tells just "less" from "not less", so > and <= are turned into >= and <
// by adding 1 to the constant. The constant's sign word is built directly: 0, or 0 inverted to -1
// for a negative value. cmpq takes -16 to 15, so 101 needs a register.
TEST_F(CodegenText, SignedCompareWithAQuickConstant) {
  EXPECT_NE(test_and_branch(this, COMPARE, cnst(-3), BGE)
                .find("\tmove\tr3,r30\n\tsharq\t31,r30\n\tmoveq\t0,r29\n\tnot\tr29\n"
                      "\tcmpq\t-3,r3\n\tsubc\tr29,r30\n\tjr\tpl,l5\n"),
            std::string::npos);
  // a > 7 is a >= 8
  EXPECT_NE(test_and_branch(this, COMPARE, cnst(7), BGT)
                .find("\tmoveq\t0,r29\n\tcmpq\t8,r3\n\tsubc\tr29,r30\n\tjr\tpl,l5\n"),
            std::string::npos);
  // a <= 100 is a < 101, the constant in a register
  EXPECT_NE(test_and_branch(this, COMPARE, cnst(100), BLE)
                .find("\tmovei\t101,r0\n\tmove\tr3,r30\n\tsharq\t31,r30\n\tmoveq\t0,r29\n"
                      "\tcmp\tr0,r3\n\tsubc\tr29,r30\n\tjr\tmi,l5\n"),
            std::string::npos);
}

// r3 <= r4 is the same as "r4 is not less than r3". The subtraction therefore runs on r4 and
// branches on a non-negative result, with no constant to adjust.
TEST_F(CodegenText, SignedLessOrEqualExchangesTheOperands) {
  EXPECT_NE(test_and_branch(this, COMPARE, reg(4), BLE)
                .find("\tmove\tr4,r30\n\tsharq\t31,r30\n\tmove\tr3,r29\n\tsharq\t31,r29\n"
                      "\tcmp\tr3,r4\n\tsubc\tr29,r30\n\tjr\tpl,l5\n"),
            std::string::npos);
}

// With the N-flag option the short forms return: "<= 5" becomes "< 6".
TEST_F(CodegenText, NFlagComparesUseTheShortForms) {
  func_.attr_bits = kGpuLocal;
  Option *opt = nullptr;
  // The option is looked up by name instead of by position, and the test is skipped when the table
  // has no such entry.
  for (Option &o : cg_options)
    if (o.name && std::string(o.name) == "n-flag-compares") opt = &o;
  if (!opt) GTEST_SKIP() << "target option n-flag-compares not in the table";
  opt->kind |= OPT_SET;
  allocreg(3);
  allocreg(4);
  op(COMPARE, reg(3), cnst(5), {});
  branch(BLE, 5);
  op(COMPARE, reg(3), reg(4), {});
  branch(BLE, 5);
  label(5);
  std::string text = body(gen());
  // cg_options is global, so the bit is cleared before the checks and does not reach later tests.
  opt->kind &= ~OPT_SET;
  EXPECT_NE(text.find("\tcmpq\t6,r3\n\tjr\tmi,l5\n"), std::string::npos) << text;
  // With two registers there is no constant to bump, so the operands are exchanged: the difference
  // is r4 - r3, and "pl" means r3 <= r4.
  EXPECT_NE(text.find("\tcmp\tr3,r4\n\tjr\tpl,l5\n"), std::string::npos) << text;
}

// Subtracting 0 cannot overflow, so the N flag is exact and no sign words are needed. For "<= 0",
// x = 0 gives 0 | -1, which is negative; x = 5 gives 5 | 4 = 5, which is not; a negative x keeps
// its own sign bit.
TEST_F(CodegenText, TestAgainstZeroKeepsTheCheapExactForms) {
  EXPECT_EQ(test_and_branch(this, TEST, {}, BLT),
            "\tcmpq\t0,r3 ;tst\n\tjr\tmi,l5\n\tnop ;bds\nl5:\n\tjump\t(r27)\n\tnop ;bds\n");
  EXPECT_NE(test_and_branch(this, COMPARE, cnst(0), BGT).find("\tcmpq\t0,r3 ;tst\n\tjr\tnnnz,l5\n"),
            std::string::npos);
  // x <= 0 exactly when x | (x - 1) is negative.
  EXPECT_NE(test_and_branch(this, TEST, {}, BLE).find("\tmove\tr3,r30\n\tsubq\t1,r30\n\tor\tr3,r30\n\tjr\tmi,l5\n"),
            std::string::npos);
}

// An unsigned value is above 0 when it is nonzero, at least 0 in every case, and at most 0 when it
// equals 0. So Z settles two of the branches, one is unconditional and one needs no code.
TEST_F(CodegenText, UnsignedTestBranchesReadOnlyZ) {
  const int UINT = INT | UNSIGNED;
  EXPECT_NE(test_and_branch(this, TEST, {}, BGT, UINT).find("\tjr\tnz,l5\n"), std::string::npos);
  EXPECT_NE(test_and_branch(this, TEST, {}, BGE, UINT).find("\tjr\tt,l5\n"), std::string::npos);
  EXPECT_NE(test_and_branch(this, TEST, {}, BLE, UINT).find("\tjr\tz,l5\n"), std::string::npos);
  EXPECT_EQ(test_and_branch(this, TEST, {}, BLT, UINT).find("jr"), std::string::npos);  // never taken
}

// "<= 5" becomes "< 6", but adding 1 to 4294967295 would wrap to 0 and make the test false for
// every value. That constant is loaded into r30 instead and the operands are exchanged, so "hs"
// means r3 is not above it.
TEST_F(CodegenText, UnsignedLessOrEqualConstantIsBumpedOnlyWithoutWrapping) {
  func_.attr_bits = kGpuLocal;
  allocreg(3);
  op(COMPARE, reg(3), cnst(5), {}, INT | UNSIGNED);
  branch(BLE, 5);
  op(COMPARE, reg(3), cnst(-1), {}, INT | UNSIGNED);
  branch(BLE, 5);
  label(5);
  std::string text = body(gen());
  EXPECT_NE(text.find("\tcmpq\t6,r3\n\tjr\tlo,l5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\tmovei\t4294967295,r30\n\tcmp\tr3,r30\n\tjr\ths,l5\n"), std::string::npos) << text;
}

// In local memory "jr" is used only where it surely reaches.
TEST_F(CodegenText, FarBranchesUseTheLongForm) {
  func_.attr_bits = kGpuLocal;
  allocreg(3);
  op(TEST, reg(3), {}, {});
  branch(BEQ, 5);
  op(TEST, reg(3), {}, {});
  branch(BNE, 6);
  // Each assignment takes at least one 2-byte instruction, so the labels are 20 or more words
  // away, beyond the 15 words that jr reaches forward.
  for (int i = 0; i < 20; i++) assign(cnst(i), reg(3));
  label(5);
  label(6);
  std::string text = body(gen());
  EXPECT_NE(text.find("\tmovei\tl5,r30\n\tjump\tz,(r30)\n\tnop ;bds\n"), std::string::npos) << text;
  // The movei between the test and the jump leaves the flags intact, so the condition still
  // belongs to r3.
  EXPECT_NE(text.find("\tmovei\tl6,r30\n\tjump\tnz,(r30)\n"), std::string::npos) << text;
  freereg(3);
}

TEST_F(CodegenText, NearBranchesUseJr) {
  func_.attr_bits = kGpuLocal;
  allocreg(3);
  label(4);
  // A backward branch over eight short moves and the test stays within the 16 words that jr
  // reaches backward.
  for (int i = 0; i < 8; i++) assign(cnst(i), reg(3));
  op(TEST, reg(3), {}, {});
  branch(BNE, 4);
  freereg(3);
  EXPECT_NE(body(gen()).find("\tjr\tnz,l4\n"), std::string::npos);
}

TEST_F(CodegenText, VaStartAddsTheNamedStackParameters) {
  func_.attr_bits = kGpuLocal;
  StructDecl params{};
  StructMember m{};
  m.type = type(INT);
  params.count = 1;
  params.members = &m;
  func_.type->members = &params;
  Var *va = global("__va_start");
  // With register arguments the named int takes no stack slot and the address is r25 + 8. With
  // none, its 4-byte slot has to be skipped as well, giving r25 + 12.
  for (int gprs : {8, 0}) {
    target_opts.gpr_args = gprs;
    allocreg(0);
    call(va);
    add(GETRETURN, reg(0), size_op(4), reg(0));
    freereg(0);
    std::string text = body(gen(8));
    // The operations are recorded anew on each pass, so the old ones have to go first.
    free_ics();
    // frame 8 + nothing pushed + the int parameter's slot when it is on the stack
    EXPECT_NE(text.find(gprs ? "\tmove\tr25,r0\n\taddq\t8,r0\n" : "\tmove\tr25,r0\n\taddq\t12,r0\n"),
              std::string::npos)
        << gprs << "\n" << text;
  }
}

// The callee's address goes into r9 and the bank number, taken from the attribute text, into r28.
// The jump target in r30 is the switching routine and not _h itself.
TEST_F(CodegenText, BankedCalleeGoesThroughTheBankSwitcher) {
  func_.attr_bits = kGpuLocal;
  Var *h = global("h");
  h->attr_bits = kGpuLocal;
  char attr[] = "bank(2)";
  h->vattr = attr;
  call(h);
  std::string text = body(gen());
  // vattr points at an array local to this test, so it is cleared once the code has been
  // generated.
  h->vattr = nullptr;
  EXPECT_NE(text.find("\tmovei\t_h,r9\n\tmoveq\t2,r28\n\tmovei\t___gpucallbanked,r30\n"), std::string::npos)
      << text;
}

// The store writes all 32 bits of r3 and not a single byte, so the 4-byte slot holds no stale
// bytes.
TEST_F(CodegenText, CharArgumentFillsItsWholeSlot) {
  func_.attr_bits = kGpuLocal;
  Var *h = global("h");
  allocreg(3);
  push(reg(3), CHAR, 4, 1);
  call(h, 4);
  freereg(3);
  EXPECT_NE(body(gen()).find("\tsubq\t4,r25\n\tstore\tr3,(r25)\n"), std::string::npos);
}

TEST_F(CodegenText, FloatingArithmeticIsAnErrorAtItsLine) {
  allocreg(3);
  op(ADD, reg(3), reg(3), reg(3), FLOAT);
  freereg(3);
  // `errors` is a running count, so the test checks that it grew by exactly one instead of
  // checking its value.
  int before = errors;
  testing::internal::CaptureStderr();
  gen();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, before + 1);
  EXPECT_NE(err.find("line 7"), std::string::npos) << err;
  EXPECT_NE(err.find("floating-point addition"), std::string::npos) << err;
}

// r3 = r14 + 8 folds into the one word access through r3 when r3 dies
// there; kept when r3 is read again.
TEST_F(CodegenText, IndexedFormsOnlyWhenTheAddressDies) {
  func_.attr_bits = kGpuLocal;
  for (bool reused : {false, true}) {
    allocreg(14);
    allocreg(3);
    allocreg(4);
    op(ADDI2P, reg(14), cnst(8), reg(3), INT, POINTER);
    assign(deref(3), reg(4));
    // This extra read keeps r3 alive after the load, so the sum really has to be computed into it.
    // Without it the access folds to r14+2, byte offset 8 in words.
    if (reused) assign(reg(3), reg(5));
    freereg(3);
    freereg(4);
    freereg(14);
    std::string text = body(gen());
    free_ics();
    if (reused) {
      EXPECT_NE(text.find("\tmove\tr14,r3\n\taddq\t8,r3\n\tload\t(r3),r4\n"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, "\tload\t(r14+2),r4\n\tjump\t(r27)\n\tnop ;bds\n");
    }
  }
}

// With r3 = 10 the two stores must write 11 and 8. Computing the first sum in r3 itself would
// leave 11 there and make the second store 9, which is why it goes through r30.
TEST_F(CodegenText, SourceRegisterServesAsDestinationOnlyWhenItDies) {
  func_.attr_bits = kGpuLocal;
  Var *x = local(0);
  allocreg(3);
  op(ADD, reg(3), cnst(1), var(x));  // r3 read again below: computed in r30
  op(SUB, reg(3), cnst(2), var(x));  // r3 freed after: computed in r3
  freereg(3);
  std::string text = body(gen(4));
  EXPECT_NE(text.find("\tmove\tr3,r30\n\taddq\t1,r30\n\tstore\tr30,(r14)\n"
                      "\tsubq\t2,r3\n\tstore\tr3,(r14)\n"),
            std::string::npos)
      << text;
}

TEST_F(CodegenText, LongLongAdditionCarriesIntoTheHighWord) {
  func_.attr_bits = kGpuLocal;
  allocreg(2);
  add(ALLOCREG, pair(2), {}, {}, 0);
  add(ALLOCREG, pair(4), {}, {}, 0);
  // r2 and r4 hold the low words, r3 and r5 the high ones. The low words must be added first and
  // the carry kept for addc: 0xffffffff + 1 leaves 0 in the low word and adds 1 to the high word.
  op(ADD, pair(2), pair(4), pair(2), LLONG);
  EXPECT_NE(body(gen()).find("\tmove\tr2,r28\n\tmove\tr3,r29\n\tadd\tr4,r28\n\taddc\tr5,r29\n"
                             "\tmove\tr28,r2\n\tmove\tr29,r3\n"),
            std::string::npos);
}

TEST_F(CodegenText, LongLongMultiplicationCallsTheSupportRoutine) {
  func_.attr_bits = kGpuLocal;
  add(ALLOCREG, pair(2), {}, {}, 0);
  // The constant is split into 10 in r28 and 0 in r29 and passed on the r26 stack, while the
  // register operand is passed in r28 and r29. The constant therefore has to be pushed before
  // those two registers are loaded again.
  op(MULT, pair(2), cnst64(10), pair(2), LLONG);
  std::string text = gen();
  // the operand pushed high word first, r27 saved for the call
  EXPECT_NE(text.find("\tmoveq\t10,r28\n\tmoveq\t0,r29\n\tsubqt\t4,r26\n\tstore\tr28,(r26)\n"
                      "\tsubqt\t4,r26\n\tstore\tr29,(r26)\n\tmove\tr2,r28\n\tmove\tr3,r29\n"
                      "\tmovei\t___mulint64,r30\n\tmove\tpc,r27\n"),
            std::string::npos)
      << text;
  // The function records no call of its own, yet the support routine's return address overwrites
  // r27, so the prologue must save it.
  EXPECT_NE(text.find("\tstore\tr27,(r26)\n"), std::string::npos) << text;
}

}  // namespace
