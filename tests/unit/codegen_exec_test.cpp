// Generated code run on tarnsim: compares at the extremes of the types,
// branches onto labels with and without alignment padding, calls with many
// mixed stack arguments, remainders and 64-bit arithmetic.
#include <cstdint>
#include <string>
#include <vector>

#include "codegen_fixture.h"

using namespace codegen_test;

namespace {

// Attribute bit that run() hands to finish_function for the local-memory variants; the loops over
// `space` pair it with 0 for main memory.
constexpr uint64_t kGpuLocal = 0x8;

// A test appends ICs and builds the expected output beside them, character by character, then
// calls run() and compares. The members are public because the free helper functions below emit
// through an ExecTest pointer.
class ExecTest : public CodegenTest {
 public:
  void SetUp() override {
    CodegenTest::SetUp();
    putchar_ = global("putchar");
  }

  // r2 = (branch taken) ? '1' : '0'; putchar(r2).
  void print_outcome(int branch_code) {
    // Both numbers are fresh on each call, so any number of outcomes can sit in one function
    // without clashing labels.
    int taken = ++label_counter, done = ++label_counter;
    // The branch is the first IC emitted, so when the caller emits its COMPARE or TEST just
    // before, nothing comes between the flags and their use.
    branch(branch_code, taken);
    allocreg(2);
    assign(cnst('0'), reg(2));
    branch(BRA, done);
    label(taken);
    allocreg(2);
    assign(cnst('1'), reg(2));
    label(done);
    // Both paths meet here with r2 loaded, so one call and one freereg serve the two allocregs
    // above.
    call(putchar_);
    freereg(2);
  }

  void print_char(char c) {
    allocreg(2);
    assign(cnst(c), reg(2));
    call(putchar_);
    freereg(2);
  }

  // Makes main return 0 in r0, the exit status run() insists on.
  void return_zero() { add(SETRETURN, cnst(0), {}, reg(0), INT); }

  // Closes the current IC list as main and runs everything gathered in program_. It does not empty
  // program_, so a test that loops must reset it before the next round or main would be defined
  // twice.
  std::string run(uint64_t attr_bits, int64_t frame_size) {
    return_zero();
    finish_function("main", attr_bits, frame_size);
    int status;
    std::string out = run_on_sim(program_, &status);
    // GTEST_SKIP works only in a function returning void, so the missing simulator is reported
    // through this string, which callers test before they compare output.
    if (status == -1) return "tarnsim missing";
    EXPECT_EQ(status, 0) << out << program_;
    return out;
  }

