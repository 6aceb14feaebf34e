// Reporting: location forms, counting, the error limit, switching messages
// on and off, lookup by text and the warning stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main.h"

namespace {

// Restores the message flags and the reporting state after each test.
class Report : public ::testing::Test {
 protected:
  // The flags are copied in table order, so TearDown can restore them by index. GoogleTest builds
  // a new fixture for each test, so the vector starts empty.
  void SetUp() override {
    for (int i = 0; i < message_entries; i++) saved.push_back(messages[i].flags);
    input_pos = InputPosition{};  // tests of other areas may leave it mid-file
  }
  // These are globals, so whatever a test leaves behind would reach the next one. The tests count
  // on this state, for example on errors starting at 0, so a test that changes another reporting
  // global needs a reset here too.
  void TearDown() override {
    for (int i = 0; i < message_entries; i++) messages[i].flags = saved[i];
    errors = 0;
    max_errors = 10;
    warnings_as_errors = strip_path = no_include_stack = false;
    input_pos = InputPosition{};
    message_ic = MessageIC{};
    current_function_name = "shouldn't happen!";
  }
  std::vector<uint32_t> saved;
};

// Works only for a callable that returns. A report that ends the process has to go through
// EXPECT_EXIT, and calls cannot be nested, since GoogleTest allows one stderr capture at a time.
template <class F>
std::string stderr_of(F f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// The steps build on each other: each assignment changes the state left by the ones before it, so
// the order of the expectations matters.
TEST_F(Report, LocationForms) {
  // The newline belongs to the source line and is not doubled in the output.
  // StripPathCutsAfterLastSeparator passes a line without one and still gets a line break.
  input_pos.line_text = "int x\n";
  input_pos.parse_file = "dir/a.c";
  input_pos.token_line = 3;
  input_pos.pp_file = "h.h";
  current_function_name = "f";
  EXPECT_EQ(stderr_of([] { report(54); }),
            ">int x\nwarning 54 in line 3 of \"dir/a.c\": ; expected\n");
  // The number 197 is found from the text. The position also differs from report(54): the line
  // comes from the argument and the name from pp_file, not from token_line and parse_file.
  EXPECT_EQ(stderr_of([] { pp_warning(7, "macro redefinition"); }),
            ">int x\nwarning 197 in line 7 of \"h.h\": macro redefinition\n");
  EXPECT_EQ(stderr_of([] { report(2, "-O=3"); }),
            "warning 2: Flag <-O=3> specified more than once\n");
  EXPECT_EQ(stderr_of([] { report(148, "l"); }),
            "warning 148 in function \"f\": label <l> was never used\n");
  EXPECT_EQ(stderr_of([] { report(210); }),
            "warning 210 in function \"f\": division by zero (result set to 0)\n");
  message_ic = {true, 12, "x.c"};
  EXPECT_EQ(stderr_of([] { report(210); }),
            "warning 210 in line 12 of \"x.c\": division by zero (result set to 0)\n");
  message_ic.line = 0;
  EXPECT_EQ(stderr_of([] { report(210); }),
            "warning 210 in function \"f\": division by zero (result set to 0)\n");
  input_pos.at_eof = true;
  EXPECT_EQ(stderr_of([] { report(54); }),
            ">EOF\nwarning 54 in line 3 of \"dir/a.c\": ; expected\n");
  // Input from a token file drops both the quoted source line and the location, even though at_eof
  // is still set.
  input_pos.from_token_file = true;
  EXPECT_EQ(stderr_of([] { report(54); }), "warning 54: ; expected\n");
  EXPECT_EQ(stderr_of([] { report(8); }), "error 8: need a struct or union to get a member\n");
  // The warnings reported earlier in this test were not counted; only message 8 was.
  EXPECT_EQ(errors, 1);
}

TEST_F(Report, NoTokenIsLineMinusOne) {
  EXPECT_EQ(stderr_of([] { report(54); }), ">\nwarning 54 in line -1 of \"\": ; expected\n");
}

TEST_F(Report, StripPathCutsAfterLastSeparator) {
  // The path mixes three separators: slash, backslash and colon. The colon comes last, so "d.c"
  // remains.
  input_pos.line_text = "x";
  input_pos.parse_file = "/a/b\\c:d.c";
  strip_path = true;
  EXPECT_EQ(stderr_of([] { report(54); }), ">x\nwarning 54 in line -1 of \"d.c\": ; expected\n");
}

TEST_F(Report, IncludeStackFollowsSourceMessages) {
  // Innermost includer first, which is also the order of printing.
  std::vector<IncludeFrame> frames = {{"b.h", 4}, {"a.c", 2}};
  input_pos.line_text = "#define A 2";
  input_pos.pp_file = "c.h";
  input_pos.includers = &frames;
  // The text is looked up as the unexpanded format, "%s" included, and the argument is filled in
  // afterwards.
  EXPECT_EQ(stderr_of([] { pp_error(9, "macro '%s' redefined unidentically", "A"); }),
            ">#define A 2\nerror 272 in line 9 of \"c.h\": macro 'A' redefined unidentically\n"
            "\tincluded from file \"b.h\":4\n\tincluded from file \"a.c\":2\n");
  EXPECT_EQ(input_pos.pp_line, 9);
  // A message without a source location gets no include stack either, although the frames are
  // still set.
  EXPECT_EQ(stderr_of([] { report(2, "-x"); }), "warning 2: Flag <-x> specified more than once\n");
  no_include_stack = true;
  EXPECT_EQ(stderr_of([] { pp_error(9, "unmatched #endif"); }),
            ">#define A 2\nerror 254 in line 9 of \"c.h\": unmatched #endif\n");
}

TEST_F(Report, WarningsAsErrors) {
  warnings_as_errors = true;
  EXPECT_EQ(stderr_of([] { report(2, "-x"); }),
            "warning 2: Flag <-x> specified more than once\n"
            "warning 2 treated as error [-warnings-as-errors]\n");
  EXPECT_EQ(errors, 1);
  // Switched off stays silent and uncounted.
  EXPECT_EQ(stderr_of([] { report(64, "v"); }), "");
  EXPECT_EQ(errors, 1);
}

TEST_F(Report, SwitchedOffMessagesAreNeitherShownNorCounted) {
  // Message 8 is an error, so MSG_OFF silences errors as well as warnings.
  messages[8].flags |= MSG_OFF;
  EXPECT_EQ(stderr_of([] { report(8); }), "");
  EXPECT_EQ(errors, 0);
}

TEST_F(Report, EmptyClassWordKeepsItsBlank) {
  // Without MSG_FATAL no class word is left to print, and the report returns, so its output can be
  // captured.
  messages[300].flags &= ~MSG_FATAL;
  input_pos.from_token_file = true;
  EXPECT_EQ(stderr_of([] { report(300); }), " 300: corrupted special object\n");
}

TEST_F(Report, ErrorLimitEndsTheRun) {
  max_errors = 1;
  // The statement runs in a child process, so neither the exit nor the raised count reaches this
  // test. The expected text is a pattern that may match anywhere in the output.
  EXPECT_EXIT(report(8), ::testing::ExitedWithCode(1),
              "error 8 in line -1 of \"\": need a struct or union to get a member\n"
              "Maximum number of errors reached!\n1 error found!");
}

TEST_F(Report, NoStopMessageCountsWithoutStopping) {
  max_errors = 1;
  current_function_name = "f";
  // Message 147 brings errors to the limit of 1, yet the call returns, where message 8 would have
  // ended the run.
  EXPECT_EQ(stderr_of([] { report(147, "l"); }),
            "error 147 in function \"f\": label <l> was never defined\n");
  EXPECT_EQ(errors, 1);
  // Limit reached: later reports print nothing.
  EXPECT_EQ(stderr_of([] { report(8); }), "");
}

TEST_F(Report, FatalAndInternalErrors) {
  EXPECT_EXIT(report(12), ::testing::ExitedWithCode(1),
              ": out of memory\naborting...\n1 error found!");
  // The name passed in becomes the file of the message. Its line number is left open in the
  // pattern.
  EXPECT_EXIT(ierror("supp"), ::testing::ExitedWithCode(1),
              "error 158 in line -1 of \"\": internal error 0 in line [0-9]+ of file supp !!\n"
              "aborting...");
}

TEST_F(Report, LookupByText) {
  // The search compares format texts, so "%s" must be given literally. A text that is not in the
  // table yields -1.
  EXPECT_EQ(message_by_text("macro %s already defined"), 279);
  EXPECT_EQ(message_by_text("no such text"), -1);
  int ext = message_by_text("division by 0");
  ASSERT_GE(ext, MSG_COUNT);
  EXPECT_EQ(messages[ext].flags, 0x85u);
  EXPECT_EQ(messages[message_by_text("multicharacter constant")].flags, 0x86u);
  EXPECT_EQ(messages[message_by_text("invalid escape sequence '\\%c'")].flags, 0x85u);
}

TEST_F(Report, DirectiveTextsAndUnknownTexts) {
  input_pos.pp_file = "a.c";
  EXPECT_EQ(stderr_of([] { pp_warning(3, "#warning%s", " hi"); }),
            ">\nwarning 325 in line 3 of \"a.c\": #warning hi\n");
  EXPECT_EQ(stderr_of([] { pp_warning(3, "#warning %d", 5); }),
            ">\nwarning 325 in line 3 of \"a.c\": #warning 5\n");
  // The argument follows "#error" with no blank added, hence "#erroroops". The warnings above get
  // theirs from the format.
  EXPECT_EQ(stderr_of([] { pp_error(4, "#%s", "oops"); }),
            ">\nerror 292 in line 4 of \"a.c\": #erroroops\n");
  // Directive-like texts with entries of their own keep them.
  EXPECT_EQ(stderr_of([] { pp_error(5, "#endif without #if"); }),
            ">\nerror 190 in line 5 of \"a.c\": #endif without #if\n");
  EXPECT_EXIT(pp_error(3, "no such text"), ::testing::ExitedWithCode(1), "error 158");
}

TEST_F(Report, TableShape) {
  EXPECT_EQ(message_entries, MSG_COUNT + 22);
  // An entry with empty text follows the last counted one.
  EXPECT_STREQ(messages[message_entries].text, "");
  EXPECT_STREQ(messages[0].text, "declaration expected");
  EXPECT_EQ(messages[0].flags, 0x15u);
  EXPECT_STREQ(messages[158].text, "internal error %d in line %d of file %s !!");
  EXPECT_EQ(messages[158].flags, 0x19u);
  EXPECT_STREQ(messages[372].text, "suspicious tarn option -O=%d - do you mean tarnd -O%d ?");
  EXPECT_STREQ(messages[374].text, "an output file must be named");
  EXPECT_EQ(messages[374].flags, 0x111u);
  for (int i = MSG_COUNT; i < MSG_STATIC_ASSERT; i++) {
    uint32_t f = messages[i].flags;
    EXPECT_TRUE(f == 0x85 || f == 0x86) << i;
  }
  // The front end's own entries are required errors.
  for (int i = MSG_STATIC_ASSERT; i < message_entries; i++) EXPECT_EQ(messages[i].flags, 0x5u) << i;
}

TEST_F(Report, DontwarnAndWarnOptions) {
  dontwarn_option("=64,65,2");
  EXPECT_TRUE(messages[64].flags & MSG_OFF);
  EXPECT_TRUE(messages[65].flags & MSG_OFF);
  EXPECT_TRUE(messages[2].flags & MSG_OFF);
  warn_option("=64");
  EXPECT_FALSE(messages[64].flags & MSG_OFF);
  // The number -1 stands for all messages that may be suppressed. Required and fatal ones keep
  // their state.
  dontwarn_option("=-1");
  EXPECT_TRUE(messages[209].flags & MSG_OFF);
  EXPECT_TRUE(messages[217].flags & MSG_OFF);  // an error
  EXPECT_FALSE(messages[54].flags & MSG_OFF);   // required
  EXPECT_FALSE(messages[12].flags & MSG_OFF);   // fatal
  warn_option("=-1");
  EXPECT_FALSE(messages[65].flags & MSG_OFF);
  EXPECT_FALSE(messages[163].flags & MSG_OFF);
}

TEST_F(Report, DontwarnFaults) {
  EXPECT_EXIT(dontwarn_option("=54"), ::testing::ExitedWithCode(1),
              "error 160: message number 54 cannot be suppressed");
  // The list is worked through in a child process, so message 64 is unchanged here whatever
  // happened before 375 was refused.
  EXPECT_EXIT(dontwarn_option("=64,375"), ::testing::ExitedWithCode(1),
              "error 159: there is no message number 375");
  EXPECT_EXIT(warn_option(""), ::testing::ExitedWithCode(1),
              "error 4: Flag <-warn> needs value");
}

TEST_F(Report, WarningStack) {
  // Message 64 starts switched off. The second argument is true to switch off and false to switch
  // on, and each pop restores the state before the matching push, last one first.
  warning_push(64, false);
  EXPECT_FALSE(messages[64].flags & MSG_OFF);
  warning_push(54, true);  // pragmas may switch off even required ones
  EXPECT_TRUE(messages[54].flags & MSG_OFF);
  warning_pop();
  EXPECT_FALSE(messages[54].flags & MSG_OFF);
  warning_pop();
  EXPECT_TRUE(messages[64].flags & MSG_OFF);
  EXPECT_EXIT(warning_pop(), ::testing::ExitedWithCode(1),
              "error 303 in line -1 of \"\": underflow of pragma popwarn");
  EXPECT_EXIT(warning_push(375, true), ::testing::ExitedWithCode(1), "error 159");
  // The stack is bounded: by the 129th push at the latest the run ends with an internal error.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 129; i++) warning_push(2, true);
      },
      ::testing::ExitedWithCode(1), "error 158");
}

TEST_F(Report, C99MakesMessagesRequired) {
  c99_message_flags();
  // Being required, these can no longer be switched off by dontwarn_option, as message 54 shows in
  // DontwarnFaults.
  for (int m : {67, 155, 156, 161}) {
    EXPECT_FALSE(messages[m].flags & MSG_OFF) << m;
    EXPECT_TRUE(messages[m].flags & MSG_REQUIRED) << m;
  }
}

}  // namespace
