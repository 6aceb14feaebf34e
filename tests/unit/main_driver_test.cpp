// The command-line scan, the settings derived from it, output names, token
// file detection and the MISRA rule states.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "main.h"

namespace {

// Runs the scan and the settings up to the input count on a fresh copy of
// the option table, and puts everything back afterwards.
class Driver : public ::testing::Test {
 protected:
  // The scan writes into global tables, so both are saved before each test. Of the messages only
  // the flags are kept, as the tests change nothing else there.
  void SetUp() override {
    std::memcpy(saved_options, options, sizeof options);
    for (int i = 0; i < message_entries; i++) saved_flags.push_back(messages[i].flags);
  }
  // Some tests also call this halfway to start a second command line from a clean state. It must
  // therefore stay repeatable: the saved copies are read but not used up. A global that a new test
  // changes has to be added here, or the change leaks into later tests.
  void TearDown() override {
    std::memcpy(options, saved_options, sizeof options);
    for (int i = 0; i < message_entries; i++) messages[i].flags = saved_flags[i];
    opt_bits = debug_flags = 0;
    whole_program = wpo = opt_size = opt_speed = ansi = no_binary_constants = false;
    c99 = true;
    unroll_size = 200;
    clist_copy_pointer = 20;
    input_name = nullptr;
    misra_version = 0;
    misra_active = false;
    std::memset(misra98_rules, 0, sizeof misra98_rules);
    std::memset(misra04_rules, 0, sizeof misra04_rules);
  }

  // Returns the number of inputs; `marks` gets the input marks.
  int scan(std::vector<std::string> args) {
    // The program name takes index 0, so the marks are shifted by one against the list a test
    // passes.
    args.insert(args.begin(), "tarn");
    // The strings live in the fixture because argv points into them and settings such as
    // input_name are read after scan returns. `storage` must not change once the pointers are
    // taken.
    storage = args;
    argv.clear();
    for (std::string &a : storage) argv.push_back(a.data());
    // As in main, argv ends with a null pointer that the count leaves out.
    argv.push_back(nullptr);
    return scan_command_line(static_cast<int>(storage.size()), argv.data(), marks);
  }
  // Goes one step further than scan: the settings are derived from the options just stored, so the
  // scan has to come first.
  void settings(std::vector<std::string> args) {
    args.insert(args.begin(), "-quiet");
    int inputs = scan(args);
    derive_settings(inputs);
  }