  Var *putchar_ = nullptr;
};

// Pairs a branch code with the host's own answer to the same question, so the expected text never
// depends on generated code.
struct Relation {
  int branch;
  bool (*holds)(int64_t, int64_t);
};
// The order fixes the order of the output digits. For a = -1, b = 0 the signed line reads
// 111100000011: two digits per relation, memory operand first, then constant.
const Relation kRelations[] = {
    {BLT, [](int64_t a, int64_t b) { return a < b; }},
    {BLE, [](int64_t a, int64_t b) { return a <= b; }},
    {BGT, [](int64_t a, int64_t b) { return a > b; }},
    {BGE, [](int64_t a, int64_t b) { return a >= b; }},
    {BEQ, [](int64_t a, int64_t b) { return a == b; }},
    {BNE, [](int64_t a, int64_t b) { return a != b; }},
};

// Pairs such as INT32_MIN and 1 overflow a 32-bit subtraction: the difference wraps to INT32_MAX,
// so a sign bit taken alone would give the wrong order.
const int64_t kSigned[] = {INT32_MIN, INT32_MIN + 1, -17, -1, 0, 1, 5, 15, 16, INT32_MAX - 1, INT32_MAX};
// Held as int64_t, these stay positive (0xffffffff is 4294967295), so the signed predicates in
// kRelations also give the right unsigned order.
const int64_t kUnsigned[] = {0, 1, 14, 15, 0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff};

struct CompareCase {
  int64_t a, b;
};

// Yields n * n cases, with both orders of each pair and each value against itself; the 11 signed
// values make 121. Case k has a = values[k / n] and b = values[k % n], which helps to decode a
// failure message.
std::vector<CompareCase> all_pairs(const int64_t *values, size_t n) {
  std::vector<CompareCase> cases;
  for (size_t i = 0; i < n; i++)
    for (size_t j = 0; j < n; j++) cases.push_back({values[i], values[j]});
  return cases;
}

// Every relation on each pair, once with both operands in memory and once
// with the second a constant; one line per pair.
std::string compare_cases(ExecTest *t, const std::vector<CompareCase> &cases, size_t from, size_t to,
                          int type, Var *x, Var *y) {
  std::string expected;
  // `to` may lie past the end: with 121 cases in slices of 4, the last slice asks for 120 to 124
  // and gets one case.
  for (size_t i = from; i < to && i < cases.size(); i++) {
    int64_t a = cases[i].a, b = cases[i].b;
    for (const Relation &rel : kRelations) {
      for (bool constant : {false, true}) {
        // Both variables are stored again before each compare, so an outcome depends only on the
        // few ICs emitted for it.
        t->assign(cnst(a), t->var(x));
        t->assign(cnst(b), t->var(y));
        t->op(COMPARE, t->var(x), constant ? cnst(b) : t->var(y), {}, type);
        t->print_outcome(rel.branch);
        expected += rel.holds(a, b) ? '1' : '0';
      }
    }
    // The newline ends the pair's twelve digits, so in a mismatch the line number within the slice
    // gives the case.
    t->print_char('\n');
    expected += '\n';
  }
  return expected;
}

// Main-memory code runs all cases at once; local-memory code in slices that
// fit the GPU's 4 KB.
void check_compares(ExecTest *t, const std::vector<CompareCase> &cases, int type) {
  for (uint64_t space : {uint64_t{0}, kGpuLocal}) {
    // Four cases already mean 48 compares, each with its stores, branches and a putchar call, all
    // of which must fit in local memory together.
    size_t slice = space ? 4 : cases.size();
    for (size_t from = 0; from < cases.size(); from += slice) {
      // Each slice is a complete program with its own main, so the text of the slice before has to
      // go.
      t->program_.clear();
      // The two 4-byte variables at offsets 0 and 4 fill the 8-byte frame passed to run().
      Var *x = t->local(0, type), *y = t->local(4, type);
      std::string expected = compare_cases(t, cases, from, from + slice, type, x, y);
      std::string out = t->run(space, 8);
      // The skip returns from this helper only; a test calling it should have nothing left to do
      // afterwards.
      if (out == "tarnsim missing") GTEST_SKIP();
      ASSERT_EQ(out, expected) << "space " << space << " from case " << from;
    }
  }
}

TEST_F(ExecTest, SignedComparesAtTheExtremesInMainAndLocalMemory) {
  check_compares(this, all_pairs(kSigned, std::size(kSigned)), INT);
}

// With UNSIGNED in the type, 0x80000000 must rank above 0x7fffffff, although cnst() stores it as
// the bit pattern of INT32_MIN.
TEST_F(ExecTest, UnsignedComparesAtTheExtremes) {
  check_compares(this, all_pairs(kUnsigned, std::size(kUnsigned)), INT | UNSIGNED);
}

// putchar('0' + r<n>)
void print_digit(ExecTest *t, int n) {
  // r<n> must hold 0 to 9 to print as a single digit, and n must not be 2, since r2 receives the
  // sum.
  t->allocreg(2);
  t->op(ADD, reg(n), cnst('0'), reg(2));
  t->call(t->putchar_);
  t->freereg(2);
}

// A loop whose label follows `fillers` two-byte instructions and an
// increment of r5: a branch that lands before the label runs the
// increment again. `far` fillers inside the loop put the branch into
// another 256-byte block. Prints r5 (1) and the trip count (3).
void label_loop(ExecTest *t, int fillers, int far) {
  // With correct branches r5 is raised once and r7 counts 1, 2, 3, so the output is "13". The loop
  // branches back twice; landing on the increment each time would leave r5 at 3 and print "33".
  int top = ++label_counter;
  t->assign(cnst(0), reg(5));
  t->assign(cnst(0), reg(7));
  // From 0 to 3 fillers move the label in two-byte steps, so it meets both alignments.
  for (int i = 0; i < fillers; i++) t->assign(cnst(i), reg(6));
  t->op(ADD, reg(5), cnst(1), reg(5));
  t->label(top);
  // At two bytes each, 140 fillers take 280 bytes, which is more than one 256-byte block.
  for (int i = 0; i < far; i++) t->assign(cnst(i), reg(6));
  t->op(ADD, reg(7), cnst(1), reg(7));
  t->op(COMPARE, reg(7), cnst(3), {});
  t->branch(BLT, top);
  print_digit(t, 5);
  print_digit(t, 7);
}

TEST_F(ExecTest, BranchesLandOnLabelsOfEitherAlignmentUnderEveryWorkaround) {
  // Covers single bits, combinations of the three lowest bits, and all bits set. Each mask
  // produces a fresh program in both memory spaces.
  for (uint64_t mask : {uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{4}, uint64_t{5}, uint64_t{6},
                        ~uint64_t{0}}) {
    for (uint64_t space : {uint64_t{0}, kGpuLocal}) {
      // target_opts is global; TearDown puts the saved settings back, so the last mask does not
      // reach other tests.
      target_opts.workaround = mask;
      program_.clear();
      // The registers stay allocated across all loops of the program, so the code generator sees
      // them as in use while label_loop depends on their values.
      for (int r : {5, 6, 7}) allocreg(r);
      std::string expected;
      for (int fillers = 0; fillers < 4; fillers++) {
        for (int far : {0, 140}) {
          // The long loops are left out of local memory for size, so the expected text is "13"
          // four times there and eight times in main memory.
          if (space && far) continue;
          label_loop(this, fillers, far);
          expected += "13";
        }
      }
      for (int r : {5, 6, 7}) freereg(r);
      std::string out = run(space, 0);
      if (out == "tarnsim missing") GTEST_SKIP();
      EXPECT_EQ(out, expected) << "workaround " << mask << " space " << space;
    }
  }
}

// The value is written as the caller passes it; many_args_caller narrows it to the type when it
// works out what the callee should see.
struct Param {
  int type;
  int64_t value;
};

// Thirteen parameters: eight in r2..r9, five on the stack.
const Param kParams[] = {
    {CHAR, -5},         {SHORT, -1234},  {INT, 0x12345678}, {POINTER, 0x1234},
    {CHAR | UNSIGNED, 200}, {SHORT | UNSIGNED, 40000}, {INT, -7}, {CHAR, 99},
    {CHAR, -100},       {SHORT, -30000}, {INT, -123456789}, {POINTER, 0xABCD}, {CHAR | UNSIGNED, 250},
};

// The callee writes every parameter, widened to int, to _out[i]. Stack
// parameters lie where the frame layout puts them: a char or short in the
// last bytes of its 4-byte slot.
void many_args_callee(ExecTest *t, Var *out) {
  // Byte position of the next stack slot; it moves by 4 whatever the parameter's size.
  int64_t position = 0;
  for (size_t i = 0; i < std::size(kParams); i++) {
    int type = kParams[i].type;
    Operand src = reg(2 + static_cast<int>(i));
    if (i >= 8) {
      int size = static_cast<int>(t->op_size_of(type));
      // Stack parameters are addressed by negative offsets. The char at position 0 gets -(0 + 4 -
      // 1 + 8) = -11, the short at position 4 gets -(4 + 4 - 2 + 8) = -14, and the int at position
      // 8 gets -16.
      Var *p = t->local(-(position + 4 - size + 8), type);
      position += 4;
      src = t->var(p);
    }
    Operand dst = t->var(out, 4 * static_cast<int64_t>(i));
    // Narrow parameters go through CONVERT from their own type to INT, so the result in _out shows
    // whether sign or zero extension was applied.
    if (t->op_size_of(type) < 4)
      t->op(CONVERT, src, {}, dst, INT, type);
    else
      t->assign(src, dst, type);
  }
  // Ends g and empties the IC list, so the caller's ICs start a new function. The attribute bits
  // are 0, so g does not get the local-memory bit even when main does.
  t->finish_function("g", 0, 0);
}

// `promoted`: an unprototyped call, char and short pushed as int.
void many_args_caller(ExecTest *t, Var *g, Var *out, bool promoted) {
  // The test decrements before the body runs, so i goes from 12 down to 8. The last parameter is
  // pushed first, and parameter 8 ends up at position 0.
  for (size_t i = std::size(kParams); i-- > 8;) {
    int type = kParams[i].type;
    bool narrow = t->op_size_of(type) < 4;
    int push_type = promoted && narrow ? INT : type;
    int64_t value = kParams[i].value;
    // Each push takes a 4-byte slot, but the stored size is 1, 2 or 4. In big-endian memory the
    // low byte of a promoted int is the last byte of its slot, just where the callee reads a char,
    // so both forms of the call must agree.
    t->push(cnst(value), push_type, 4, t->op_size_of(push_type));
  }
  for (int i = 0; i < 8; i++) {
    t->allocreg(2 + i);
    t->assign(cnst(kParams[i].value), reg(2 + i), kParams[i].type, t->op_size_of(kParams[i].type));
  }
  // Five pushed slots of 4 bytes make the 20 bytes of stack arguments; a change to kParams has to
  // change this number too.
  t->call(g, 20);
  for (int i = 0; i < 8; i++) t->freereg(2 + i);
  for (size_t i = 0; i < std::size(kParams); i++) {
    // Reduces the value to what the parameter type can hold, then widens it again. The unsigned
    // short 40000 stays 40000, whereas a wrong sign extension in the callee would deliver -25536.
    int64_t expected = static_cast<int32_t>(kParams[i].value);
    if ((kParams[i].type & NQ) == CHAR) expected = (kParams[i].type & UNSIGNED) ? static_cast<uint8_t>(expected) : static_cast<int8_t>(expected);
    if ((kParams[i].type & NQ) == SHORT) expected = (kParams[i].type & UNSIGNED) ? static_cast<uint16_t>(expected) : static_cast<int16_t>(expected);
    t->op(COMPARE, t->var(out, 4 * static_cast<int64_t>(i)), cnst(expected), {}, INT);
    t->print_outcome(BEQ);
  }
}

TEST_F(ExecTest, CallsWithManyMixedStackArgumentsAgreeWithTheCallee) {
  for (bool short_push_option : {false, true}) {
    for (bool promoted : {false, true}) {
      for (uint64_t space : {uint64_t{0}, kGpuLocal}) {
        // short_push is a global outside target_opts, so TearDown does not restore it. It is reset
        // right after run(), ahead of the skip and the check.
        short_push = short_push_option;
        // Assigning rather than appending also drops the previous round's program. _out needs 13 *
        // 4 = 52 of its 64 bytes.
        program_ = "\t.data\n\t.balign\t4\n_out:\n\t.space\t64\n";
        Var *out = global("out");
        Var *g = global("g");
        // The callee must be finished before the caller emits anything, because both build on the
        // same IC list.
        many_args_callee(this, out);
        many_args_caller(this, g, out, promoted);
        std::string out_text = run(space, 0);
        short_push = false;
        if (out_text == "tarnsim missing") GTEST_SKIP();
        EXPECT_EQ(out_text, std::string(std::size(kParams), '1'))
            << "short-push " << short_push_option << " promoted " << promoted << " space " << space;
      }
    }
  }
}

// `expected` is given in the operation's own type; -1 in an unsigned 64-bit case means all bits
// set.
struct ArithCase {
  int code;
  int type;
  int64_t a, b, expected;
};

// z = a op b with a and b in memory (and once with b a constant); prints
// '1' when z equals the expected value.
std::string arith_cases(ExecTest *t, const std::vector<ArithCase> &cases, bool wide) {
  // a, b, z and the shift count lie at 0, step, 2 * step and 3 * step, so callers need a frame of
  // 16 bytes for 32-bit cases and 32 for wide ones.
  int64_t step = wide ? 8 : 4;
  std::string expected;
  for (const ArithCase &c : cases) {
    for (bool constant : {false, true}) {
      int type = c.type;
      Var *a = t->local(0, type), *b = t->local(step, type), *z = t->local(2 * step, type);
      // Wide cases use cnst64 even for small values, since cnst() would put those into the 32-bit
      // field.
      Operand ca = wide ? cnst64(c.a) : cnst(c.a), cb = wide ? cnst64(c.b) : cnst(c.b);
      Operand ce = wide ? cnst64(c.expected) : cnst(c.expected);
      t->assign(ca, t->var(a), type, step);
      t->assign(cb, t->var(b), type, step);
      // A shift count is an int whatever the width of the shifted value, so shifts pass a second
      // type.
      int shift_type = (c.code == LSHIFT || c.code == RSHIFT) ? INT : 0;
      Operand count = constant ? (shift_type ? cnst(c.b) : cb) : t->var(b);
      // The count gets an int variable of its own. In big-endian memory an 8-byte b starts with
      // its high half, so a count of 40 read from there as an int would be 0.
      if (shift_type && !constant) {
        Var *n = t->local(3 * step, INT);
        t->assign(cnst(c.b), t->var(n));
        count = t->var(n);
      }
      t->op(c.code, t->var(a), count, t->var(z), type, shift_type);
      t->op(COMPARE, t->var(z), ce, {}, type);
      t->print_outcome(BEQ);
      // A correct program prints only ones, two per case: first with b in memory, then with b
      // constant.
      expected += '1';
    }
  }
  return expected;
}

void check_arith(ExecTest *t, const std::vector<ArithCase> &cases, bool wide, int64_t frame) {
  for (uint64_t space : {uint64_t{0}, kGpuLocal}) {
    size_t slice = space ? 3 : cases.size();
    for (size_t from = 0; from < cases.size(); from += slice) {
      t->program_.clear();
      // The last slice may be shorter, so its end is clamped to the number of cases.
      std::vector<ArithCase> part(cases.begin() + from, cases.begin() + std::min(cases.size(), from + slice));
      std::string expected = arith_cases(t, part, wide);
      std::string out = t->run(space, frame);
      if (out == "tarnsim missing") GTEST_SKIP();
      ASSERT_EQ(out, expected) << "space " << space << " from case " << from;
    }
  }
}

constexpr int UINT = INT | UNSIGNED;

TEST_F(ExecTest, HardwareRemainderIsRightForEveryUnsignedDivisor) {
  target_opts.hwmodu = true;
  std::vector<ArithCase> cases;
  const uint32_t values[] = {0, 1, 2, 5, 7, 8, 100, 0x7fffffff, 0x80000000, 0x80000001, 0x80000010,
                             0xfffffffe, 0xffffffff};
  // Thirteen values with the zero divisor left out give 156 cases; the expected remainder is
  // computed on the host in uint32_t.
  for (uint32_t a : values)
    for (uint32_t b : values)
      if (b != 0) cases.push_back({MOD, UINT, a, b, a % b});
  check_arith(this, cases, false, 16);
}

TEST_F(ExecTest, ThirtyTwoBitMultiplyAndDivide) {
  // Products are formed in unsigned arithmetic on the host, where wrapping is defined: 65537 *
  // 65537 keeps the low 32 bits, 131073. Signed division truncates toward zero and the remainder
  // takes the dividend's sign, hence -100 / 7 = -14 and -100 % 7 = -2.
  std::vector<ArithCase> cases = {
      {MULT, INT, 123456, 7890, static_cast<int32_t>(123456u * 7890u)},
      {MULT, INT, -3, 100000, -300000},
      {MULT, UINT, 0xffffffff, 0xffffffff, 1},
      {MULT, INT, 65537, 65537, static_cast<int32_t>(65537u * 65537u)},
      {DIV, UINT, 0xffffffff, 3, 0x55555555},
      {DIV, INT, -100, 7, -14},
      {DIV, INT, 100, -7, -14},
      {DIV, INT, -100, -7, 14},
      {DIV, INT, INT32_MIN, 1, INT32_MIN},
      {MOD, INT, -100, 7, -2},
      {MOD, INT, 100, -7, 2},
      {MOD, INT, INT32_MIN, 3, -2},
      {MOD, UINT, 5, 0x80000010, 5},
  };
  check_arith(this, cases, false, 16);
}

TEST_F(ExecTest, SixtyFourBitArithmetic) {
  constexpr int LL = LLONG, ULL = LLONG | UNSIGNED;
  const int64_t big = 0x123456789abcdefLL;
  // Several cases need the two 32-bit halves to cooperate: 0xffffffff + 1 carries into the high
  // half, and 0x100000000 - 1 borrows from it. Others separate signed from unsigned: INT64_MIN >>
  // 63 is -1 as LLONG but 1 as unsigned, and -1 / 3 is a large quotient only when unsigned.
  std::vector<ArithCase> cases = {
      {ADD, LL, 0xffffffffLL, 1, 0x100000000LL},
      {ADD, LL, INT64_MAX, 1, INT64_MIN},
      {SUB, LL, 0, 1, -1},
      {SUB, LL, 0x100000000LL, 1, 0xffffffffLL},
      {AND, LL, big, static_cast<int64_t>(0xff00ff00ff00ff00ULL), big & static_cast<int64_t>(0xff00ff00ff00ff00ULL)},
      {OR, LL, big, 0x1000000000000001LL, big | 0x1000000000000001LL},
      {XOR, LL, big, -1, ~big},
      {MULT, LL, big, 3, big * 3},
      {MULT, LL, -5, 0x100000001LL, -5 * 0x100000001LL},
      {MULT, ULL, -1, -1, 1},
      {DIV, LL, big, 1000, big / 1000},
      {DIV, LL, -big, 1000, -big / 1000},
      {DIV, ULL, -1, 3, static_cast<int64_t>(~0ULL / 3)},
      {DIV, ULL, -1, static_cast<int64_t>(0x8000000000000001ULL), 1},
      {MOD, LL, -big, 1000, -big % 1000},
      {MOD, ULL, -1, 10, static_cast<int64_t>(~0ULL % 10)},
      {LSHIFT, LL, 1, 40, 1LL << 40},
      {LSHIFT, LL, big, 4, static_cast<int64_t>(static_cast<uint64_t>(big) << 4)},
      {LSHIFT, LL, big, 32, static_cast<int64_t>(static_cast<uint64_t>(big) << 32)},
      {RSHIFT, LL, INT64_MIN, 63, -1},
      {RSHIFT, LL, -big, 36, -big >> 36},
      {RSHIFT, ULL, INT64_MIN, 63, 1},
      {RSHIFT, ULL, -1, 4, static_cast<int64_t>(~0ULL >> 4)},
      {RSHIFT, ULL, big, 32, big >> 32},
  };
  check_arith(this, cases, true, 32);
}

// In 0xffffffff against 0x100000000 the low halves order one way and the high halves the other, so
// a compare that trusts the low half fails.
const int64_t kWide[] = {INT64_MIN, INT64_MIN + 1, -0x100000000LL, -1, 0, 1, 0xffffffffLL, 0x100000000LL,
                         INT64_MAX};

TEST_F(ExecTest, SixtyFourBitComparesAtTheExtremes) {
  for (int type : {int{LLONG}, LLONG | UNSIGNED}) {
    std::vector<CompareCase> cases = all_pairs(kWide, std::size(kWide));
    program_.clear();
    Var *x = local(0, type), *y = local(8, type);
    std::string expected;
    for (const CompareCase &c : cases) {
      for (const Relation &rel : kRelations) {
        assign(cnst64(c.a), var(x), type, 8);
        assign(cnst64(c.b), var(y), type, 8);
        op(COMPARE, var(x), var(y), {}, type);
        print_outcome(rel.branch);
        // The predicates take signed arguments, so for unsigned types this value is only a
        // placeholder, replaced below by a compare in uint64_t. For (-1, 0), BLT holds when signed
        // and fails when unsigned.
        bool holds = (type & UNSIGNED) ? rel.holds(0, 0) : rel.holds(c.a, c.b);
        if (type & UNSIGNED) {
          uint64_t a = c.a, b = c.b;
          holds = rel.branch == BLT ? a < b : rel.branch == BLE ? a <= b : rel.branch == BGT ? a > b
                : rel.branch == BGE ? a >= b : rel.branch == BEQ ? a == b : a != b;
        }
        expected += holds ? '1' : '0';
      }
      // TEST compares x with zero. It is issued again for the second branch because print_outcome
      // calls putchar in between, which need not keep the flags.
      op(TEST, var(x), {}, {}, type);
      print_outcome(BGT);
      op(TEST, var(x), {}, {}, type);
      print_outcome(BLE);
      // An unsigned value is above zero whenever it is nonzero: INT64_MIN gives "01" signed and
      // "10" unsigned. 0x100000000 has an empty low half, so both halves must be examined.
      expected += ((type & UNSIGNED) ? c.a != 0 : c.a > 0) ? "10" : "01";
    }
    std::string out = run(0, 16);
    if (out == "tarnsim missing") GTEST_SKIP();
    EXPECT_EQ(out, expected) << "type " << type;
  }
}

TEST_F(ExecTest, ShiftsAndConversions) {
  // Counts 0 and 31 are the ends of the valid range; the two shifts by 31 tell the arithmetic
  // shift (-1) from the logical one (1).
  std::vector<ArithCase> cases = {
      {LSHIFT, INT, 3, 30, static_cast<int32_t>(3u << 30)},
      {RSHIFT, INT, INT32_MIN, 31, -1},
      {RSHIFT, UINT, 0x80000000, 31, 1},
      {RSHIFT, INT, -256, 4, -16},
      {LSHIFT, INT, 1, 0, 1},
  };
  check_arith(this, cases, false, 16);
}

// Every conversion writes its result to an int (or long long) and compares.
TEST_F(ExecTest, IntegerConversionsExtendBySourceType) {
  struct Conv {
    int from, to;
    int64_t value, expected;
  } convs[] = {
      {CHAR, INT, 0xF0, -16},          {CHAR | UNSIGNED, INT, 0xF0, 0xF0},
      {SHORT, INT, 0x8001, -32767},    {SHORT | UNSIGNED, INT, 0x8001, 0x8001},
      {INT, CHAR, 0x1234, 0x34},       {INT, LLONG, -2, -2},
      {INT | UNSIGNED, LLONG, 0xFFFFFFFE, 0xFFFFFFFE}, {CHAR, LLONG, 0x80, -128},
      {LLONG, INT, 0x123456789LL, 0x23456789},
  };
  std::string expected;
  for (const Conv &c : convs) {
    bool wide_to = (c.to & NQ) == LLONG, wide_from = (c.from & NQ) == LLONG;
    // Eight bytes are set aside for each variable, enough for a long long on either side, so the
    // frame is 16 bytes.
    Var *src = local(0, c.from), *dst = local(8, c.to);
    assign(wide_from ? cnst64(c.value) : cnst(c.value), var(src), c.from, op_size_of(c.from));
    op(CONVERT, var(src), {}, var(dst), c.to, c.from);
    // Compared in the destination type, so for LLONG the extended high half is checked as well.
    op(COMPARE, var(dst), wide_to ? cnst64(c.expected) : cnst(c.expected), {}, c.to);
    print_outcome(BEQ);
    expected += '1';
    // the same from a register that holds only the low bits
    if (!wide_from && op_size_of(c.from) < 4) {
      allocreg(3);
      // Puts junk above the low 16 bits: the char 0xF0 becomes 0x5a0000f0, and the conversion must
      // still yield -16 by looking at the low byte alone.
      assign(cnst(c.value | 0x5a000000), reg(3));
      op(CONVERT, reg(3), {}, var(dst), c.to, c.from);
      freereg(3);
      op(COMPARE, var(dst), wide_to ? cnst64(c.expected) : cnst(c.expected), {}, c.to);
      print_outcome(BEQ);
      expected += '1';
    }
  }
  std::string out = run(0, 16);
  if (out == "tarnsim missing") GTEST_SKIP();
  EXPECT_EQ(out, expected);
}

// Registers other than r27..r30 survive the 64-bit support routines.
TEST_F(ExecTest, SixtyFourBitRoutinesPreserveRegisters) {
  Var *a = local(0, LLONG), *b = local(8, LLONG);
  std::vector<int> regs = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 20, 24};  // r2: putchar
  for (int n : regs) {
    allocreg(n);
    // Each register gets its own marker, 1000 plus its number, so a lost value and a swapped pair
    // both show up.
    assign(cnst(1000 + n), reg(n));
  }
  assign(cnst64(-123456789012LL), var(a), LLONG, 8);
  assign(cnst64(1000), var(b), LLONG, 8);
  for (int code : {MULT, DIV, MOD}) op(code, var(a), var(b), var(a), LLONG);
  // Only the registers are checked, not a. The shift count is r5's marker, so the numeric results
  // of these shifts mean nothing here.
  op(LSHIFT, var(a), reg(5), var(a), LLONG, INT);
  op(RSHIFT, var(a), reg(5), var(a), LLONG | UNSIGNED, INT);
  std::string expected;
  for (int n : regs) {
    op(COMPARE, reg(n), cnst(1000 + n), {});
    // Each outcome calls putchar, so registers checked later must survive those calls as well.
    print_outcome(BEQ);
    expected += '1';
  }
  for (int n : regs) freereg(n);
  std::string out = run(0, 16);
  if (out == "tarnsim missing") GTEST_SKIP();
  EXPECT_EQ(out, expected);
}

