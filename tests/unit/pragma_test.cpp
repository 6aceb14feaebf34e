// The pragma handler's dispatch and the declaration-attribute interpreter:
// prefix matching of keywords, the warning stack, packing and its bounded
// stack, function-info pragmas (including a selection that outlives its
// function), format marks, attribute parsing and the function-info dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core_test_util.h"
#include "main.h"
#include "pragma.h"
#include "tokens.h"

namespace {

class Pragma : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < message_entries; i++) saved_flags.push_back(messages[i].flags);
    saved_o = options[SLOT_O].value.number;
    pragma_state = PragmaState{};
    reset_core_state();
    // The variables that the helpers add go into this block. Tests that reset the core state
    // midway have to open it again.
    enter_block();
  }
  void TearDown() override {
    for (int i = 0; i < message_entries; i++) messages[i].flags = saved_flags[i];
    options[SLOT_O].value.number = saved_o;
    pragma_state = PragmaState{};
    // Some attribute tests provoke errors on purpose and compare the exact count, so the counter
    // must start from zero for the next test.
    errors = 0;
    reset_core_state();
  }
  // Adds an external function returning int. vattr is the attribute text as the interpreter reads
  // it: words with arguments in parentheses, each led by a semicolon, as in
  // ";readmem(3);noinline()". Nothing is interpreted until the test calls apply_attributes.
  Var *function(const char *name, const char *vattr = nullptr) {
    Var *v = add_var(name, new_type(FUNCTION, new_type(INT)), EXTERN, nullptr);
    if (vattr) v->vattr = copy_string(vattr);
    return v;
  }
  // Adds a variable to the innermost open block, so a test that has entered another block can use
  // it to hide a file-scope name.
  Var *object(const char *name, int type = INT, int sc = EXTERN) {
    return add_var(name, new_type(type), sc, nullptr);
  }
  std::vector<uint32_t> saved_flags;
  int64_t saved_o = 0;
};

