// Intermediate code: the list primitives, the simplifications add_ic makes
// while appending, and the printed form of every operand kind.
#include <vector>

#include "core_test_util.h"

namespace {

// Helpers build one record apiece and pass it to add_ic, and the tests then read the global list.
// Register operands hold the number plus one, so reg_operand(3) is the register printed as r2.
class Ic : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    enter_block();  // a function's parameter level
  }

  Var *local(const char *name, int flags = INT) { return add_var(name, new_type(flags), AUTO, nullptr); }

  // Leaves the operands as new_ic sets them. A record that is printed but not put in the list
  // stays the test's own, which is why the printing tests call free_IC themselves.
  IC *make(int code, int optype = 0) {
    IC *ic = new_ic();
    ic->code = code;
    ic->optype = optype;
    return ic;
  }

  // Labels and branches carry their label number in optype, the field that holds the type in other
  // records. That is why shape() shows "label:5" but "test:3", where 3 is INT.
  void label(int n) { add_ic(make(LABEL, n)); }
  void branch(int code, int target) { add_ic(make(code, target)); }
  void test_of(const Operand &o) {
    IC *ic = make(TEST, INT);
    ic->q1 = o;
    add_ic(ic);
  }
  // The byte count of a move travels in q2.value.vmax, since a move has no second operand. It
  // stays 4 here even when the type passed is CHAR.
  void assign(const Operand &from, const Operand &to, int type = INT) {
    IC *ic = make(ASSIGN, type);
    ic->q1 = from;
    ic->z = to;
    ic->q2.value.vmax = 4;
    add_ic(ic);
  }

  // The list as "code:optype" words, e.g. "test:3 bne:5 label:5".
  std::string shape() {
    std::string s;
    for (IC *p = first_ic; p; p = p->next) {
      if (!s.empty()) s += " ";
      s += std::string(ename[p->code]) + ":" + std::to_string(p->optype);
    }
    return s;
  }

  std::string text(const IC *ic) {
    return printed([&](FILE *f) { print_ic(f, ic); });
  }
};

TEST_F(Ic, InsertMoveAndRemoveKeepTheEnds) {
  IC *a = make(NOP), *b = make(NOP), *c = make(NOP);
  // A null position means the head of the list. b first becomes both ends, then a goes in front of
  // it and c behind it, giving a b c.
  insert_ic(nullptr, b);
  insert_ic(nullptr, a);
  insert_ic(b, c);
  EXPECT_EQ(first_ic, a);
  EXPECT_EQ(last_ic, c);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(c->prev, b);
  move_ic(nullptr, c);  // c a b
  EXPECT_EQ(first_ic, c);
  EXPECT_EQ(last_ic, b);
  EXPECT_EQ(b->prev, a);
  EXPECT_EQ(a->prev, c);
  // b is the tail of c a b, so last_ic must step back to a. Removing c next tests the same at the
  // head and leaves a alone with null links on both sides.
  remove_ic(b);
  EXPECT_EQ(last_ic, a);
  EXPECT_EQ(a->next, nullptr);
  remove_ic(c);
  EXPECT_EQ(first_ic, a);
  EXPECT_EQ(a->prev, nullptr);
}

// The statement of a death test runs in a child process, so the exit and the half-built list do
// not reach the tests that follow.
TEST_F(Ic, PointerArithmeticNeedsPointerType) {
  EXPECT_EXIT(
      {
        IC *ic = make(ADDI2P, INT);
        ic->optype2 = INT;
        insert_ic(nullptr, ic);
      },
      ::testing::ExitedWithCode(1), "");
}

