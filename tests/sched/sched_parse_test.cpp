// Line classification: which lines move, and what each movable one reads,
// writes and costs.
#include <gtest/gtest.h>

#include <sstream>

#include "sched_test_util.h"

namespace {

// "1 14 cc flags mem" -> the resource set.
ResSet res(const char *names) {
  // Words are split at white space, so "" gives the empty set. A word other than the three names
  // must be a register number, because std::stoi throws on text without a leading number.
  ResSet s;
  std::istringstream in(names);
  for (std::string w; in >> w;) {
    if (w == "cc") s.set(RES_CC);
    else if (w == "flags") s.set(RES_FLAGS);
    else if (w == "mem") s.set(MEM);
    else s.set(std::stoi(w));
  }
  return s;
}

// A fresh SchedRun for each call keeps the mode of one table row from leaking into the next;
// `setcc` has the effect of an earlier "# setcc" line. What parse_insn changes in the run is lost
// on return, so a test that checks the run has to call parse_insn itself.
SchedInsn parse(const std::string &text, int setcc = 0) {
  SchedRun run;
  run.setcc = setcc;
  SchedInsn slot;
  slot.text = text;
  parse_insn(run, slot);
  return slot;
}

// `uses` and `modifies` are in the notation of res(). They are wider than plain reads and writes:
// "moveq 3,r1" lists r1 as used although a constant replaces it, and "store r2,(r1)" lists its
// address register r1 as modified beside mem.
struct MovableCase {
  const char *line;
  unsigned latency;
  const char *uses;
  const char *modifies;
};

// The flags column follows the processor: every ALU instruction except addqt
// and subqt writes the condition codes; moves, loads, stores and div do not.
const MovableCase movable_cases[] = {
    {"\tmovei\tl5,r3\n", 3, "", "3"},
    {"\tmovei\t#123456,r3\n", 3, "", "3"},
    {"\tmovei\tl5-(((l5-l3)&0xffffff00)==((l5-l3)&0xffffff00))*2,r30\n", 3, "", "30"},
    {"\tmove\tr1,r2\n", 2, "1", "2"},
    {"\tadd\tr1,r2\n", 3, "1 2", "2 cc flags"},
    {"add r1,r2\n", 3, "1 2", "2 cc flags"},
    {"\tadd\tr1,r2\r\n", 3, "1 2", "2 cc flags"},
    {"\tsub\tr31,r0\n", 3, "31 0", "0 cc flags"},
    {"\tcmp\tr1,r2\n", 3, "1 2", "cc"},
    {"\taddc\tr1,r2\n", 3, "1 2 cc", "2 cc flags"},
    {"\tsubc\tr3,r4\n", 3, "3 4 cc", "4 cc flags"},
    {"\tdiv\tr1,r2\n", 18, "1 2", "2 flags"},
    {"\tmoveta\tr1,r2\n", 3, "1 2", "2 flags"},
    {"\tcmpq\t0,r5 ;tst\n", 3, "5", "cc"},
    {"\tcmpq\t-16,r5\n", 3, "5", "cc"},
    {"\taddq\t4,r5\n", 3, "5", "5 cc"},
    {"\tsubq\t4,r26\n", 3, "26", "26 cc"},
    {"\tshlq\t24,r4\n", 3, "4", "4 cc"},
    {"\taddqt\t32,r5\n", 3, "5", "5"},
    {"\tsubqt\t4,r5\n", 3, "5", "5"},
    {"\tmoveq\t3,r1\n", 2, "1", "1"},
    {"\tload\t(r1),r2\n", 4, "1 mem", "2"},
    {"\tloadb\t(r1),r2\n", 4, "1 mem", "2"},
    {"\tload\t(r14+2),r2\n", 6, "14 mem", "2"},
    {"\tload\t(r15+r5),r2\n", 6, "15 5 mem", "2"},
    {"\tstore\tr2,(r1)\n", 4, "2 1", "1 mem"},
    {"\tstorew\tr2,(r1)\n", 4, "2 1", "1 mem"},
    {"\tstore\tr2,(r15+3)\n", 6, "2 15", "15 mem"},
    {"\tstore\tr3,(r14+r5)\n", 6, "3 14 5", "14 mem"},
    {"\tneg\tr3\n", 3, "3", "3 cc"},
    {"\tnot\tr3 ;x\n", 3, "3", "3 cc"},
};

TEST(SchedParse, MovableInstructions) {
  for (const MovableCase &c : movable_cases) {
    SCOPED_TRACE(c.line);
    SchedInsn s = parse(c.line);
    EXPECT_FALSE(s.is_barrier());
    EXPECT_EQ(s.pipelines, 1u);
    EXPECT_EQ(s.latency, c.latency);
    // The sets must match exactly: a resource too many fails just as a missing one does.
    EXPECT_EQ(s.uses, res(c.uses));
    EXPECT_EQ(s.modifies, res(c.modifies));
  }
}

// Registers written without being read: the processor does not wait for an
// older load or div of them before such a write.
TEST(SchedParse, OverwrittenRegisters) {
  // The expected registers are not simply `modifies` without `uses`: "moveq 3,r1" has r1 in both
  // sets in the table above and still overwrites it here. A register whose old value the line
  // needs drops out, so "load (r14+r2),r2" gives the empty set, r2 being part of the address.
  const std::pair<const char *, const char *> cases[] = {
      {"\tmove\tr1,r2\n", "2"},       {"\tmove\tr2,r2\n", ""},
      {"\tmoveq\t3,r1\n", "1"},       {"\tmovei\tl5,r3\n", "3"},
      {"\tmtoi\tr1,r2\n", "2"},       {"\tnormi\tr1,r2\n", "2"},
      {"\tload\t(r1),r2\n", "2"},     {"\tload\t(r2),r2\n", ""},
      {"\tload\t(r14+r2),r2\n", ""},  {"\tadd\tr1,r2\n", ""},
      {"\tdiv\tr1,r2\n", ""},         {"\taddq\t1,r2\n", ""},
      {"\tstore\tr1,(r2)\n", ""},
  };
  for (const auto &[line, regs] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(parse(line).overwrites, res(regs));
  }
}

// Lines that no instruction may cross, including instructions the resource
// sets cannot describe and operand texts that are not read completely.
const char *const barrier_cases[] = {
    "\tnop\n",
    "\tnop ;bds\n",
    "\tmove\tpc,r27\n",
    "\tjr\tnz,l5\n",
    "\tjr\tpl ,l5\n",
    "\tjump\t(r30)\n",
    "\tjump\tt,(r1)\n",
    "# barrier\n",
    "# r5\n",
    "; r5\n",
    "# stacksize=0+??\n",
    "\t.text\n",
    "\t.p2alignw 2,0xe400\n",
    "_main:\n",
    "lx:\n",
    "\n",
    "\t\n",
    "\tadd\tR1,r2\n",
    "\tmoveta\tr1,R2\n",
    "\tadd\tr1, r2\n",
    "\tadd\tr1,r2x\n",
    "\tadd\tr1,r2,r3\n",
    "\tadd\tr64,r2\n",
    "\tadd\tr-1,r2\n",
    "\taddq\t#4,r1\n",
    "\tmoveq\t0x10,r1\n",
    "\tmovei\t5,r3+1\n",
    "\tload\t(r1)+4,r2\n",
    "\tstore\tr3,(r14+r5)x\n",
    "\tstore\tr3,(r14+r5\n",
    "\timultn\tr1,r2\n",
    "\timacn\tr3,r4\n",
    "\tresmac\tr5\n",
    "\tmmult\tr0,r8\n",
    "\tloadp\t(r1),r2\n",
    "\tRESMAC\tr5\n",
    "\tImultn\tr1,r2\n",
    "\taaaaaaaaaaaaaaaaaaaaaaaaaaa\tr1,r2\n",
    "\x01\x02\xff\xfe r1\n",
};

// Many rows are one step away from a movable line: "add r1, r2" differs from an accepted one just
// by the space after the comma. Nothing is said here about the resource sets, which a barrier can
// still fill, as the move pc test below shows.
TEST(SchedParse, Barriers) {
  for (const char *line : barrier_cases) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(parse(line).is_barrier());
  }
}