// Struct copies by ASSIGN and PUSH with units of 1, 2 and 4 bytes; the
// callee sums the pushed struct's bytes.
TEST_F(ExecTest, BlockCopies) {
  program_ = "\t.data\n\t.balign\t4\n_src:\n\t.byte\t1,2,3,4,5,6,7,8,9,10,11,12\n_dst:\n\t.space\t12\n";
  Var *src = global("src", STRUCT), *dst = global("dst", STRUCT);
  std::string expected;
  for (int align : {1, 2, 4}) {
    // Clearing the target first keeps bytes copied in the previous round from passing for a fresh
    // copy.
    for (int n = 0; n < 12; n++) assign(cnst(0), var(dst, n), CHAR, 1);
    IC *copy = assign(var(src), var(dst), STRUCT, 12);
    // assign() leaves optype2 at 0, so the copy's alignment is set on the returned IC; this must
    // happen before run() generates code.
    copy->optype2 = align;
    for (int n = 0; n < 12; n++) {
      op(CONVERT, var(dst, n), {}, reg(3), INT, CHAR);
      op(COMPARE, reg(3), cnst(n + 1), {});
      print_outcome(BEQ);
      expected += '1';
    }
  }
  std::string out = run(0, 0);
  if (out == "tarnsim missing") GTEST_SKIP();
  EXPECT_EQ(out, expected);
}