// Two operands that point at one addressing mode would have it released twice. free_IC ends the
// run with status 1 instead.
TEST_F(Ic, SharedAddressingModeIsInternalError) {
  EXPECT_EXIT(
      {
        IC *ic = make(ADD, INT);
        ic->q1.addr_mode = ic->q2.addr_mode = static_cast<AddrMode *>(alloc_or_die(8));
        free_IC(ic);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(Ic, FreeReleasesAddressingModesAndArguments) {
  IC *push = make(PUSH, INT);
  IC *call = make(CALL, FUNCTION);
  insert_ic(nullptr, push);
  insert_ic(push, call);
  push->z.addr_mode = static_cast<AddrMode *>(alloc_or_die(16));
  call->arg_count = 1;
  // The call owns this array but not the record in it: push is also in the list and is released
  // there, so freeing it through arg_list as well would release it twice.
  call->arg_list = static_cast<IC **>(alloc_or_die(sizeof(IC *)));
  call->arg_list[0] = push;
  call->call_count = 1;
  call->call_list = static_cast<VarRef *>(alloc_or_die(sizeof(VarRef)));
  call->call_list[0] = VarRef{nullptr, 0};
  free_IC(first_ic);  // the sanitizer build checks that nothing leaks
  // free_IC followed the next links through both records, so the global ends still point at freed
  // memory until they are cleared here.
  first_ic = last_ic = nullptr;
}

struct StrengthCase {
  int code, type;
  int64_t constant;
  int want_code;
  int64_t want_constant;
};

// A multiplication by 2^n becomes a left shift by n, and for unsigned types a division becomes a
// right shift and a remainder an AND with the constant minus one. Signed division and remainder
// stay, because they truncate toward zero: -1 / 16 is 0 but -1 >> 4 is -1, and -1 % 8 is -1 but -1
// & 7 is 7. The top bit is a power of two for unsigned int, while as a signed int the same bits
// are negative and stay a MULT.
TEST_F(Ic, StrengthReductionOfConstantOperands) {
  const StrengthCase cases[] = {
      {MULT, INT, 8, LSHIFT, 3},
      {MULT, INT | UNSIGNED, 8, LSHIFT, 3},
      {MULT, CHAR, 64, LSHIFT, 6},
      {MULT, LLONG, int64_t{1} << 40, LSHIFT, 40},
      {MULT, INT, 1, LSHIFT, 0},
      {MULT, INT, 0, MULT, 0},
      {MULT, INT, -4, MULT, -4},
      {MULT, INT, 6, MULT, 6},
      {MULT, INT | UNSIGNED, 0x80000000, LSHIFT, 31},
      {MULT, INT, static_cast<int32_t>(0x80000000), MULT, static_cast<int32_t>(0x80000000)},
      {DIV, INT | UNSIGNED, 16, RSHIFT, 4},
      {DIV, INT, 16, DIV, 16},
      {MOD, INT | UNSIGNED, 8, AND, 7},
      {MOD, SHORT | UNSIGNED, 1, AND, 0},
      {MOD, INT, 8, MOD, 8},
      {MULT, POINTER, 4, MULT, 4},
  };
  Var *x = local("x");
  Var *y = local("y");
  for (const StrengthCase &c : cases) {
    IC *ic = make(c.code, c.type);
    ic->q1 = var_operand(x);
    ic->q2 = int_constant(c.type, c.constant);
    ic->z = var_operand(y);
    add_ic(ic);
    // The record is rewritten in place, not replaced, so the checks below can go on using the same
    // pointer.
    ASSERT_EQ(last_ic, ic);
    EXPECT_EQ(ic->code, c.want_code) << ename[c.code] << " " << c.constant;
    EXPECT_EQ(const_int_bits(&ic->q2.value, c.type), c.want_constant) << ename[c.code] << " " << c.constant;
    // A rewritten record notes the type of its constant in optype2. The printer shows that field
    // as the shift type of an lsl.
    if (c.want_code != c.code) {
      EXPECT_EQ(ic->optype2, c.type);
    }
  }
}

// Both multipliers hold an 8, which would reduce to a shift by 3 if it were a plain integer
// constant.
TEST_F(Ic, FloatingAndIndirectConstantsAreNotReduced) {
  Var *x = local("x", FLOAT);
  IC *f = make(MULT, FLOAT);
  f->q1 = var_operand(x);
  f->q2.flags = CONSTOBJ;
  set_max_int(8);
  store_const(&f->q2.value, FLOAT);
  f->z = var_operand(x);
  add_ic(f);
  EXPECT_EQ(last_ic->code, MULT);
  IC *a = make(MULT, INT);  // multiply by the int at absolute address 8
  a->q1 = var_operand(local("y"));
  a->q2 = int_constant(POINTER, 8);
  // DREFOBJ turns the constant into an address to read from. The 8 is then where the factor lies,
  // not the factor, so its being a power of two says nothing.
  a->q2.flags |= DREFOBJ;
  a->q2.dtype = POINTER;
  a->z = a->q1;
  add_ic(a);
  EXPECT_EQ(last_ic->code, MULT);
}

// Nothing but another label stands between the branch and label 5, so jumping and falling through
// reach the same code. Once the branch is gone no one reads the result of the test, and it goes
// too.
TEST_F(Ic, JumpToTheNextLabelVanishesWithItsTest) {
  Var *x = local("x");
  test_of(var_operand(x));
  branch(BNE, 5);
  label(4);
  label(5);
  EXPECT_EQ(shape(), "label:4 label:5");
}

TEST_F(Ic, TestIsFoundBehindFreedRegisters) {
  test_of(reg_operand(3, TEMPOBJ));  // frees r2 behind the TEST
  EXPECT_EQ(shape(), "test:3 freereg:0");
  branch(BEQ, 7);
  label(7);
  // The search back for the test has to step over the freereg. That record stays, since the
  // register must still be released after the test that read it has gone.
  EXPECT_EQ(shape(), "freereg:0 label:7");
}

// Reading a volatile object is an effect in itself, so the test must survive even though its
// branch leads to the next label. The three parts find the qualifier in different places.
TEST_F(Ic, VolatileTestKeepsTheBranch) {
  Var *v = local("v", INT | VOLATILE);
  test_of(var_operand(v));
  branch(BNE, 5);
  label(5);
  EXPECT_EQ(shape(), "test:3 bne:5 label:5");

  // Here the pointer itself is not volatile, the int it points to is. The check must look through
  // the dereference at the target type.
  Var *p = add_var("p", pointer_to(new_type(INT | VOLATILE)), AUTO, nullptr);
  Operand through = var_operand(p);
  through.flags |= DREFOBJ;
  through.dtype = POINTER;
  test_of(through);
  branch(BEQ, 6);
  label(6);
  EXPECT_EQ(shape(), "test:3 bne:5 label:5 test:3 beq:6 label:6");

  Operand marked = reg_operand(4, DREFOBJ);
  // No variable stands behind this register, so PVOLATILE in dtype is the one sign that the access
  // is volatile.
  marked.dtype = POINTER | PVOLATILE;
  test_of(marked);
  branch(BEQ, 8);
  label(8);
  EXPECT_EQ(shape(), "test:3 bne:5 label:5 test:3 beq:6 label:6 test:3 beq:8 label:8");
}

TEST_F(Ic, VolatileInRegisterIsNoVolatileAccess) {
  Var *v = local("v", INT | VOLATILE);
  Operand in_reg = var_operand(v);
  // With REGOBJ set the value is read from a register and not from the variable's memory, so the
  // qualifier on its type no longer protects the test.
  in_reg.flags |= REGOBJ;
  in_reg.reg = 5;
  test_of(in_reg);
  branch(BNE, 5);
  label(5);
  EXPECT_EQ(shape(), "label:5");
}

// Label 9 takes away the BRA and then the BLT before it, as both lead there. The compare goes
// last, when no branch is left to use it.
TEST_F(Ic, SeveralJumpsToTheLabelGo) {
  Var *x = local("x");
  Var *y = local("y");
  IC *cmp = make(COMPARE, INT);
  cmp->q1 = var_operand(x);
  cmp->q2 = var_operand(y);
  add_ic(cmp);
  branch(BLT, 9);
  add_ic(make(BRA, 9));
  label(9);
  EXPECT_EQ(shape(), "label:9");
}

// "beq 1, bra 2, label 1" becomes "bne 2, label 1": the inverted condition jumps where the BRA
// went and otherwise falls into the label. The label stays in the list.
TEST_F(Ic, BranchOverBranchIsInverted) {
  Var *x = local("x");
  test_of(var_operand(x));
  branch(BEQ, 1);
  branch(BRA, 2);
  label(1);
  EXPECT_EQ(shape(), "test:3 bne:2 label:1");
  const int pairs[][2] = {{BLT, BGE}, {BLE, BGT}, {BGT, BLE}, {BGE, BLT}, {BNE, BEQ}};
  int n = 10;
  for (const auto &p : pairs) {
    test_of(var_operand(x));
    branch(p[0], n);
    branch(BRA, n + 1);
    label(n);
    EXPECT_EQ(last_ic->prev->code, p[1]);
    EXPECT_EQ(last_ic->prev->optype, n + 1);
    // A round uses up two numbers, n for the label it places and n + 1 for the far target, so no
    // later label matches an earlier branch.
    n += 2;
  }
}

// Control cannot get past the BRA without a label, so the move and the test are not appended. The
// register records are kept even there.
TEST_F(Ic, CodeAfterAnUnconditionalJumpIsDropped) {
  Var *x = local("x");
  branch(BRA, 3);
  assign(int_constant(INT, 1), var_operand(x));
  test_of(var_operand(x));
  IC *alloc = make(ALLOCREG, INT);
  alloc->q1 = reg_operand(2);
  add_ic(alloc);
  IC *release = make(FREEREG, INT);
  release->q1 = reg_operand(2);
  add_ic(release);
  EXPECT_EQ(shape(), "bra:3 allocreg:0 freereg:0");
  // With this flag set the dropping is switched off, and both later jumps are appended although
  // they follow a BRA.
  vla_fixup_active = true;
  add_ic(make(BRA, 3));
  branch(BRA, 4);
  EXPECT_EQ(shape(), "bra:3 allocreg:0 freereg:0 bra:3 bra:4");
}

TEST_F(Ic, DroppedCodeStillReleasesItsTemporaries) {
  std::vector<int> freed;
  // The hook is a plain function pointer, so its lambda cannot capture. A static pointer gives it
  // access to the local vector.
  static std::vector<int> *sink;
  sink = &freed;
  free_reg_hook = [](int r) { sink->push_back(r); };
  branch(BRA, 3);
  IC *add = make(ADD, INT);
  add->q1 = reg_operand(4, TEMPOBJ);
  add->q2 = int_constant(INT, 1);
  add->z = reg_operand(4, TEMPOBJ);
  add_ic(add);  // reads and writes r3: nothing to free
  IC *use = make(ASSIGN, INT);
  use->q1 = reg_operand(5, TEMPOBJ);
  use->z = var_operand(local("x"));
  add_ic(use);
  // The dropped move was the last reader of register 5, so the hook must still hear of it. No
  // freereg record is written, as the shape below shows.
  EXPECT_EQ(freed, std::vector<int>{5});
  EXPECT_EQ(shape(), "bra:3");
}

// The move is folded into the ADD by giving the ADD the move's target. The temporary then holds
// nothing, and its freereg takes the place of the move.
TEST_F(Ic, MoveIntoTheOperationsDestination) {
  Var *a = local("a");
  Var *b = local("b");
  IC *add = make(ADD, INT);
  add->q1 = var_operand(a);
  add->q2 = var_operand(b);
  add->z = reg_operand(6, TEMPOBJ);
  add_ic(add);
  assign(reg_operand(6, TEMPOBJ), var_operand(b, 0));
  // add a,b -> b and the temporary r5 freed.
  EXPECT_EQ(shape(), "add:3 freereg:0");
  EXPECT_EQ(add->z.flags, VAROBJ);
  EXPECT_EQ(add->z.var, b);
  EXPECT_EQ(last_ic->q1.reg, 6);
  // Folding must not lose the usage marks: b still counts as written although the move itself is
  // gone.
  EXPECT_TRUE(b->flags & VAR_WRITTEN);
}

// Source and target are the same register, so the fold just clears TEMPOBJ. A freereg here would
// release the register that now holds the result.
TEST_F(Ic, MoveIntoARegisterDestinationKeepsIt) {
  Var *a = local("a");
  IC *neg = make(MINUS, INT);
  neg->q1 = var_operand(a);
  neg->z = reg_operand(6, TEMPOBJ);
  add_ic(neg);
  assign(reg_operand(6, TEMPOBJ), reg_operand(6));
  EXPECT_EQ(shape(), "neg:3");
  EXPECT_EQ(neg->z.flags, REGOBJ);
}

// A temporary that is a variable folds in the same way, but there is no register to give back, so
// the SUB is left alone in the list.
TEST_F(Ic, MoveOfATemporaryVariable) {
  Var *a = local("a");
  Var *t = add_tmp_var(new_type(INT));
  IC *sub = make(SUB, INT);
  sub->q1 = var_operand(a);
  sub->q2 = int_constant(INT, 1);
  sub->z = var_operand(t);
  sub->z.flags |= TEMPOBJ;
  add_ic(sub);
  Operand tq = var_operand(t);
  tq.flags |= TEMPOBJ;
  assign(tq, var_operand(a));
  EXPECT_EQ(shape(), "sub:3");
  EXPECT_EQ(sub->z.var, a);
}

TEST_F(Ic, NoMergeAcrossWidthsOrIntoIndirectTemporaries) {
  Var *a = local("a");
  Var *c = local("c", CHAR);
  IC *add = make(ADD, INT);
  add->q1 = var_operand(a);
  add->q2 = int_constant(INT, 1);
  add->z = reg_operand(6, TEMPOBJ);
  add_ic(add);
  // Folding this would make a four-byte ADD store into a one-byte variable, so the narrower move
  // stays separate.
  assign(reg_operand(6, TEMPOBJ), var_operand(c), CHAR);
  EXPECT_EQ(shape(), "add:3 move:1 freereg:0");
  IC *load = make(ADD, INT);
  load->q1 = var_operand(a);
  load->q2 = int_constant(INT, 1);
  // The ADD stores through the address in register 7 and does not write the register itself, so
  // its target cannot be swapped for a. The release waits for the move that reads through it.
  load->z = reg_operand(7, TEMPOBJ | DREFOBJ);
  add_ic(load);
  assign(reg_operand(7, TEMPOBJ | DREFOBJ), var_operand(a));
  EXPECT_EQ(shape(), "add:3 move:1 freereg:0 add:3 move:3 freereg:0");
}

// Register 3 is both read and written by the ADD and so stays in use, while 4 is released even
// though it is only an address there. The MULT reads 5 twice but releases it once.
TEST_F(Ic, ReadTemporariesAreReleasedOnce) {
  std::vector<int> freed;
  static std::vector<int> *sink;
  sink = &freed;
  free_reg_hook = [](int r) { sink->push_back(r); };
  IC *add = make(ADD, INT);
  add->q1 = reg_operand(3, TEMPOBJ);
  add->q2 = reg_operand(4, TEMPOBJ | DREFOBJ);
  add->z = reg_operand(3, TEMPOBJ);
  add_ic(add);
  EXPECT_EQ(freed, std::vector<int>{4});
  IC *sq = make(MULT, INT);
  sq->q1 = reg_operand(5, TEMPOBJ);
  sq->q2 = reg_operand(5, TEMPOBJ);
  sq->z = reg_operand(6, TEMPOBJ);
  add_ic(sq);
  EXPECT_EQ(freed, (std::vector<int>{4, 5}));
  // While this is set, add_ic neither appends the record nor releases its temporary: register 8
  // does not reach the hook and sq stays last.
  suppress_ic = true;
  IC *dead = make(ADD, INT);
  dead->q1 = reg_operand(8, TEMPOBJ);
  add_ic(dead);
  EXPECT_EQ(freed, (std::vector<int>{4, 5}));
  EXPECT_EQ(last_ic, sq);
}

TEST_F(Ic, UsageMarksAndPriorities) {
  Var *r = add_var("r", new_type(INT), REGISTER, nullptr);
  Var *x = local("x");
  Var *arr = add_var("arr", array_of(new_type(INT), 4), AUTO, nullptr);
  Var *p = add_var("p", pointer_to(new_type(INT)), AUTO, nullptr);
  EXPECT_EQ(r->priority, 200);
  // Each use adds the current weight to the variable's priority. r starts at 200 for its REGISTER
  // class and reaches 300, x goes from 0 to 100.
  usage_weight = 100;  // inside two nested loops
  assign(var_operand(x), var_operand(r));
  EXPECT_EQ(r->priority, 300);
  EXPECT_EQ(x->priority, 100);
  EXPECT_TRUE(x->flags & VAR_READ);
  EXPECT_TRUE(r->flags & VAR_WRITTEN);
  EXPECT_FALSE(r->flags & VAR_READ);
  usage_weight = 1;
  IC *addr = make(ADDRESS, INT);
  addr->q1 = var_operand(x);
  addr->optype2 = POINTER;
  addr->z = var_operand(p);
  add_ic(addr);
  EXPECT_TRUE(x->flags & VAR_ADDRESS_TAKEN);
  Operand arr_addr = var_operand(arr);
  arr_addr.flags |= VARADR;
  assign(arr_addr, var_operand(p));
  EXPECT_FALSE(arr->flags & VAR_ADDRESS_TAKEN);  // a sized array decays, it is not "taken"
  Operand store = var_operand(p);
  store.flags |= DREFOBJ;
  store.dtype = POINTER;
  // Earlier records already marked p as written, so the flags are cleared first. A store through p
  // then has to count as a read of p, not a write to it.
  p->flags = 0;
  assign(int_constant(INT, 0), store);
  EXPECT_TRUE(p->flags & VAR_READ);
  EXPECT_FALSE(p->flags & VAR_WRITTEN);
}

// add_ic copies the current input position into the record. It also clears the operand flags of a
// branch and the type of a SAVEREGS, whatever the caller left in them.
TEST_F(Ic, AddStampsAndClears) {
  input_pos.token_line = 42;
  input_pos.parse_file = "t.c";
  IC *b = make(BEQ, 3);
  b->q1 = reg_operand(1);
  b->z = reg_operand(2);
  add_ic(b);
  EXPECT_EQ(b->line, 42);
  EXPECT_STREQ(b->file, "t.c");
  EXPECT_EQ(b->q1.flags, 0);
  EXPECT_EQ(b->z.flags, 0);
  IC *s = make(SAVEREGS, INT);
  add_ic(s);
  EXPECT_EQ(s->optype, 0);
  input_pos = InputPosition{};
  long before = ic_count;
  add_ic(make(NOP));
  EXPECT_EQ(ic_count, before + 1);
}

// ---------------------------------------------------------------------------
// Printing

TEST_F(Ic, PrintedLabelsAndBranches) {
  IC *l = make(LABEL, 5);
  EXPECT_EQ(text(l), "L5\n");
  // The same LOOPMARK bit prints as "while-loop" on a label and as "to-loop-test" on a branch.
  l->ic_flags = LOOPMARK | EFF_IC;
  EXPECT_EQ(text(l), "L5 (while-loop) (eff_ic)\n");
  IC *b = make(BRA, 7);
  EXPECT_EQ(text(b), "\tbra L7\n");
  b->ic_flags = LOOPMARK;
  EXPECT_EQ(text(b), "\tbra L7 (to-loop-test)\n");
  IC *c = make(BGE, 2);
  c->q1 = reg_operand(1);
  EXPECT_EQ(text(c), "\tbge L2,r0\n");
  free_IC(l);
  free_IC(b);
  free_IC(c);
}

TEST_F(Ic, PrintedOperandForms) {
  Var *x = local("x");  // frame offset 0
  Var *y = local("y");  // frame offset 4
  Var *s = add_var("s", new_type(INT), STATIC, nullptr);
  Var *g = add_var("g", new_type(INT), EXTERN, nullptr);
  Var *anon = add_tmp_var(new_type(INT));
  char anon_name[64];
  // A variable without a name is printed by its address. The form of %p depends on the C library,
  // so the expected text is made with the same conversion.
  snprintf(anon_name, sizeof anon_name, "(%p)", static_cast<void *>(anon));
  Var *in_reg = local("k");
  in_reg->reg = 3;

  Operand drefv = var_operand(y, 0);
  drefv.flags |= DREFOBJ;
  drefv.dtype = POINTER | CONST | VOLATILE | PVOLATILE;
  Operand vreg = var_operand(x);
  vreg.flags |= REGOBJ;
  vreg.reg = 9;
  Operand addr = var_operand(g, 8);
  addr.flags |= VARADR;
  Operand abs = int_constant(POINTER, 4096);
  abs.flags |= DREFOBJ;
  abs.dtype = POINTER;
  Operand tmp = var_operand(anon);
  tmp.flags |= TEMPOBJ;
  // In "M-2+4(FP)(y)" the -2 is the operand's own offset and the 4 is y's place in the frame. A
  // "#" before a variable marks its address, "[S]" a temporary, and "[strange]" a dereference
  // whose dtype was left unset. Operand register 70 prints as a pair.
  struct Case {
    Operand o;
    int type;
    std::string want;
  } cases[] = {
      {var_operand(y, -2), INT, "M-2+4(FP)(y)"},
      {var_operand(s, 4), INT, "M4+L" + std::to_string(s->offset) + "(s)"},
      {var_operand(g), INT, "M0+_g(g)"},
      {addr, POINTER, "#M8+_g(g)"},
      {vreg, INT, "r8(x)"},
      {var_operand(in_reg), INT, "M0+" + std::to_string(in_reg->offset) + "(FP)(k):r2"},
      {reg_operand(1), INT, "r0"},
      {reg_operand(70, TEMPOBJ), LLONG, "r10/r11[S]"},
      {drefv, INT, "([const volatile pvolatile pointer]M0+4(FP)(y))"},
      {reg_operand(5, DREFOBJ | TEMPOBJ), INT, "([strange]r4[S])"},
      {abs, INT, "([pointer]#P4096)"},
      {tmp, INT, "M0+" + std::to_string(anon->offset) + "(FP)" + anon_name + "[S]"},
  };
  for (const Case &c : cases) EXPECT_EQ(printed([&](FILE *f) { print_operand(f, &c.o, c.type); }), c.want);
}

// The letters name the type and the digits follow its width and sign, so -1 as unsigned long long
// prints as 18446744073709551615. Floating constants print a fixed word in place of their value.
TEST_F(Ic, PrintedConstants) {
  struct Case {
    int type;
    int64_t v;
    const char *want;
  } cases[] = {
      {CHAR, -5, "#C-5"},         {CHAR | UNSIGNED, 250, "#UC250"},     {SHORT, -300, "#S-300"},
      {SHORT | UNSIGNED, 65535, "#US65535"}, {INT, -7, "#I-7"},       {INT | UNSIGNED, 4000000000, "#UI4000000000"},
      {LONG, 12, "#L12"},         {LONG | UNSIGNED, 12, "#UL12"},       {LLONG, -1, "#LL-1"},
      {LLONG | UNSIGNED, -1, "#ULL18446744073709551615"}, {POINTER, 16, "#P16"},
      {MAX_INT, -9, "#M-9"},      {MAX_INT | UNSIGNED, 9, "#UM9"},
  };
  for (const Case &c : cases) {
    Operand o = int_constant(c.type, c.v);
    EXPECT_EQ(printed([&](FILE *f) { print_operand(f, &o, c.type); }), c.want);
  }
  Operand f{};
  f.flags = CONSTOBJ;
  for (auto [type, want] : {std::pair{FLOAT, "#Ffp-constant"}, {DOUBLE, "#Dfp-constant"}, {LDOUBLE, "#LDfp-constant"}})
    EXPECT_EQ(printed([&](FILE *out) { print_operand(out, &f, type); }), want);
}

TEST_F(Ic, PrintedOperations) {
  Var *x = local("x");
  Var *y = local("y");
  Var *f = add_var("f", new_type(FUNCTION, new_type(INT)), EXTERN, nullptr);
  Var *g = add_var("g", new_type(FUNCTION, new_type(INT)), EXTERN, nullptr);
  std::vector<IC *> ics;
  // Records are collected in the order they are made, and that order must match the want array
  // below, which is compared by index.
  auto ic = [&](int code, int optype, int optype2 = 0) {
    IC *p = make(code, optype);
    p->optype2 = optype2;
    ics.push_back(p);
    return p;
  };
  IC *mv = ic(ASSIGN, INT);
  mv->q1 = int_constant(INT, 42);
  mv->z = var_operand(y);
  mv->q2.value.vmax = 4;
  // optype2 changes meaning with the code: alignment for a struct move or a push, source type for
  // a convert, type of the count for a shift, and pointer type for pointer arithmetic.
  IC *st = ic(ASSIGN, STRUCT, 4);
  st->q1 = var_operand(x);
  st->z = var_operand(y);
  st->q2.value.vmax = 12;
  IC *cv = ic(CONVERT, CHAR, INT | UNSIGNED);
  cv->q1 = var_operand(x);
  cv->z = var_operand(y);
  IC *sh = ic(LSHIFT, LLONG | UNSIGNED, CHAR);
  sh->q1 = var_operand(x);
  sh->q2 = int_constant(CHAR, 3);
  sh->z = var_operand(y);
  IC *ap = ic(ADDI2P, INT, POINTER);
  ap->q1 = var_operand(x);
  ap->q2 = int_constant(INT, 8);
  ap->z = reg_operand(4, TEMPOBJ);
  IC *pf = ic(SUBPFP, INT, POINTER);
  pf->q1 = var_operand(x);
  pf->q2 = int_constant(POINTER, 4);
  pf->z = var_operand(y);
  IC *ad = ic(ADDRESS, INT, POINTER);
  ad->q1 = var_operand(x);
  ad->z = var_operand(y);
  IC *call = ic(CALL, FUNCTION);
  call->q1 = var_operand(f);
  IC *call2 = ic(CALL, FUNCTION);
  call2->q1 = var_operand(f);
  call2->q2.value.vmax = 8;
  call2->call_count = 2;
  // The list of possible callees belongs to the record and is released by free_IC at the end. The
  // call before it has no list and prints "(unknown)".
  call2->call_list = static_cast<VarRef *>(alloc_or_die(2 * sizeof(VarRef)));
  call2->call_list[0] = VarRef{f, 0};
  call2->call_list[1] = VarRef{g, 0};
  IC *push = ic(PUSH, INT, 4);
  push->q1 = int_constant(INT, 1);
  push->q2.value.vmax = 4;
  IC *q = ic(ADD, VOLATILE | CONST | UNSIGNED | BOOL_QUAL | INT);
  q->q1 = var_operand(x);
  q->q2 = var_operand(x);
  q->z = var_operand(y);
  IC *vec = ic(ADD, make_vector_type(INT, 4));
  vec->q1 = var_operand(x);
  IC *save = ic(SAVEREGS, 0);
  // The register is read from q1.reg although q1 has no flags set; 1 prints as "except r0".
  save->q1.reg = 1;
  IC *mode = ic(ASSIGN, INT);
  mode->q1 = var_operand(x);
  mode->q1.addr_mode = static_cast<AddrMode *>(alloc_or_die(8));
  mode->z = reg_operand(2);
  mode->q2.value.vmax = 4;
  IC *gr = ic(GETRETURN, INT);
  gr->q1.reg = 1;
  gr->z = var_operand(y);
  gr->q2.value.vmax = 4;

  const char *want[] = {
      "\tmove int #I42->M0+4(FP)(y) size=4\n",
      "\tmove struct M0+0(FP)(x)->M0+4(FP)(y) size=12 align=4\n",
      "\tconvert char M0+0(FP)(x)->M0+4(FP)(y) from unsigned int\n",
      "\tlsl unsigned long long M0+0(FP)(x),#C3->M0+4(FP)(y) shift-type char\n",
      "\tadd-int-to-pointer int M0+0(FP)(x),#I8->r3[S] ptype=pointer\n",
      "\tsub-pointer-from-pointer int M0+0(FP)(x),#P4->M0+4(FP)(y) ptype=pointer\n",
      "\taddress-of int M0+0(FP)(x)->M0+4(FP)(y) ptype=pointer\n",
      "\tcall function M0+_f(f) size=0 =>(unknown)\n",
      "\tcall function M0+_f(f) size=8 => f g\n",
      "\tpush int #I1 size=4 align=4\n",
      "\tadd volatile const unsigned bool int M0+0(FP)(x),M0+0(FP)(x)->M0+4(FP)(y)\n",
      "\tadd int4 M0+0(FP)(x)\n",
      "\tsave-regs  except r0\n",
      "\tmove int [tgt-addressing-mode]->r1 size=4\n",
      "\tget-return int ->M0+4(FP)(y)\n",
  };
  // The assert stops the test on a length mismatch, before the loop could read past the end of
  // want.
  ASSERT_EQ(ics.size(), std::size(want));
  for (size_t i = 0; i < ics.size(); i++) {
    EXPECT_EQ(text(ics[i]), want[i]);
    free_IC(ics[i]);
  }
}

// An empty list still prints its heading line, and a null stream turns the dump off.
TEST_F(Ic, ListsAndDumps) {
  EXPECT_EQ(printed([](FILE *f) { dump_ic_list(f, "main", nullptr); }), "function main\n");
  label(1);
  add_ic(make(BRA, 1));
  EXPECT_EQ(printed([](FILE *f) { dump_ic_list(f, "loop", first_ic); }), "function loop\nL1\n\tbra L1\n");
  dump_ic_list(nullptr, "none", first_ic);  // no dump stream: nothing happens
}

TEST_F(Ic, PrintingATreeOnlyCodeIsInternalError) {
  IC *b = make(BITFIELD, INT);
  EXPECT_EXIT(print_ic(stdout, b), ::testing::ExitedWithCode(1), "");
  // The exit happened in the child process, so this process still owns b and has to free it.
  free_IC(b);
}

}  // namespace