TEST(SchedParse, LabelKeepsItsNumber) {
  SchedInsn s = parse("l123:\n");
  // The mask leaves room for other flag bits beside SI_LABEL.
  EXPECT_EQ(s.flags & SI_LABEL, SI_LABEL);
  EXPECT_EQ(s.label, 123u);
}

// This line is a barrier in the table above, yet the register it writes and its latency must still
// be recorded.
TEST(SchedParse, MovePcModifiesItsRegister) {
  SchedInsn s = parse("\tmove\tpc,r27\n");
  EXPECT_EQ(s.modifies, res("27"));
  EXPECT_EQ(s.latency, 2u);
}

// Both lines go through the same SchedRun because the mode is kept there. The "# setcc 0" line is
// read while the mode is 1, so the last check sees a real change and not the initial value.
TEST(SchedParse, SetccLineSetsTheMode) {
  SchedRun run;
  SchedInsn s;
  s.text = "# setcc 1\n";
  parse_insn(run, s);
  EXPECT_TRUE(s.is_barrier());
  EXPECT_EQ(run.setcc, 1);
  // Start from an empty slot, so that nothing found in the first line is left for the second.
  s = SchedInsn();
  s.text = "# setcc 0\n";
  parse_insn(run, s);
  EXPECT_EQ(run.setcc, 0);
}