// rz = r14 + 8 folded into the one load through rz.
TEST_F(ExecTest, IndexedAddressingFromTheFramePointerCopy) {
  // The words at offsets 0, 4 and 8 hold 40, 41 and 42, so only a load from r14 + 8 gives 42.
  for (int i = 0; i < 3; i++) assign(cnst(40 + i), var(local(4 * i)));
  allocreg(14);
  Operand addr{};
  addr.flags = VAROBJ | VARADR;
  addr.var = local(0);
  op(ADDRESS, addr, {}, reg(14), INT, POINTER);
  allocreg(3);
  op(ADDI2P, reg(14), cnst(8), reg(3), INT, POINTER);
  allocreg(4);
  assign(deref(3), reg(4));
  // r3 is released right after the load, so the pointer has no later reader that would need the
  // separate addition.
  freereg(3);
  op(COMPARE, reg(4), cnst(42), {});
  freereg(4);
  freereg(14);
  print_outcome(BEQ);
  std::string out = run(0, 16);
  if (out == "tarnsim missing") GTEST_SKIP();
  EXPECT_EQ(out, "1");
  // The index in the instruction counts 4-byte words, so 8 bytes appear as 2. The text match
  // proves the folding; the printed "1" proves the value.
  EXPECT_NE(program_.find("\tload\t(r14+2),r4\n"), std::string::npos) << program_;
}