// Returns what f prints to standard output. The flush moves text still held in the stream's buffer
// into the capture before it is read.
template <class F>
std::string stdout_of(F f) {
  testing::internal::CaptureStdout();
  f();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

template <class F>
std::string stderr_of(F f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// The text of a pointer depends on the platform and the run, so expected dumps are built with the
// same %p format that the dump is compared against.
std::string pointer_text(const void *p) {
  char buf[64];
  snprintf(buf, sizeof buf, "%p", p);
  return buf;
}

// ---------------------------------------------------------------------------
// Dispatch

TEST_F(Pragma, WarningsIsWarnWithAnArgumentThatIsNoNumber) {
  // The keyword warn matches as a prefix, which leaves "ings" as its argument. As that is no
  // number, no flag changes and nothing is saved.
  std::string err = stderr_of([] { do_pragma("warnings"); });
  EXPECT_EQ(err, "");
  for (int i = 0; i < message_entries; i++) ASSERT_EQ(messages[i].flags, saved_flags[i]) << i;
  // Nothing was pushed: a popwarn now underflows, which is fatal.
  EXPECT_EXIT(do_pragma("popwarn"), testing::ExitedWithCode(1), "underflow of pragma popwarn");
}

TEST_F(Pragma, WarningStackNestsAndSkipsTheRequiredCheck) {
  do_pragma("dontwarn 54");  // a required warning: the pragma does not refuse
  do_pragma("  warn 64");
  EXPECT_TRUE(messages[54].flags & MSG_OFF);
  EXPECT_FALSE(messages[64].flags & MSG_OFF);
  do_pragma("popwarn");
  EXPECT_EQ(messages[64].flags, saved_flags[64]);
  EXPECT_TRUE(messages[54].flags & MSG_OFF);
  do_pragma("popwarn");
  EXPECT_EQ(messages[54].flags, saved_flags[54]);
}

TEST_F(Pragma, PragmaUsedIsReportedFirst) {
  messages[163].flags &= ~MSG_OFF;
  std::string err = stderr_of([] { do_pragma("dontwarn 163"); });
  EXPECT_NE(err.find("warning 163"), std::string::npos) << err;
  EXPECT_EQ(stderr_of([] { do_pragma("opt 0"); }), "");
}

TEST_F(Pragma, OptSetsBitsAndTheStoredOptionValue) {
  opt_bits = 7;
  do_pragma("options");  // "opt" with "ions": no number
  EXPECT_EQ(opt_bits, 7);
  debug_flags = 1;
  std::string out = stdout_of([] { do_pragma("opt 1234"); });
  EXPECT_EQ(out, "#pragma opt 1234\n");
  EXPECT_EQ(opt_bits, 1234);
  // The number goes to two places, the working bits and the option's stored value, and both must
  // agree.
  EXPECT_EQ(options[SLOT_O].value.number, 1234);
}

TEST_F(Pragma, HeaderCounterAndOnlyInline) {
  do_pragma("begin_header");
  do_pragma("begin_header");
  do_pragma("end_header");
  // Two begins and one end leave a nesting of 1: it is a counter, not a switch.
  EXPECT_EQ(pragma_state.header_nesting, 1);
  struct Case {
    const char *text;
    int mode;
    const char *trace;
  };
  // Only an argument that begins with "on" switches the mode on, so "onward" does too. Everything
  // else, a missing or cut-off word included, means off.
  const Case cases[] = {
      {"only-inline on", ONLY_INLINE_ON, "only-inline on\n"},
      {"only-inline onward", ONLY_INLINE_ON, "only-inline on\n"},
      {"only-inline off", ONLY_INLINE_OFF, "only-inline off\n"},
      {"only-inline", ONLY_INLINE_OFF, "only-inline off\n"},
      {"only-inline o", ONLY_INLINE_OFF, "only-inline off\n"},
  };
  debug_flags = 1;
  for (const Case &c : cases) {
    pragma_state.only_inline = ONLY_INLINE_NONE;
    EXPECT_EQ(stdout_of([&] { do_pragma(c.text); }), c.trace) << c.text;
    EXPECT_EQ(pragma_state.only_inline, c.mode) << c.text;
  }
}

TEST_F(Pragma, UnknownPragmasChangeNothingHere) {
  PragmaState before = pragma_state;
  opt_bits = 3;
  // An unknown word, an empty text, blanks alone and a null pointer are all accepted without
  // effect.
  do_pragma("frobnicate 1");
  do_pragma("");
  do_pragma("   ");
  do_pragma(nullptr);
  EXPECT_EQ(opt_bits, 3);
  EXPECT_EQ(pragma_state.pack, before.pack);
  EXPECT_EQ(pragma_state.header_nesting, before.header_nesting);
}

// ---------------------------------------------------------------------------
// Packing

TEST_F(Pragma, PackForms) {
  struct Case {
    const char *text;
    int64_t before, after;
  };
  // Parentheses and blanks are optional, and numbers follow C's prefixes: 010 is 8 and 0x10 is 16.
  // Without a number the packing returns to 0, and so does a pop when nothing has been saved.
  const Case cases[] = {
      {"pack(4)", 0, 4},     {"pack 2", 0, 2},      {"pack( 8 )", 0, 8},
      {"pack()", 4, 0},      {"pack", 4, 0},        {"pack(0x10)", 0, 16},
      {"pack(010)", 0, 8},   {"pack(pop)", 4, 0},   {"pack ( push , 2 )", 8, 2},
  };
  for (const Case &c : cases) {
    pragma_state = PragmaState{};
    pragma_state.pack = c.before;
    do_pragma(c.text);
    EXPECT_EQ(pragma_state.pack, c.after) << c.text;
  }
}

TEST_F(Pragma, PushPopRestoresThePreviousPacking) {
  do_pragma("pack(4)");
  // A push saves the current value, here 4, before it sets the new one.
  do_pragma("pack(push,2)");
  EXPECT_EQ(pragma_state.pack, 2);
  do_pragma("pack(push)");  // keeps 2
  EXPECT_EQ(pragma_state.pack, 2);
  // A plain pack overwrites the current value without touching the stack, so the next pop still
  // brings back the 2 saved by the push before it.
  do_pragma("pack(1)");
  do_pragma("pack(pop)");
  EXPECT_EQ(pragma_state.pack, 2);
  do_pragma("pack(pop)");
  EXPECT_EQ(pragma_state.pack, 4);
  do_pragma("pack(pop)");  // nothing saved
  EXPECT_EQ(pragma_state.pack, 0);
}

TEST_F(Pragma, A129thPushDropsTheOldestValue) {
  // Push n saves the value set by push n-1: the saved values are 0..128.
  for (int n = 1; n <= PACK_STACK_SIZE + 1; n++)
    do_pragma(("pack(push," + std::to_string(n) + ")").c_str());
  // 129 pushes leave only 128 saved values, so the depth stops at the size of the stack while the
  // current packing is 129.
  EXPECT_EQ(pragma_state.pack_depth, PACK_STACK_SIZE);
  // Push 129 saved 128, so the pops give 128, 127 and so on down to 1.
  for (int expect = PACK_STACK_SIZE; expect >= 1; expect--) {
    do_pragma("pack(pop)");
    ASSERT_EQ(pragma_state.pack, expect);
  }
  do_pragma("pack(pop)");  // the 0 saved first was dropped
  // Popping an empty stack also gives 0, so this value alone would not show that the first 0 was
  // dropped. The depth checked after the pushes does.
  EXPECT_EQ(pragma_state.pack, 0);
  EXPECT_EQ(pragma_state.pack_depth, 0);
}

// ---------------------------------------------------------------------------
// Function-info pragmas

TEST_F(Pragma, FinfoSelectsARecordThatTheListPragmasFill) {
  Var *f = function("f");
  Var *g = object("g", SHORT);
  debug_flags = 1;
  std::string out = stdout_of([] {
    do_pragma("finfo f");
    do_pragma("fi_flags 5");
    do_pragma("fi_uses g,3");
    do_pragma("fi_changes nothere,7");
    do_pragma("fi_calls f");
    do_pragma("fi_regs r3");
    do_pragma("fi_regs r0/r1");
    do_pragma("fi_regs r99");
  });
  // The fi_regs lines print no trace, so their effect is checked through the register bits below.
  EXPECT_EQ(out,
            "new function_info f\nfi_flags 5\nnew fi_use g,3\nnew fi_change nothere,7\n"
            "new fi_call f,0\n");
  ASSERT_NE(f->fi, nullptr);
  const FunctionInfo *fi = f->fi;
  EXPECT_EQ(fi->fi_flags, 5u);
  ASSERT_EQ(fi->use_count, 1);
  EXPECT_EQ(fi->use_list[0].var, g);
  EXPECT_EQ(fi->use_list[0].flags, 3);
  ASSERT_EQ(fi->change_count, 1);
  EXPECT_EQ(fi->change_list[0].var, nullptr);
  EXPECT_EQ(fi->change_list[0].flags, 7);
  ASSERT_EQ(fi->call_count, 1);
  EXPECT_EQ(fi->call_list[0].var, f);
  // Register numbers start at 1, so r3 is number 4. Here r0/r1 names one register of its own,
  // number 65, and does not mark r0 and r1 singly; the regused attribute splits at the slash
  // instead. The unknown r99 marks nothing.
  for (int r = 1; r <= MAXR; r++)
    EXPECT_EQ(fi_reg_changed(fi, r), r == 4 || r == 65) << reg_names[r];
}

TEST_F(Pragma, ListNamesAreFileScopeNames) {
  Var *f = function("f");
  Var *outer = object("x");
  enter_block();
  // This local x hides the outer one in normal lookup, yet the entry must point to the outer: a
  // function's record describes effects on file-scope objects.
  object("x", INT, AUTO);
  do_pragma("finfo f");
  do_pragma("fi_uses x,1");
  ASSERT_EQ(f->fi->use_count, 1);
  EXPECT_EQ(f->fi->use_list[0].var, outer);
  leave_block();
}

TEST_F(Pragma, NoSelectionNoEffect) {
  Var *f = function("f");
  do_pragma("fi_flags 3");
  do_pragma("finfo f");
  do_pragma("finfo unknown");  // selects nothing
  do_pragma("fi_flags 3");
  do_pragma("fi_uses f,1");
  EXPECT_EQ(f->fi->fi_flags, 0u);
  EXPECT_EQ(f->fi->use_count, 0);
}

TEST_F(Pragma, FiFlagsWithoutANumberKeepsTheFlags) {
  Var *f = function("f");
  do_pragma("finfo f");
  do_pragma("fi_flags 9");
  // An argument that is no number leaves the flags at 9 and does not reset them to 0.
  do_pragma("fi_flags x");
  EXPECT_EQ(f->fi->fi_flags, 9u);
}

// The selected record is released with its block or its translation unit;
// later list pragmas must not reach it (the sanitizer build catches a stray
// access) and must not land on a record of another name.
TEST_F(Pragma, SelectionEndsWithItsRecord) {
  Var *other = function("other");
  enter_block();
  object("local", INT, AUTO);
  do_pragma("finfo local");
  leave_block();
  do_pragma("fi_flags 3");
  do_pragma("fi_uses other,1");
  do_pragma("fi_regs r1");
  // Naming other in fi_uses does not select it, so it must not have gained a record.
  EXPECT_EQ(other->fi, nullptr);

  function("f");
  do_pragma("finfo f");
  reset_core_state();  // the next translation unit
  enter_block();
  other = function("other");
  do_pragma("fi_flags 3");
  do_pragma("fi_calls other");
  EXPECT_EQ(other->fi, nullptr);
}

TEST_F(Pragma, PrintflikeAndScanflike) {
  Var *p = function("p");
  Var *s = function("s");
  debug_flags = 1;
  // The name is traced first and "succeeded" follows only if a variable of that name was found, so
  // nobody gives one line.
  EXPECT_EQ(stdout_of([] { do_pragma("printflike p"); }), "printflike p\nsucceeded\n");
  EXPECT_EQ(stdout_of([] { do_pragma("scanflike s"); }), "scanflike s\nsucceeded\n");
  EXPECT_EQ(stdout_of([] { do_pragma("printflike nobody"); }), "printflike nobody\n");
  EXPECT_TRUE(p->flags & VAR_PRINTF_LIKE);
  // The two marks are separate flags; setting one does not set the other.
  EXPECT_FALSE(p->flags & VAR_SCANF_LIKE);
  EXPECT_TRUE(s->flags & VAR_SCANF_LIKE);
}

TEST_F(Pragma, PfiPrintsOnlyExistingRecords) {
  // This function has no attributes and so no record. pfi then prints only its trace line and must
  // not create a record in order to print it.
  function("bare");
  Var *f = function("f", ";nosidefx()");
  apply_attributes(f);
  debug_flags = 1;
  EXPECT_EQ(stdout_of([] { do_pragma("pfi bare"); }), "print function_info bare\n");
  // The three list headings are printed even when the lists are empty; the other lines appear only
  // for what is set.
  EXPECT_EQ(stdout_of([] { do_pragma("pfi f"); }),
            "print function_info f\nfunction_info:\n call_list:\n use_list:\n change_list:\n"
            " no side effects\n");
}

// ---------------------------------------------------------------------------
// Attributes

TEST_F(Pragma, RegusedSetsSingleRegisters) {
  struct Case {
    const char *text;
    std::vector<int> regs;
    const char *warning;  // the register warned about, or none
  };
  // Numbers are one above the name's, so r1 is 2 and r31 is 32, and the R registers follow, with
  // R3 as 36. Commas, blanks and slashes all separate names. An unknown name gives a warning and
  // ends the list, so in the last case r3 is not marked.
  const Case cases[] = {
      {";regused(r1/r2)", {2, 3}, nullptr},
      {";regused( r5, R3 ,r31)", {6, 36, 32}, nullptr},
      {";regused()", {}, nullptr},
      {";regused(r99)", {}, "r99"},
      {";regused(r2 r0/r1 r3)", {3, 1, 2, 4}, nullptr},  // '/' separates
      {";regused(r2,sp,r3)", {3}, "sp"},                 // ends at the unknown one
  };
  for (const Case &c : cases) {
    Var *f = function("f", c.text);
    std::string err = stderr_of([&] { apply_attributes(f); });
    ASSERT_NE(f->fi, nullptr) << c.text;
    // The flag is set even when the list is empty or breaks off at an unknown name.
    EXPECT_EQ(f->fi->fi_flags, FI_ALL_REGS) << c.text;
    for (int r = 1; r <= MAXR; r++) {
      bool want = false;
      for (int w : c.regs) want |= w == r;
      EXPECT_EQ(fi_reg_changed(f->fi, r), want) << c.text << " " << reg_names[r];
    }
    if (c.warning) {
      EXPECT_NE(err.find("unknown register \"" + std::string(c.warning) + "\"\n"),
                std::string::npos)
          << err;
    } else {
      EXPECT_EQ(err, "") << c.text;
    }
    // The next case adds another f, which must start without a record or marked registers.
    reset_core_state();
    enter_block();
  }
}

TEST_F(Pragma, VarusedAndVarchangedNameFileScopeObjects) {
  Var *a = object("a", CHAR | UNSIGNED);
  Var *b = object("b", INT, STATIC);
  Var *f = function("f", ";varused(a / b);varchanged( b )");
  apply_attributes(f);
  const FunctionInfo *fi = f->fi;
  // Each attribute marks its own list as complete, varused the uses and varchanged the changes.
  EXPECT_EQ(fi->fi_flags, FI_ALL_USES | FI_ALL_CHANGES);
  ASSERT_EQ(fi->use_count, 2);
  EXPECT_EQ(fi->use_list[0].var, a);
  // The flags of an entry are the type bits of the variable itself, here CHAR | UNSIGNED.
  EXPECT_EQ(fi->use_list[0].flags, CHAR | UNSIGNED);
  EXPECT_EQ(fi->use_list[1].var, b);
  ASSERT_EQ(fi->change_count, 1);
  EXPECT_EQ(fi->change_list[0].var, b);
  EXPECT_EQ(fi->change_list[0].flags, INT);
}

TEST_F(Pragma, AnUnknownVariableEndsTheAttribute) {
  Var *a = object("a");
  Var *f = function("f", ";varused(a,zz,a)");
  std::string err = stderr_of([&] { apply_attributes(f); });
  EXPECT_NE(err.find("unknown identifier <zz>\n"), std::string::npos)
      << err;
  // The list breaks off at zz: the a before it is kept and the a after it is not added, so there
  // is one entry and not two. The unknown name counts as one error.
  ASSERT_EQ(f->fi->use_count, 1);
  EXPECT_EQ(f->fi->use_list[0].var, a);
  EXPECT_EQ(errors, 1);
}

TEST_F(Pragma, MemoryStackAndFlagWords) {
  // readmem and writemem add entries without a variable, with the number as the flags, and a
  // second readmem adds another entry instead of replacing the first. writemem takes a negative
  // number, while the stack2 value is the largest an unsigned 64-bit number can hold.
  Var *f = function("f", ";readmem(3);writemem(-4);readmem(5);stack1(100);stack2(18446744073709551615)"
                         ";alwaysreturn();noinline()");
  apply_attributes(f);
  const FunctionInfo *fi = f->fi;
  EXPECT_EQ(fi->fi_flags, FI_ALL_USES | FI_ALL_CHANGES | FI_STACK | FI_ALWAYS_RETURNS | FI_NOINLINE);
  ASSERT_EQ(fi->use_count, 2);
  EXPECT_EQ(fi->use_list[0].var, nullptr);
  EXPECT_EQ(fi->use_list[0].flags, 3);
  EXPECT_EQ(fi->use_list[1].flags, 5);
  ASSERT_EQ(fi->change_count, 1);
  EXPECT_EQ(fi->change_list[0].flags, -4);
  EXPECT_EQ(fi->stack1, 100u);
  EXPECT_EQ(fi->stack2, 18446744073709551615u);
}

TEST_F(Pragma, ANonNumberArgumentIsAnErrorNamingTheAttribute) {
  // stack2 refuses a negative number, although writemem accepts one in the test above.
  Var *f = function("f", ";readmem(x);stack2(-1)");
  std::string err = stderr_of([&] { apply_attributes(f); });
  EXPECT_NE(err.find("invalid types for operation <readmem>"), std::string::npos) << err;
  EXPECT_NE(err.find("invalid types for operation <stack2>"), std::string::npos) << err;
  // A refused attribute sets no flag and adds no entry. The second error shows that the attributes
  // after a refused one are still read.
  EXPECT_EQ(f->fi->fi_flags, 0u);
  EXPECT_EQ(f->fi->use_count, 0);
  EXPECT_EQ(errors, 2);
}

TEST_F(Pragma, OtherWordsMakeNoRecord) {
  // These words mean nothing to the function record, so none is made, and the same holds for a
  // function without any attribute text. Having no record is thus different from having an empty
  // one.
  Var *f = function("f", ";section(text2);bank(1);entry");
  apply_attributes(f);
  EXPECT_EQ(f->fi, nullptr);
  Var *g = function("g");
  apply_attributes(g);
  EXPECT_EQ(g->fi, nullptr);
}

// ---------------------------------------------------------------------------
// The dump

TEST_F(Pragma, NoreturnFunctionDump) {
  Var *f = function("f", ";noreturn()");  // what __noreturn expands to
  apply_attributes(f);
  // This is the only flag, so the dump below consists of the headings and one closing line.
  EXPECT_EQ(f->fi->fi_flags, FI_NEVER_RETURNS);
  EXPECT_EQ(printed([&](FILE *o) { print_function_info(o, f->fi); }),
            "function_info:\n call_list:\n use_list:\n change_list:\n never returns\n");
}

TEST_F(Pragma, FullDump) {
  Var *g = object("g");
  Var *f = function("f", ";regused(r0,R1);varchanged(g);writemem(2);stack1(8);stack2(16);nosidefx()");
  apply_attributes(f);
  // No attribute in the text above sets these two flags, the assembler text or the call list, so
  // they are filled in directly to make the dump print each of its parts.
  f->fi->fi_flags |= FI_ALL_CALLS | FI_ALWAYS_RETURNS;
  f->fi->inline_asm = copy_string("\tnop");
  add_fi_ref(f->fi->call_list, f->fi->call_count, f, 9);
  // The addresses change from run to run, so they are taken from the variables just created. The
  // entry made by writemem has no variable and prints as <unknown> with a null pointer, in the
  // form (nil).
  std::string pg = pointer_text(g), pf = pointer_text(f);
  EXPECT_EQ(printed([&](FILE *o) { print_function_info(o, f->fi); }),
            "function_info:\n"
            " inline_asm:\n\tnop\n"
            " all calls have been evaluated\n"
            " all changes have been evaluated\n"
            " all reg-changes have been evaluated\n"
            "  r0\n  R1\n"
            " call_list:\n  f(" + pf + "), flags=9\n"
            " use_list:\n"
            // writemem( is applied before varchanged(
            " change_list:\n  <unknown>((nil)), flags=2\n  g(" + pg + "), flags=3\n"
            "stack1: 8\nstack2: 16\n"
            " always returns\n no side effects\n");
}

}  // namespace