// Under "# setcc 1" even instructions that keep the flags are taken to write
// the condition codes; plain moves and the flag-preserving quick forms are not.
TEST(SchedParse, SetccModeAddsConditionCodes) {
  // Against the table for mode 0 only cc is added: moveq goes from "1" to "1 cc", div from "2
  // flags" to "2 cc flags".
  EXPECT_EQ(parse("\tmoveq\t3,r1\n", 1).modifies, res("1 cc"));
  EXPECT_EQ(parse("\tdiv\tr1,r2\n", 1).modifies, res("2 cc flags"));
  EXPECT_EQ(parse("\tmove\tr1,r2\n", 1).modifies, res("2"));
  EXPECT_EQ(parse("\taddqt\t1,r2\n", 1).modifies, res("2"));
  EXPECT_EQ(parse("\tmovei\tl1,r2\n", 1).modifies, res("2"));
  EXPECT_EQ(parse("\tload\t(r1),r2\n", 1).modifies, res("2"));
}

TEST(SchedParse, LongLinesAreReadWhole) {
  // The first line has 1 + 5000 characters and its newline, which makes the 5002 expected below.
  std::string text = "#" + std::string(5000, 'x') + "\n\tadd\tr1,r2\n";
  std::FILE *f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  std::string line;
  ASSERT_TRUE(read_line(f, line));
  EXPECT_EQ(line.size(), 5002u);
  ASSERT_TRUE(read_line(f, line));
  EXPECT_EQ(line, "\tadd\tr1,r2\n");
  // The text ends with a newline, and that must not produce one more, empty line.
  EXPECT_FALSE(read_line(f, line));
  std::fclose(f);
}

TEST(SchedParse, ReadLineKeepsNulBytesAndAMissingNewline) {
  // The length is passed because a plain C string would end at the NUL: a, NUL, b, newline and
  // "last" make 8 bytes.
  std::string text("a\0b\nlast", 8);
  std::FILE *f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  std::string line;
  ASSERT_TRUE(read_line(f, line));
  EXPECT_EQ(line, std::string("a\0b\n", 4));
  ASSERT_TRUE(read_line(f, line));
  // A last line without a newline still counts as a line, and no newline is added to it.
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(read_line(f, line));
  std::fclose(f);
}

}  // namespace