// Under the jump alignment alone the return address must skip the delay
// slot whatever padding the call gets: the trace shows each "addq" into
// r27 exactly once per call.
TEST_F(ExecTest, ReturnAddressSkipsTheDelaySlotUnderJumpAlignment) {
  target_opts.workaround = 1;
  int calls = 0;
  // The growing run of fillers shifts each call's position, so the calls need different padding.
  for (int fillers = 0; fillers < 4; fillers++) {
    for (int i = 0; i < fillers; i++) assign(cnst(i), reg(6));
    print_char('a' + fillers);
    calls++;
  }
  return_zero();
  finish_function("main", 0, 0);
  int status;
  // Calls run_on_sim directly because run() offers no way to pass the trace option.
  std::string trace = run_on_sim(program_, &status, "-gpu -trace");
  if (status == -1) GTEST_SKIP();
  size_t count = 0;
  for (size_t at = 0; (at = trace.find("addq", at)) != std::string::npos; at++) {
    size_t eol = trace.find('\n', at);
    // Compares the last three characters of the trace line, so only an addq whose destination is
    // r27 counts.
    if (trace.compare(eol - 3, 3, "r27") == 0) count++;
  }
  EXPECT_EQ(count, static_cast<size_t>(calls) + 2) << trace;  // + the start-up's calls of main and exit
}