  // Copied as raw bytes with the size of the global table, so both arrays need the same number of
  // entries.
  Option saved_options[OPTION_SLOTS];
  std::vector<uint32_t> saved_flags;
  std::vector<std::string> storage;
  std::vector<char *> argv;
  std::vector<char> marks;
};

// The SLOT_ constants are indexes into the table. An option inserted without moving them would
// make the compiler read its neighbour; the names checked here reveal such a shift.
TEST_F(Driver, TableHoldsTheOptionsInSlotOrder) {
  EXPECT_STREQ(options[SLOT_O].name, "O");
  EXPECT_STREQ(options[SLOT_MAXERRORS].name, "maxerrors");
  EXPECT_EQ(options[SLOT_MAXERRORS].value.number, 10);
  EXPECT_STREQ(options[SLOT_RESERVE_REG].name, "reserve-reg");
  EXPECT_EQ(options[SLOT_RESERVE_REG].kind, static_cast<uint32_t>(OPT_HANDLER));
  EXPECT_STREQ(options[SLOT_HASH_SIZE].name, "hash-size");
  EXPECT_STREQ(options[SLOT_C11].name, "c11");
  EXPECT_EQ(SLOT_C11, 72);
  for (int i = USED_OPTION_SLOTS; i < OPTION_SLOTS; i++) EXPECT_EQ(options[i].name, nullptr);
}

TEST_F(Driver, ScanMarksInputsAndTakesValues) {
  // "-O=" with nothing after the sign takes the next argument as its value, so "3" is not counted
  // as an input. Only a.c is, at index 3 once the program name is in front.
  EXPECT_EQ(scan({"-O=", "3", "a.c", "-Dx=1", "-Iinc", "-o=out.s", "-deps-for-libs"}), 1);
  EXPECT_EQ(options[SLOT_O].value.number, 3);
  EXPECT_STREQ(options[SLOT_OUTPUT].value.text, "out.s");
  EXPECT_TRUE(option_given(SLOT_DEPS_FOR_LIBS));
  // An option whose name merely starts with another option's name must not set the shorter one.
  EXPECT_FALSE(option_given(SLOT_DEPS));
  EXPECT_STREQ(input_name, "a.c");
  EXPECT_EQ(marks, (std::vector<char>{0, 0, 0, 1, 0, 0, 0, 0}));
}

// Handlers are plain functions without a context argument, so their calls are collected in a
// global. Nothing here clears it; a second test using it would have to do so first.
std::string handled;
void record_rest(const char *rest) { handled += std::string("[") + rest + "]"; }

TEST_F(Driver, SharedMatchingRules) {
  // A small table of its own keeps the matching rules apart from the compiler's real options.
  Option table[4] = {{"sp", OPT_VALUE, {}}, {"no-peephole", 0, {}}, {"hook", OPT_HANDLER, {}}, {}};
  table[2].value.handler = record_rest;
  std::vector<std::string> args = {"tarn", "-spx", "-sp=27", "-no-peephole=on", "-hook",
                                   "-hook=a=b", "-sp=3"};
  std::vector<char *> av;
  for (std::string &a : args) av.push_back(a.data());
  int argc = static_cast<int>(av.size());
  int i = 1;
  // "-spx" begins with a known name, but the x after it prevents a match.
  EXPECT_FALSE(scan_option(table, 4, argc, av.data(), i));
  // Leaves i at 6, the repeated "-sp=3", which the call further down scans.
  for (i = 2; i < 6; i++) EXPECT_TRUE(scan_option(table, 4, argc, av.data(), i)) << i;
  EXPECT_EQ(table[0].value.number, 27);
  EXPECT_TRUE(table[1].kind & OPT_SET);
  // A handler gets everything after the option name, including the '=', or an empty string.
  EXPECT_EQ(handled, "[][=a=b]");  // handlers may be given more than once
  testing::internal::CaptureStderr();
  // A repeated option still counts as recognised; it draws a warning and the value 27 stays.
  EXPECT_TRUE(scan_option(table, 4, argc, av.data(), i));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning 2: Flag <-sp=3> specified more than once\n");
  EXPECT_EQ(table[0].value.number, 27);
}

TEST_F(Driver, FirstValueWins) {
  testing::internal::CaptureStderr();
  scan({"-O=1", "-O=3"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning 2: Flag <-O=3> specified more than once\n");
  EXPECT_EQ(options[SLOT_O].value.number, 1);
}

TEST_F(Driver, OptBitsAndTheOtherDriversSpelling) {
  testing::internal::CaptureStderr();
  settings({"-O=2", "a.c"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning 372: suspicious tarn option -O=2 - do you mean tarnd -O2 ?\n");
  // The spelling only causes a warning; the value is applied all the same.
  EXPECT_EQ(opt_bits, 2);
  EXPECT_FALSE(whole_program);
}

TEST_F(Driver, CrossModuleBitAllowsSeveralInputs) {
  // 16386 is 16384 + 2. The 16384 bit turns on whole_program, without which a second input is a
  // fatal error.
  settings({"-O=16386", "a.c", "b.c"});
  EXPECT_EQ(opt_bits, 16386);
  EXPECT_TRUE(whole_program);
}

TEST_F(Driver, WpoSetsAllOptimizerBits) {
  settings({"-wpo", "a.c"});
  EXPECT_TRUE(whole_program);
  // -1 has all bits set, so it includes the cross-module bit.
  EXPECT_EQ(opt_bits, -1);
}

TEST_F(Driver, SizeAndSpeedLimits) {
  // -size alone brings the unroll limit from 200 down to 0, while a limit given explicitly is
  // kept.
  settings({"-size", "-clist-copy-stack=9", "a.c"});
  EXPECT_EQ(unroll_size, 0);
  EXPECT_EQ(clist_copy_pointer, 9);
  // Without this the second run would find -size already marked as given.
  TearDown();
  settings({"-size", "-speed", "-unroll-size=50", "a.c"});
  EXPECT_EQ(unroll_size, 50);
  EXPECT_EQ(clist_copy_pointer, 256);
}

TEST_F(Driver, DialectSettings) {
  testing::internal::CaptureStderr();
  settings({"-iso", "-c89", "a.c"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning 209: ansi/iso-mode turned on\n");
  EXPECT_TRUE(ansi);
  EXPECT_TRUE(no_binary_constants);
  EXPECT_FALSE(c99);
  // The base flags alone: C89 leaves out the 0x2100 that the next test expects.
  EXPECT_EQ(pp_flags, 0x5900Fu);
  EXPECT_TRUE(messages[67].flags & MSG_OFF);
}

TEST_F(Driver, PreprocessorFlagWord) {
  settings({"-+", "-no-trigraphs", "-no-cpp-warn", "a.c"});
  // Works out to 0x5310C. The 0x100 bit is contained in 0x2100 as well, so this sum cannot show
  // which option set it.
  EXPECT_EQ(pp_flags, (0x5900Fu | 0x100 | 0x2100) & ~0x8003u);
  EXPECT_TRUE(messages[161].flags & MSG_REQUIRED);
}

// EXPECT_EXIT runs its statement in a child process, so the exit does not end the test and each
// case starts from unchanged tables. The expected texts are regular expressions.
TEST_F(Driver, CommandLineFaultsAreFatal) {
  EXPECT_EXIT(scan({"-O2"}), ::testing::ExitedWithCode(1), "error 5: Unknown Flag <-O2>");
  EXPECT_EXIT(scan({"-cmd"}), ::testing::ExitedWithCode(1), "error 3: Flag <-cmd> needs string");
  EXPECT_EXIT(scan({"-maxerrors"}), ::testing::ExitedWithCode(1),
              "error 4: Flag <-maxerrors> needs value");
  EXPECT_EXIT(settings({"a.c", "b.c"}), ::testing::ExitedWithCode(1),
              "error 1: only one input file allowed");
  EXPECT_EXIT(settings({}), ::testing::ExitedWithCode(1), "error 6: No input file");
}

// The name is cut at its last dot, even one in a directory part: "dir.x/file" becomes "dir.asm".
// Without a dot the extension is appended, and a null extension leaves the name as it is.
TEST_F(Driver, OutputNames) {
  struct { const char *input, *ext, *expected; } cases[] = {
      {"dir.x/file", "asm", "dir.asm"}, {"file", "asm", "file.asm"},
      {"a.b.c", "asm", "a.b.asm"},     {"./x.c", "dep", "./x.dep"},
      {"x.c", nullptr, "x.c"},         {"", "i", ".i"},
  };
  for (const auto &c : cases) EXPECT_STREQ(output_name(c.input, c.ext).data(), c.expected);
}

// A failed run removes the partial assembly file, but never a device or a
// pipe named as the output: run as root, "-o=/dev/null" once took /dev/null
// away. A FIFO stands in for the device (held open for reading so that
// opening it for writing does not block).
TEST_F(Driver, FailedRunRemovesOnlyARegularOutputFile) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("tarn_out_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string file = (dir / "x.s").string(), fifo = (dir / "pipe").string();
  ASSERT_TRUE(open_main_output(file.c_str(), nullptr));
  std::fclose(out);
  discard_main_output();
  EXPECT_FALSE(fs::exists(file));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // On Linux, opening a FIFO for reading and writing returns at once; opening it only for reading
  // would wait for a writer.
  int reader = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(open_main_output(fifo.c_str(), nullptr));
  std::fclose(out);
  discard_main_output();
  EXPECT_TRUE(fs::is_fifo(fifo));
  close(reader);
  // The stream is closed by now, so the global must not go on pointing to it.
  out = nullptr;
  fs::remove_all(dir);
}

// A file with the given bytes, read back from the start.
FILE *file_with(const std::string &bytes) {
  // A tmpfile disappears when it is closed, so the tests have nothing to delete.
  FILE *f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

TEST_F(Driver, TokenFileDetection) {
  FILE *c = file_with("int x;");
  EXPECT_FALSE(detect_token_file(c));
  EXPECT_EQ(std::getc(c), 'i');  // the first byte is put back
  std::fclose(c);
  FILE *empty = file_with("");
  EXPECT_FALSE(detect_token_file(empty));
  std::fclose(empty);
  // The length is needed because the mark starts with a zero byte, which would otherwise end the
  // string at once.
  FILE *t = file_with(std::string("\0TARN", 5) + "x");
  EXPECT_TRUE(detect_token_file(t));
  EXPECT_EQ(token_in, t);
  // Detection consumes the five bytes of the mark and leaves the stream at the data after it.
  EXPECT_EQ(std::getc(t), 'x');
  std::fclose(t);
  // TearDown does not cover these two globals, so they are reset here.
  token_in = nullptr;
  input_pos.from_token_file = false;
  // Differs from the mark only in its last byte: a file that starts like a token file is a fatal
  // error, not C source.
  EXPECT_EXIT(detect_token_file(file_with(std::string("\0TARX", 5))),
              ::testing::ExitedWithCode(1), "^ 300: corrupted special object\naborting...");
}

// The 2004 table is flat with 17 places per chapter, and both numbers count from 1: rule 12.3 is
// at 11 * 17 + 2 = 189.
int rule04(int chapter, int rule) { return misra04_rules[(chapter - 1) * 17 + (rule - 1)]; }

TEST_F(Driver, MisraSelection) {
  // The exclusion comes before the edition on purpose: turning on all rules must not overwrite a
  // -1 already set. A state of 1 warns, -1 is switched off and 0 is untouched.
  settings({"-misradontwarn=12.3", "-misra=2004", "a.c"});
  EXPECT_TRUE(misra_active);
  EXPECT_EQ(misra_version, 2004);
  EXPECT_EQ(rule04(12, 3), -1);
  EXPECT_EQ(rule04(12, 2), 1);
  EXPECT_EQ(rule04(21, 1), 1);
  EXPECT_EQ(rule04(7, 2), 0);  // not a rule of the edition
  EXPECT_EQ(misra98_rules[0], 0);
}

TEST_F(Driver, MisraWarnSetsTheEdition) {
  // Rule n of 1998 is at index n - 1, and its number may follow a colon or a space.
  scan({"-misrawarn=misra98rule:5", "-misrawarn=misra98rule 127", "-misradontwarn=misra98rule:6"});
  EXPECT_TRUE(misra_active);
  EXPECT_EQ(misra_version, 1998);
  EXPECT_EQ(misra98_rules[4], 1);
  EXPECT_EQ(misra98_rules[126], 1);
  EXPECT_EQ(misra98_rules[5], -1);
  TearDown();
  // Switching rules off neither chooses an edition nor activates the checks. A chapter without a
  // rule number covers its whole row of 17, and 20.1 right behind it stays 0.
  scan({"-misradontwarn=chapter19"});
  EXPECT_EQ(misra_version, 0);
  EXPECT_FALSE(misra_active);
  EXPECT_EQ(rule04(19, 1), -1);
  EXPECT_EQ(rule04(19, 17), -1);
  EXPECT_EQ(rule04(20, 1), 0);
}

// Runs the settings step too, so a fault may come from either the scan or the step after it. A
// chapter that does not exist is reported as rule 0 of that chapter, as in 22.0.
TEST_F(Driver, MisraFaults) {
  struct { std::vector<std::string> args; const char *text; } cases[] = {
      {{"-misra=1999", "a.c"}, "error 328: Wrong MISRA version \\(1999\\) specified for flag -misra"},
      {{"-misrawarn=misra98rule:5", "-misra=2004", "a.c"}, "error 328: .*\\(2004\\)"},
      {{"-misrawarn=chapter22"}, "error 330: No such MISRA 2004 Rule\\(22.0\\)"},
      {{"-misrawarn=12.0"}, "error 330: No such MISRA 2004 Rule\\(12.0\\)"},
      {{"-misrawarn=3"}, "error 327: Flag <-misrawarn>: syntax error"},
      {{"-misrawarn=misra98rule"}, "error 327"},
      {{"-misrawarn"}, "error 4: Flag <-misrawarn> needs value"},
      {{"-misradontwarn=misra98rule:0"}, "error 329: No such MISRA 1998 Rule \\(0\\)"},
  };
  for (const auto &c : cases)
    EXPECT_EXIT(settings(c.args), ::testing::ExitedWithCode(1), c.text) << c.args[0];
}

}  // namespace
