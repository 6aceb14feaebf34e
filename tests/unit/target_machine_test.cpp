// The JRISC target description: register tables after start-up, the target
// options, and the answers to the machine-independent stages' queries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machines/jrisc/machine.h"

namespace {

// Clears the option slots and the availability table, then applies `given`
// (slot, value) pairs and starts the target.
struct TargetFixture : ::testing::Test {
  // May be called several times in one test, because each call first drops the options of the
  // previous one. The availability table is cleared too, since cg_init keeps entries that are
  // already set.
  void start(std::vector<std::pair<CgOption, int64_t>> given = {}) {
    for (Option &o : cg_options) o.kind &= ~OPT_SET;
    for (auto [slot, value] : given) {
      cg_options[slot].kind |= OPT_SET;
      cg_options[slot].value.number = value;
    }
    std::memset(reg_availability, 0, sizeof reg_availability);
    ASSERT_TRUE(cg_init());
  }
  void TearDown() override {
    // The options and target_function are globals that outlive the test. Some tests point
    // target_function at a local Var, which would dangle in the next test if it were not reset.
    for (Option &o : cg_options) o.kind &= ~OPT_SET;
    target_function = nullptr;
    for (Type *t : types_) freetyp(t);
  }
  // The fixture keeps the type until TearDown, so a test may store the pointer in a Var but must
  // not free it.
  const Type *type(int flags) {
    types_.push_back(new_type(flags));
    return types_.back();
  }
  std::vector<Type *> types_;
};

// r(n) gives the number of the register with the lower-case name. The plain numbers used in these
// tests follow on from those: 33 is R0, 65 is the pair r0/r1, 80 is r30/r31 and 96 is R30/R31.
// Number 0 means no register.
int r(int n) { return gpr(n); }

// The table reads the other way round from its name: 1 marks a reserved register and 0 one that is
// free for allocation.
TEST_F(TargetFixture, DefaultRegisterRoles) {
  start();
  for (int reg : {r(25), r(26), r(27), r(28), r(29), r(30), r(31), 78, 79, 33, 64, 81, 96})
    EXPECT_EQ(reg_availability[reg], 1) << reg_names[reg];
  for (int reg : {r(0), r(14), r(15), r(24), 65, 72, 76})
    EXPECT_EQ(reg_availability[reg], 0) << reg_names[reg];
  // Pairs with a reserved half: r24/r25 holds fp, r30/r31 two reserved halves.
  EXPECT_EQ(reg_availability[77], 1);
  EXPECT_EQ(reg_availability[80], 1);
  // Numbers 1 to 15 are r0 to r14; r(15) is checked as not scratch just below.
  for (int reg = 1; reg <= 15; reg++) EXPECT_EQ(reg_scratch[reg], 1) << reg_names[reg];
  for (int reg : {r(15), r(16), r(30), 73, 33}) EXPECT_EQ(reg_scratch[reg], 0) << reg_names[reg];
  for (int p = 65; p <= 72; p++) EXPECT_EQ(reg_scratch[p], 1) << reg_names[p];
  // r14 and r15 stand apart with priority 1 against 10. They are also the two that the savings
  // estimate treats as base registers for indexed access.
  EXPECT_EQ(reg_prio[r(14)], 1);
  EXPECT_EQ(reg_prio[r(15)], 1);
  EXPECT_EQ(reg_prio[r(13)], 10);
  EXPECT_EQ(reg_prio[70], 10);
  EXPECT_EQ(reg_size[r(3)], 4);
  EXPECT_EQ(reg_type[r(3)], LONG);
  EXPECT_EQ(reg_size[66], 8);
  EXPECT_EQ(reg_type[66], LLONG);
}

// start() cannot be used here, because it would clear the entry for r5 before cg_init sees it. A
// register reserved this way also stops being scratch and makes its pair reserved.
TEST_F(TargetFixture, ReserveRegKeepsItsEntryThroughStartUp) {
  for (Option &o : cg_options) o.kind &= ~OPT_SET;
  std::memset(reg_availability, 0, sizeof reg_availability);
  reg_availability[r(5)] = 1;  // as -reserve-reg=r5 leaves it
  ASSERT_TRUE(cg_init());
  EXPECT_EQ(reg_availability[r(5)], 1);
  EXPECT_EQ(reg_scratch[r(5)], 0);
  EXPECT_EQ(reg_availability[67], 1);  // r4/r5
}

// Moving the stack and frame registers to r20 and r21 reserves those and releases the defaults,
// r26 and r25. Four volatile registers means that r0 to r3 are scratch.
TEST_F(TargetFixture, StackFrameAndScratchOptions) {
  start({{CG_SP, r(20) }, {CG_FP, r(21)}, {CG_VOLATILE_GPRS, 4}});
  EXPECT_EQ(target_opts.sp_reg, r(20));
  EXPECT_EQ(target_opts.fp_reg, r(21));
  EXPECT_EQ(reg_availability[r(20)], 1);
  EXPECT_EQ(reg_availability[r(21)], 1);
  EXPECT_EQ(reg_availability[r(25)], 0);
  EXPECT_EQ(reg_availability[r(26)], 0);
  EXPECT_EQ(reg_scratch[r(3)], 1);
  EXPECT_EQ(reg_scratch[r(4)], 0);
  EXPECT_EQ(reg_scratch[66], 1);  // r2/r3
  EXPECT_EQ(reg_scratch[67], 0);  // r4/r5: r4 is not scratch
  // The names sp and fp follow the options and are known only when the second argument is true.
  // Otherwise the lookup gives 0, as for an unknown name.
  EXPECT_EQ(reg_by_name("sp", true), r(20));
  EXPECT_EQ(reg_by_name("fp", true), r(21));
  EXPECT_EQ(reg_by_name("sp", false), 0);
}

TEST_F(TargetFixture, DefaultSpacesLaterOptionWins) {
  start();
  EXPECT_EQ(target_opts.code_space, SPACE_NONE);
  // Without the option every bit is set. A given value replaces that default instead of adding to
  // it, so 2 leaves a single bit.
  EXPECT_EQ(target_opts.workaround, ~uint64_t{0});
  // start() only fills option slots, so the order of this list does not reach cg_init. Which of
  // two competing spaces wins is decided there, and here it is the DSP one in both cases.
  start({{CG_GPUMAIN, 0}, {CG_DSPLOCAL, 0}, {CG_GPUVARS, 0}, {CG_DSPVARS, 0},
         {CG_WORKAROUND, 2}, {CG_NO_PEEPHOLE, 0}, {CG_HWMODU, 0}, {CG_NO_DELAYED_POPPING, 0}});
  EXPECT_EQ(target_opts.code_space, SPACE_DSP_LOCAL);
  EXPECT_EQ(target_opts.data_space, SPACE_DSP_LOCAL);
  EXPECT_EQ(target_opts.workaround, 2u);
  EXPECT_TRUE(target_opts.no_peephole);
  EXPECT_TRUE(target_opts.hwmodu);
  EXPECT_TRUE(target_opts.no_delayed_popping);
  // This also shows that target_opts is rebuilt at each start: the DSP choices of the previous one
  // are gone.
  start({{CG_GPULOCAL, 0}, {CG_GPUVARS, 0}});
  EXPECT_EQ(target_opts.code_space, SPACE_GPU_LOCAL);
  EXPECT_EQ(target_opts.data_space, SPACE_GPU_LOCAL);
}

// The functions must be known as externals right after start-up, because support_function hands
// out bare names. Their parameters carry fixed registers: r2 and r3 for the unsigned division, and
// r1 for the second factor of the multiplication.
TEST_F(TargetFixture, SupportFunctionsAreDeclared) {
  start();
  for (const char *name : {"__mulint32", "__divint32gpu", "__modint32dsp", "__divuint32",
                           "__moduint32gpu"}) {
    Var *v = find_ext_var(name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_TRUE(v->flags & VAR_LIBCALL) << name;
    ASSERT_NE(v->fi, nullptr) << name;
    EXPECT_EQ(v->fi->fi_flags, 0xADu) << name;
  }
  const Type *div = find_ext_var("__divuint32")->type;
  EXPECT_EQ(div->flags & NQ, FUNCTION);
  EXPECT_EQ(div->next->flags & NU, INT | UNSIGNED);
  ASSERT_NE(div->members, nullptr);
  EXPECT_EQ(div->members->members[0].reg, r(2));
  EXPECT_EQ(div->members->members[1].reg, r(3));
  EXPECT_EQ(find_ext_var("__mulint32")->type->members->members[1].reg, r(1));
}

// Single registers take integers, pointers and FLOAT, and pairs take the eight-byte types only, so
// even an INT is refused in a pair. A STRUCT does not fit a single register, and register 0 fits
// nothing.
TEST_F(TargetFixture, RegisterFitsType) {
  start();
  const struct { int reg, type; bool fits; } cases[] = {
      {r(0), INT, true},  {r(31), POINTER, true}, {40, CHAR, true},  {r(3), FLOAT, true},
      {r(3), LLONG, false}, {r(3), DOUBLE, false}, {65, DOUBLE, true}, {96, LDOUBLE, true},
      {70, LLONG | UNSIGNED, true}, {70, INT, false}, {r(2), STRUCT, false}, {0, INT, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(reg_fits_type(c.reg, c.type), c.fits) << reg_names[c.reg] << " " << c.type;
}

// A single register has no halves, so reg_pair returns false for it. Case matters in names: R0 is
// 33, a different register from r0.
TEST(TargetPairs, HalvesOfPairs) {
  RegPair h;
  EXPECT_FALSE(reg_pair(gpr(5), &h));
  ASSERT_TRUE(reg_pair(65, &h));
  EXPECT_EQ(h.first, gpr(0));
  EXPECT_EQ(h.second, gpr(1));
  ASSERT_TRUE(reg_pair(80, &h));
  EXPECT_EQ(h.first, gpr(30));
  EXPECT_EQ(h.second, gpr(31));
  ASSERT_TRUE(reg_pair(96, &h));
  EXPECT_EQ(std::string(reg_names[h.first]), "R30");
  EXPECT_EQ(std::string(reg_names[h.second]), "R31");
  EXPECT_EQ(reg_by_name("r14/r15", false), 72);
  EXPECT_EQ(reg_by_name("R0", false), 33);
  EXPECT_EQ(reg_by_name("r32", true), 0);
}

// A result of 0 means that the value is not returned in a register. FLOAT comes back in the pair
// r0/r1 although it would fit a single register, while LLONG gets none although it would fit a
// pair.
TEST_F(TargetFixture, ReturnRegisters) {
  start();
  EXPECT_EQ(return_reg(type(INT)), r(0));
  EXPECT_EQ(return_reg(type(CHAR | UNSIGNED)), r(0));
  EXPECT_EQ(return_reg(type(POINTER)), r(0));
  EXPECT_EQ(return_reg(type(FLOAT)), 65);
  EXPECT_EQ(return_reg(type(DOUBLE)), 65);
  EXPECT_EQ(return_reg(type(LLONG)), 0);
  EXPECT_EQ(return_reg(type(STRUCT)), 0);
  EXPECT_EQ(return_reg(type(UNION)), 0);
  EXPECT_EQ(return_reg(type(VOID)), 0);
}

TEST_F(TargetFixture, ArgumentRegistersCountUpToTheLimit) {
  start();
  // The state counts the registers handed out so far, so each call's argument list needs a fresh
  // one. The eight registers are r2 to r9.
  ArgRegState s;
  for (int i = 0; i < 8; i++) EXPECT_EQ(arg_reg(&s, type(INT), false, nullptr), r(2 + i));
  EXPECT_EQ(arg_reg(&s, type(INT), false, nullptr), 0);  // the ninth goes on the stack
  ArgRegState t;
  EXPECT_EQ(arg_reg(&t, type(DOUBLE), false, nullptr), 0);
  EXPECT_EQ(arg_reg(&t, type(STRUCT), false, nullptr), 0);
  // With the third argument true, even a CHAR goes on the stack. The next line shows that
  // arguments placed there do not advance the count.
  EXPECT_EQ(arg_reg(&t, type(CHAR), true, nullptr), 0);
  EXPECT_EQ(arg_reg(&t, type(CHAR), false, nullptr), r(2));  // stack ones used none
  start({{CG_GPR_ARGS, 0}});
  ArgRegState u;
  EXPECT_EQ(arg_reg(&u, type(INT), false, nullptr), 0);
}

TEST_F(TargetFixture, LargeArgumentLimitStopsBeforeReservedRegisters) {
  // Thirty registers from r2 would run up to r31. The loop ends when arg_reg returns 0, which has
  // to happen at the first reserved register, r25.
  start({{CG_GPR_ARGS, 30}});
  ArgRegState s;
  int last = 0;
  while (int reg = arg_reg(&s, type(INT), false, nullptr)) last = reg;
  EXPECT_EQ(last, r(24));  // r25 is the frame register
}

// Conversions among the 32-bit integer and pointer types are free, as is DOUBLE to LDOUBLE. A
// change of sign alone costs code for CHAR but not for INT.
TEST(TargetConversions, WhichNeedCode) {
  const struct { int from, to; bool code; } cases[] = {
      {INT, LONG, false}, {LONG, POINTER, false}, {POINTER, INT | UNSIGNED, false},
      {DOUBLE, LDOUBLE, false}, {INT, CHAR, true}, {CHAR, CHAR | UNSIGNED, true},
      {SHORT, INT, true}, {FLOAT, DOUBLE, true}, {INT, FLOAT, true}, {LLONG, INT, true},
      {INT, LLONG, true}, {CHAR, CHAR, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(conversion_needs_code(c.from, c.to), c.code) << c.from << "->" << c.to;
  EXPECT_FALSE(narrow_operation(ADD, CHAR));
}

// Signed and unsigned multiplication share one function, since the low 32 bits of the product are
// the same. Unsigned division has no function to call, and unsigned modulo loses its own once the
// hwmodu option is set.
TEST_F(TargetFixture, SupportFunctionNames) {
  start();
  auto name = [](int code, int type) {
    const char *n = support_function(code, type, type);
    return std::string(n ? n : "none");
  };
  EXPECT_EQ(name(MULT, INT), "__mulint32");
  EXPECT_EQ(name(MULT, INT | UNSIGNED), "__mulint32");
  EXPECT_EQ(name(DIV, INT), "__divint32");
  EXPECT_EQ(name(MOD, LONG), "__modint32");
  EXPECT_EQ(name(MOD, INT | UNSIGNED), "__moduint32");
  EXPECT_EQ(name(DIV, INT | UNSIGNED), "none");
  EXPECT_EQ(name(ADD, INT), "none");
  EXPECT_EQ(name(DIV, LLONG), "none");
  EXPECT_EQ(name(MULT, DOUBLE), "none");
  Var fn{};
  // The suffix follows the space of the current function: gpu for GPU-local code, none for code in
  // DSP main space.
  fn.attr_bits = ATTR_GPULOCAL;
  target_function = &fn;
  EXPECT_EQ(name(DIV, INT), "__divint32gpu");
  fn.attr_bits = ATTR_DSPMAIN;
  EXPECT_EQ(name(DIV, INT), "__divint32");
  // Without a current function the default code space decides, so the dsp suffix below comes from
  // the CG_DSPLOCAL option.
  target_function = nullptr;
  start({{CG_DSPLOCAL, 0}, {CG_HWMODU, 0}});
  EXPECT_EQ(name(MULT, SHORT), "__mulint32dsp");
  EXPECT_EQ(name(MOD, INT | UNSIGNED), "none");
}

// An attribute on the declaration wins over the default space. A function takes its default from
// the code space even when asked through var_space, and a variable takes it from the data space.
TEST_F(TargetFixture, SpacesOfDeclarations) {
  start({{CG_GPUMAIN, 0}, {CG_DSPVARS, 0}});
  Var fn{};
  fn.type = const_cast<Type *>(type(FUNCTION));
  EXPECT_EQ(function_space(&fn), SPACE_GPU_MAIN);
  EXPECT_EQ(var_space(&fn), SPACE_GPU_MAIN);
  fn.attr_bits = ATTR_GPULOCAL;
  EXPECT_EQ(var_space(&fn), SPACE_GPU_LOCAL);
  Var v{};
  v.type = const_cast<Type *>(type(INT));
  EXPECT_EQ(var_space(&v), SPACE_DSP_LOCAL);
  v.type = const_cast<Type *>(type(CHAR));
  EXPECT_EQ(var_space(&v), SPACE_NONE);
  // ATTR_BLOCAL names no processor: the variable goes where the current function lives, here GPU
  // local through fn's attribute.
  v.attr_bits = ATTR_BLOCAL;
  target_function = &fn;
  EXPECT_EQ(var_space(&v), SPACE_GPU_LOCAL);
  v.attr_bits = ATTR_DSPMAIN;
  EXPECT_EQ(var_space(&v), SPACE_DSP_MAIN);
  EXPECT_STREQ(attr_keywords[3], "__gpulocal");
}

// An operand reached through a pointer makes any operation a possible trap, even ADD. DIV and MOD
// count as well, unless the divisor is a constant.
TEST(TargetTraps, IndirectionsAndDivisions) {
  IC ic{};
  ic.code = ADD;
  EXPECT_FALSE(may_trap(&ic));
  ic.z.flags = VAROBJ | DREFOBJ;
  EXPECT_TRUE(may_trap(&ic));
  // The indirection is taken off again so that the answers below depend on the divisor alone.
  ic.z.flags = VAROBJ;
  ic.code = DIV;
  ic.q2.flags = VAROBJ;
  EXPECT_TRUE(may_trap(&ic));
  ic.q2.flags = CONSTOBJ;
  EXPECT_FALSE(may_trap(&ic));
  ic.code = MOD;
  ic.q2.flags = REGOBJ;
  EXPECT_TRUE(may_trap(&ic));
}

// r16 needs saving only when the second argument is true. r27 is decided by the third one instead,
// and is saved although it is reserved.
TEST_F(TargetFixture, CalleeSavedRegisters) {
  start();
  EXPECT_TRUE(callee_saved(r(16), true, false));
  EXPECT_FALSE(callee_saved(r(16), false, false));
  EXPECT_FALSE(callee_saved(r(3), true, false));   // scratch
  EXPECT_FALSE(callee_saved(r(26), true, false));  // reserved
  EXPECT_TRUE(callee_saved(r(27), false, true));   // return address of a caller
  EXPECT_FALSE(callee_saved(r(27), true, false));
}

// The macro list ends in an empty string, so the loop tests the first character and not the
// pointer. The option table ends differently, in an entry with a null name.
TEST(TargetMacros, ListEndsInEmptyEntry) {
  std::vector<std::string> macros;
  for (const char *const *m = cg_predefined_macros; **m; m++) macros.push_back(*m);
  ASSERT_GE(macros.size(), 4u);
  // The macros build the attribute strings that the section code parses: __gpubank(2) becomes
  // __gpulocal __vattr("bank(2)") once the adjacent literals are joined.
  EXPECT_EQ(macros[0], "__section(x)=__vattr(\"section(\"#x\")\")");
  EXPECT_EQ(macros[1], "__gpubank(x)=__gpulocal __vattr(\"bank(\"#x\")\")");
  EXPECT_EQ(macros[3], "__JRISC__");
  EXPECT_STREQ(cg_options[CG_GPR_ARGS].name, "gpr-args");
  EXPECT_EQ(cg_options[CG_WORKAROUND].kind & OPT_VALUE, OPT_VALUE);
  EXPECT_EQ(cg_options[CG_HWMODU].kind & OPT_VALUE, 0u);
  EXPECT_EQ(cg_options[CG_OPTION_COUNT].name, nullptr);
}

// The size and alignment macros that headers and portable code test
// repeat the target's tables: they must agree with them.
TEST_F(TargetFixture, SizeMacrosMatchTheTypeTables) {
  start();
  // Comparing up to and including the equals sign keeps a name from matching a longer one that
  // starts the same way. An absent macro gives "missing", which equals none of the expected
  // values.
  auto value = [](const std::string &name) -> std::string {
    for (const char *const *m = cg_predefined_macros; **m; m++) {
      std::string text = *m;
      if (text.compare(0, name.size() + 1, name + "=") == 0) return text.substr(name.size() + 1);
    }
    return "missing";
  };
  const struct { const char *name; int code; } sizes[] = {
      {"__SIZEOF_SHORT__", SHORT}, {"__SIZEOF_INT__", INT},         {"__SIZEOF_LONG__", LONG},
      {"__SIZEOF_LONG_LONG__", LLONG}, {"__SIZEOF_POINTER__", POINTER}, {"__SIZEOF_FLOAT__", FLOAT},
      {"__SIZEOF_DOUBLE__", DOUBLE}, {"__SIZEOF_LONG_DOUBLE__", LDOUBLE},
  };
  for (const auto &s : sizes) EXPECT_EQ(value(s.name), std::to_string(type_sizes[s.code])) << s.name;
  EXPECT_EQ(value("__SIZEOF_SIZE_T__"), std::to_string(type_sizes[INT]));
  EXPECT_EQ(value("__CHAR_BIT__"), "8");
  EXPECT_EQ(value("__BIGGEST_ALIGNMENT__"), std::to_string(max_align));
  // The value is compared as text, so the name on the right is not expanded.
  EXPECT_EQ(value("__BYTE_ORDER__"), "__ORDER_BIG_ENDIAN__");
  EXPECT_EQ(value("__INT_MAX__"), "2147483647");
  EXPECT_EQ(value("__SIZE_TYPE__"), "unsigned int");
}

// ---------------------------------------------------------------------------
// The register-savings estimate.

struct SavingsTest : TargetFixture {
  void SetUp() override { start(); }
  // A const-var standing for the integer k of type `type`.
  Var *const_var(int64_t k, int type = INT) {
    // Slots come from a fixed array and are not reused within a test, so a test can make at most
    // eight. The array does not move, so earlier pointers stay valid.
    Var *v = &vars_[used_++];
    *v = Var{};
    v->const_operand.flags = CONSTOBJ;
    v->const_type = type;
    // store_const receives only the destination and the type. The value reaches it through
    // set_max_int, which therefore has to run first.
    set_max_int(k);
    store_const(&v->const_operand.value, type);
    return v;
  }
  // The operand holds no number itself. The constant is found through var, and CONSTVAROBJ is what
  // tells it from an ordinary variable.
  Operand cv(Var *v) {
    Operand o{};
    o.flags = VAROBJ | CONSTVAROBJ;
    o.var = v;
    return o;
  }
  Var vars_[8];
  int used_ = 0;
};

TEST_F(SavingsTest, ConstantsThatAreAddresses) {
  Var *addr = const_var(0);
  // Turning the constant into an address makes its 0 irrelevant: it is no longer a small number
  // that an immediate could supply.
  addr->const_operand.flags = VAROBJ | VARADR;
  IC ic{};
  ic.code = ADD;
  ic.optype = INT;
  ic.q1 = cv(addr);
  EXPECT_EQ(reg_savings(&ic, r(3), &ic.q1), 4);
  // Register 40 is in the upper-case bank. Wherever these tests try it beside r3, the saving is 2
  // lower.
  EXPECT_EQ(reg_savings(&ic, 40, &ic.q1), 2);
}

// A constant that the instruction can encode gains nothing from a register. The limits checked are
// 32 for ADD, and for COMPARE -16 is accepted while 16 is not.
TEST_F(SavingsTest, ImmediateFormsServe) {
  IC ic{};
  ic.code = ADD;
  ic.optype = INT;
  ic.q2 = cv(const_var(32));
  EXPECT_EQ(reg_savings(&ic, r(3), &ic.q2), 0);
  ic.q2 = cv(const_var(33));
  EXPECT_EQ(reg_savings(&ic, r(3), &ic.q2), 4);
  ic.code = COMPARE;
  ic.q2 = cv(const_var(-16));
  EXPECT_EQ(reg_savings(&ic, r(3), &ic.q2), 0);
  ic.q2 = cv(const_var(16));
  EXPECT_EQ(reg_savings(&ic, r(3), &ic.q2), 4);
}

// The numbers fit 4 - s for a static or indirect destination and 2 - s for a local or a register.
// With 5, s is 2, giving 2 and 0; with 1000, s is 0, giving 4 for the indirect store and 2 for the
// local.
TEST_F(SavingsTest, AssignedConstants) {
  Var stat{};
  stat.storage_class = STATIC;
  Var local{};
  local.storage_class = AUTO;
  IC ic{};
  ic.code = ASSIGN;
  ic.optype = INT;
  ic.q1 = cv(const_var(5));  // fits moveq: s = 2
  ic.z.flags = VAROBJ;
  ic.z.var = &stat;
  EXPECT_EQ(reg_savings(&ic, r(3), &ic.q1), 2);
  EXPECT_EQ(reg_savings(&ic, 40, &ic.q1), 0);
  ic.z.var = &local;
  EXPECT_EQ(reg_savings(&ic, r(3), &ic.q1), 0);
  ic.q1 = cv(const_var(1000));  // s = 0
  EXPECT_EQ(reg_savings(&ic, r(3), &ic.q1), 2);
  EXPECT_EQ(reg_savings(&ic, 40, &ic.q1), 0);
  ic.z.flags = VAROBJ | DREFOBJ;
  EXPECT_EQ(reg_savings(&ic, r(3), &ic.q1), 4);
  EXPECT_EQ(reg_savings(&ic, 40, &ic.q1), 2);
  ic.z.flags = REGOBJ;
  EXPECT_EQ(reg_savings(&ic, r(3), &ic.q1), 2);
}

// On its own, storing 1000 in a local would save 2. A following constant CHAR store to a local
// brings that down to 0, so the estimate looks at ic.next as well.
TEST_F(SavingsTest, CharStoreFollowedByAnotherConstantCharStore) {
  Var local{};
  local.storage_class = AUTO;
  IC second{};
  second.code = ASSIGN;
  second.optype = CHAR;
  second.q1.flags = CONSTOBJ;
  second.z.flags = VAROBJ;
  second.z.var = &local;
  IC ic{};
  ic.code = ASSIGN;
  ic.optype = CHAR;
  ic.q1 = cv(const_var(1000));
  ic.z.flags = VAROBJ;
  ic.z.var = &local;
  ic.next = &second;
  EXPECT_EQ(reg_savings(&ic, r(3), &ic.q1), 0);
  second.z.flags = VAROBJ | DREFOBJ;  // the next store is indirect: the usual rules
  EXPECT_EQ(reg_savings(&ic, r(3), &ic.q1), 2);
}

// A base register starts at 8, and a usable constant offset adds 2 up to 32, 4 up to 64 and 6 up
// to 128. Offset 0, offsets past 128 and those that are not multiples of 4, such as 6, add
// nothing.
TEST_F(SavingsTest, IndexedBaseRegisters) {
  Var p{};
  IC ic{};
  ic.code = ADDI2P;
  ic.optype = INT;
  ic.optype2 = POINTER;
  ic.q1.flags = VAROBJ;
  ic.q1.var = &p;
  const struct { int64_t e; int saving; } cases[] = {
      {4, 10}, {32, 10}, {36, 12}, {64, 12}, {68, 14}, {128, 14}, {132, 8}, {6, 8}, {0, 8},
  };
  for (const auto &c : cases) {
    ic.q2.flags = CONSTOBJ;
    ic.q2.value.vint = (int32_t)c.e;
    EXPECT_EQ(reg_savings(&ic, r(14), &ic.q1), c.saving) << c.e;
  }
  // A const-var of 16 counts like the plain constant 16. Once its flag is dropped below, the same
  // operand is an unknown offset and earns only the base value.
  ic.q2 = cv(const_var(16));
  EXPECT_EQ(reg_savings(&ic, r(15), &ic.q1), 10);
  ic.q2.flags = VAROBJ;
  EXPECT_EQ(reg_savings(&ic, r(15), &ic.q1), 8);
  EXPECT_EQ(reg_savings(&ic, r(13), &ic.q1), 4);  // not a base register
}

TEST_F(SavingsTest, IndirectionsReturnsAndTheRest) {
  Var p{};
  IC ic{};
  ic.code = ASSIGN;
  ic.optype = INT;
  ic.q1.flags = VAROBJ | DREFOBJ;
  ic.q1.var = &p;
  EXPECT_EQ(reg_savings(&ic, r(3), &ic.q1), 6);
  EXPECT_EQ(reg_savings(&ic, 40, &ic.q1), 4);
  IC ret{};
  ret.code = SETRETURN;
  ret.q1.flags = VAROBJ;
  ret.q1.var = &p;
  // The saving is one higher, 5 instead of 4, when the register asked about is the very one that
  // carries the return value.
  ret.z.reg = r(0);
  EXPECT_EQ(reg_savings(&ret, r(0), &ret.q1), 5);
  EXPECT_EQ(reg_savings(&ret, r(1), &ret.q1), 4);
  ret.code = GETRETURN;
  // For GETRETURN the operand rated is the destination z, and the register it is matched against
  // is a pair.
  ret.q1.reg = 65;
  ret.z = ret.q1;
  EXPECT_EQ(reg_savings(&ret, 65, &ret.z), 5);
}

// Constants from 0 to 31 load cheapest. 32, -1 and any LLONG cost one more, even an LLONG of 3.
TEST_F(SavingsTest, LoadCosts) {
  EXPECT_EQ(reg_load_cost(const_var(31)), 2);
  EXPECT_EQ(reg_load_cost(const_var(32)), 3);
  EXPECT_EQ(reg_load_cost(const_var(-1)), 3);
  EXPECT_EQ(reg_load_cost(const_var(3, LLONG)), 3);
  Var v{};
  v.storage_class = EXTERN;
  EXPECT_EQ(reg_load_cost(&v), 6);
  v.storage_class = AUTO;
  EXPECT_EQ(reg_load_cost(&v), 9);
  // With r14 as the frame register a local costs 6 instead of 9, as r14 is one of the base
  // registers.
  start({{CG_FP, r(14)}});
  EXPECT_EQ(reg_load_cost(&v), 6);
}

}  // namespace