// One compare, two conditional branches (a three-way decision): the second
// branch gets flags of its own.
TEST_F(ExecTest, ThreeWayBranchesAfterOneCompare) {
  for (int type : {int{INT}, int{LLONG}}) {
    program_.clear();
    bool wide = type == LLONG;
    Var *x = local(0, type), *y = local(8, type);
    std::string expected;
    // Five values give 25 pairs. With a = 0 the row reads ">>=<<".
    const int64_t values[] = {wide ? INT64_MIN : INT32_MIN, -1, 0, 1, wide ? INT64_MAX : INT32_MAX};
    for (int64_t a : values) {
      for (int64_t b : values) {
        int less = ++label_counter, greater = ++label_counter, done = ++label_counter;
        assign(wide ? cnst64(a) : cnst(a), var(x), type, wide ? 8 : 4);
        assign(wide ? cnst64(b) : cnst(b), var(y), type, wide ? 8 : 4);
        op(COMPARE, var(x), var(y), {}, type);
        // Neither branch is taken when the operands are equal, so control falls through to print
        // '='.
        branch(BLT, less);
        branch(BGT, greater);
        print_char('=');
        branch(BRA, done);
        label(less);
        print_char('<');
        branch(BRA, done);
        label(greater);
        print_char('>');
        label(done);
        expected += a < b ? '<' : a > b ? '>' : '=';
      }
    }
    std::string out = run(0, 16);
    if (out == "tarnsim missing") GTEST_SKIP();
    EXPECT_EQ(out, expected) << type;
  }
}

}  // namespace
