// Whole files through the main loop: the order each window is written in.
#include <gtest/gtest.h>

#include "sched_test_util.h"

namespace {

struct OrderCase {
  const char *name;
  std::string input;
  std::string expected;
};

// Each expected order was worked out by hand from the readiness and choice
// rules; where the input is expected unchanged, a wrong dependence would move
// a line, as the comment says.
const OrderCase order_cases[] = {
    {"two loads are written before the adds that use them",
     lines({"\tload\t(r1),r2", "\tadd\tr2,r5", "\tload\t(r3),r4", "\tadd\tr4,r6"}),
     lines({"\tload\t(r1),r2", "\tload\t(r3),r4", "\tadd\tr2,r5", "\tadd\tr4,r6"})},
    {"two loads already first stay first",
     lines({"\tload\t(r1),r2", "\tload\t(r3),r4", "\tadd\tr2,r5", "\tadd\tr4,r6"}),
     lines({"\tload\t(r1),r2", "\tload\t(r3),r4", "\tadd\tr2,r5", "\tadd\tr4,r6"})},
    // Without the index register among its uses the store (latency 6) would go first.
    {"an indexed store stays after the computation of its index",
     lines({"\tadd\tr2,r5", "\tstore\tr6,(r14+r5)"}),
     lines({"\tadd\tr2,r5", "\tstore\tr6,(r14+r5)"})},
    {"an indexed store waits for its index but not for unrelated work",
     lines({"\tload\t(r1),r5", "\tstore\tr6,(r14+r5)", "\tmoveq\t1,r7"}),
     lines({"\tload\t(r1),r5", "\tmoveq\t1,r7", "\tstore\tr6,(r14+r5)"})},
    // The addc would be ready in cycle 2 if it did not read the compare's flags.
    {"cmp then addc keeps its order",
     lines({"\tload\t(r7),r1", "\tcmp\tr1,r2", "\taddc\tr3,r4"}),
     lines({"\tload\t(r7),r1", "\tcmp\tr1,r2", "\taddc\tr3,r4"})},
    {"barrier lines with % are copied unchanged in place",
     lines({"\tadd\tr1,r2", "\t.ascii\t\"%d%s%%n\"", "\tload\t(r3),r4", "# 100% %s done",
            "\tadd\tr4,r5", "\tload\t(r6),r7"}),
     lines({"\tadd\tr1,r2", "\t.ascii\t\"%d%s%%n\"", "\tload\t(r3),r4", "# 100% %s done",
            "\tload\t(r6),r7", "\tadd\tr4,r5"})},
    {"labels and directives only are copied unchanged",
     lines({"\t.text", "\t.align\t2", "\t.global\t_f", "_f:", "l1:", "# barrier", "\t.4byte\t0",
            "l22:"}),
     lines({"\t.text", "\t.align\t2", "\t.global\t_f", "_f:", "l1:", "# barrier", "\t.4byte\t0",
            "l22:"})},
    // The moveq is ready in cycle 2, before the add; under "# setcc 1" it
    // writes the condition codes too and stays behind the add.
    {"without setcc a move overtakes an ALU instruction",
     lines({"\tload\t(r3),r4", "\tadd\tr4,r5", "\tmoveq\t7,r6"}),
     lines({"\tload\t(r3),r4", "\tmoveq\t7,r6", "\tadd\tr4,r5"})},
    {"setcc 1 keeps ALU instructions in order",
     lines({"# setcc 1", "\tload\t(r3),r4", "\tadd\tr4,r5", "\tmoveq\t7,r6"}),
     lines({"# setcc 1", "\tload\t(r3),r4", "\tadd\tr4,r5", "\tmoveq\t7,r6"})},
    {"setcc 0 switches the mode off again",
     lines({"# setcc 1", "# setcc 0", "\tload\t(r3),r4", "\tadd\tr4,r5", "\tmoveq\t7,r6"}),
     lines({"# setcc 1", "# setcc 0", "\tload\t(r3),r4", "\tmoveq\t7,r6", "\tadd\tr4,r5"})},
    // The branch after the window tests the flags of the last flag-setting
    // instruction: the add must not overtake the compare (or the subq).
    {"a compare stays after the ALU instruction before it",
     lines({"\tload\t(r7),r8", "\tadd\tr8,r4", "\tcmp\tr1,r2", "\tjr\tnz,l3", "\tnop"}),
     lines({"\tload\t(r7),r8", "\tadd\tr8,r4", "\tcmp\tr1,r2", "\tjr\tnz,l3", "\tnop"})},
    {"quick and one-register ALU instructions keep the flags' order",
     lines({"\tload\t(r7),r26", "\tsubq\t4,r26", "\tadd\tr3,r4", "\tload\t(r9),r10", "\tneg\tr10",
            "\tnot\tr11", "\tjr\tnz,l3", "\tnop"}),
     lines({"\tload\t(r7),r26", "\tload\t(r9),r10", "\tsubq\t4,r26", "\tadd\tr3,r4", "\tneg\tr10",
            "\tnot\tr11", "\tjr\tnz,l3", "\tnop"})},
    // Unmended, the load would be written first, into the delay slot.
    {"the delay slot of a jump stays in place",
     lines({"\tjump\t(r30)", "\taddq\t6,r27", "\tload\t(r1),r2", "# barrier"}),
     lines({"\tjump\t(r30)", "\taddq\t6,r27", "\tload\t(r1),r2", "# barrier"})},
    {"the delay slot stays in place after a jump in capitals",
     lines({"\tJUMP\t(r30)", "\taddq\t6,r27", "\tload\t(r1),r2"}),
     lines({"\tJUMP\t(r30)", "\taddq\t6,r27", "\tload\t(r1),r2"})},
    {"the delay slot stays in place after a comment line",
     lines({"\tjr\tt,l5", "# slot", "\tmoveq\t1,r3", "\tload\t(r1),r2"}),
     lines({"\tjr\tt,l5", "# slot", "\tmoveq\t1,r3", "\tload\t(r1),r2"})},
    // Unmended, the move pc would be ready in cycle 2, before the add.
    {"move pc stays directly before its jump",
     lines({"\tload\t(r1),r5", "\tadd\tr5,r6", "\tmove\tpc,r27", "\tjump\t(r30)", "\taddq\t6,r27",
            "# barrier"}),
     lines({"\tload\t(r1),r5", "\tadd\tr5,r6", "\tmove\tpc,r27", "\tjump\t(r30)", "\taddq\t6,r27",
            "# barrier"})},
    // The load's 9 ticks lead; then the addq's 2 beat the movei's 1.
    {"nothing moves across move pc",
     lines({"\tmove\tpc,r27", "\tmovei\t_f,r30", "\tload\t(r1),r2", "\taddq\t10,r27", "\tjump\t(r30)",
            "\tnop", "\tnop"}),
     lines({"\tmove\tpc,r27", "\tload\t(r1),r2", "\taddq\t10,r27", "\tmovei\t_f,r30", "\tjump\t(r30)",
            "\tnop", "\tnop"})},
    {"a last line without a newline stays last",
     std::string("\tadd\tr3,r4\n\tload\t(r1),r2"), std::string("\tadd\tr3,r4\n\tload\t(r1),r2")},
    {"an empty file gives an empty file", "", ""},
};

// Chains in ticks, code in main memory: a load delivers after 9, an ALU
// result after 2, a move's after 1, a store's result counts 1.
const OrderCase priority_cases[] = {
    // moveq 1+12, add r3,r4 2+10, ... add r8,r9 2; the load 9 plus 1 for
    // the store that reads it. The load is written once it heads the longest
    // chain left, and before the equal add r4,r5 as the earlier line.
    {"the head of the longest chain goes first, not the longest latency",
     lines({"\tload\t(r1),r2", "\tmoveq\t1,r3", "\tadd\tr3,r4", "\tadd\tr4,r5", "\tadd\tr5,r6",
            "\tadd\tr6,r7", "\tadd\tr7,r8", "\tadd\tr8,r9", "\tstore\tr2,(r10)"}),
     lines({"\tmoveq\t1,r3", "\tadd\tr3,r4", "\tload\t(r1),r2", "\tadd\tr4,r5", "\tadd\tr5,r6",
            "\tadd\tr6,r7", "\tadd\tr7,r8", "\tadd\tr8,r9", "\tstore\tr2,(r10)"})},
    // The quotient takes 18 ticks, 5 instructions from main memory; the
    // moves before it in the file fill part of the wait.
    {"div is started first and its wait filled",
     lines({"\tmove\tr1,r2", "\tmove\tr2,r3", "\tdiv\tr4,r5", "\tmove\tr5,r6"}),
     lines({"\tdiv\tr4,r5", "\tmove\tr1,r2", "\tmove\tr2,r3", "\tmove\tr5,r6"})},
    // From main memory the fetch of the next instruction covers an ALU
    // result; in local RAM the reader waits a cycle, which the moveq fills.
    // ".text" switches back to main memory.
    {"code in local RAM fills the wait for an ALU result",
     lines({"\t.section\t\".gpu\",\"acrwx\"", "\tadd\tr1,r2", "\tadd\tr2,r3", "\tmoveq\t5,r9", "\t.text",
            "\tadd\tr1,r2", "\tadd\tr2,r3", "\tmoveq\t5,r9"}),
     lines({"\t.section\t\".gpu\",\"acrwx\"", "\tadd\tr1,r2", "\tmoveq\t5,r9", "\tadd\tr2,r3", "\t.text",
            "\tadd\tr1,r2", "\tadd\tr2,r3", "\tmoveq\t5,r9"})},
    {"a section in DSP RAM is local too",
     lines({"\t.section\t.dsp", "\tadd\tr1,r2", "\tadd\tr2,r3", "\tmoveq\t5,r9"}),
     lines({"\t.section\t.dsp", "\tadd\tr1,r2", "\tmoveq\t5,r9", "\tadd\tr2,r3"})},
};

// A load or div result lands late and the processor does not hold back a
// plain write of the same register: such a write must not come closer to
// it than in the input.
const OrderCase late_write_cases[] = {
    // Unmended: load, move (its chain to the second load is 10), load,
    // add, add: the first load's result would land on the moved value and
    // the second load would read from the wrong address.
    {"a move into a loaded register keeps its distance",
     lines({"\tload\t(r1),r2", "\tadd\tr3,r4", "\tadd\tr4,r5", "\tmove\tr6,r2", "\tload\t(r2),r7"}),
     lines({"\tload\t(r1),r2", "\tadd\tr3,r4", "\tadd\tr4,r5", "\tmove\tr6,r2", "\tload\t(r2),r7"})},
    {"a move over a quotient keeps its distance",
     lines({"\tdiv\tr1,r2", "\tadd\tr3,r4", "\tmove\tr6,r2", "\tload\t(r2),r7"}),
     lines({"\tdiv\tr1,r2", "\tadd\tr3,r4", "\tmove\tr6,r2", "\tload\t(r2),r7"})},
    // Unmended, the move would be written first in its window.
    {"a write after a label keeps its distance to a load before it",
     lines({"\tload\t(r1),r2", "l1:", "\tadd\tr3,r4", "\tadd\tr4,r5", "\tmove\tr6,r2", "\tload\t(r2),r7"}),
     lines({"\tload\t(r1),r2", "l1:", "\tadd\tr3,r4", "\tadd\tr4,r5", "\tmove\tr6,r2", "\tload\t(r2),r7"})},
    {"a write after a delay slot keeps its distance to the load in it",
     lines({"\tjr\tnz,l1", "\tload\t(r1),r2", "\tadd\tr3,r4", "\tmove\tr6,r2", "\tload\t(r2),r7"}),
     lines({"\tjr\tnz,l1", "\tload\t(r1),r2", "\tadd\tr3,r4", "\tmove\tr6,r2", "\tload\t(r2),r7"})},
    // A reader waits for the result, so the write after it may move up.
    {"a write after a reader of the loaded register is free",
     lines({"\tload\t(r1),r2", "\tadd\tr2,r4", "\tadd\tr4,r5", "\tadd\tr5,r8", "\tmove\tr6,r9",
            "\tload\t(r9),r7"}),
     lines({"\tload\t(r1),r2", "\tmove\tr6,r9", "\tload\t(r9),r7", "\tadd\tr2,r4", "\tadd\tr4,r5",
            "\tadd\tr5,r8"})},
    // Unread in its window, the loaded register may be overwritten right
    // after the window: the load stays ahead of everything after it, where
    // unmended it would sink below the first three links of the chain.
    {"a load unread in its window does not sink",
     lines({"\tload\t(r1),r2", "\tmoveq\t1,r3", "\tadd\tr3,r4", "\tadd\tr4,r5", "\tadd\tr5,r6",
            "\tadd\tr6,r7", "\tadd\tr7,r8", "\tadd\tr8,r9", "l1:", "\tmoveq\t0,r2"}),
     lines({"\tload\t(r1),r2", "\tmoveq\t1,r3", "\tadd\tr3,r4", "\tadd\tr4,r5", "\tadd\tr5,r6",
            "\tadd\tr6,r7", "\tadd\tr7,r8", "\tadd\tr8,r9", "l1:", "\tmoveq\t0,r2"})},
};

TEST(SchedOrder, CriticalPathPriority) {
  for (const OrderCase &c : priority_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(schedule_text(c.input), c.expected);
  }
}

TEST(SchedOrder, LateResultsAreNotOverwritten) {
  for (const OrderCase &c : late_write_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(schedule_text(c.input), c.expected);
  }
}

TEST(SchedOrder, EdgeCases) {
  for (const OrderCase &c : order_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(schedule_text(c.input), c.expected);
  }
}

// 127 addqt on one register form a chain of 2 ticks per link; an independent
// load behind them (9 ticks from main memory) overtakes the links whose
// chain is shorter than that, the last four, while it shares their window,
// and stays last once the window is full.
std::string chain_then_load(int chain) {
  std::string s;
  for (int k = 1; k <= chain; ++k) s += "\taddqt\t1,r1 ;" + std::to_string(k) + "\n";
  return s;
}

TEST(SchedOrder, WindowHoldsAtMost128Instructions) {
  const std::string load = "\tload\t(r2),r3\n";
  std::string tail;
  for (int k = 124; k <= 127; ++k) tail += "\taddqt\t1,r1 ;" + std::to_string(k) + "\n";
  EXPECT_EQ(schedule_text(chain_then_load(127) + load), chain_then_load(123) + load + tail);
  EXPECT_EQ(schedule_text(chain_then_load(128) + load), chain_then_load(128) + load);
}

TEST(SchedOrder, FullWindowIsAnnounced) {
  SchedRun run;
  run.debug = DEBUG_BARRIERS;
  run.trace = std::tmpfile();
  schedule_text(chain_then_load(128) + "\tload\t(r2),r3\n", &run);
  std::rewind(run.trace);
  char buf[256] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, run.trace);
  std::fclose(run.trace);
  EXPECT_EQ(std::string(buf, n), "MAX_INS reached: \taddqt\t1,r1 ;128\n");
}

// A comment of exactly one read piece followed on the same line by an
// instruction: read in pieces, the instruction would move onto other lines.
TEST(SchedOrder, LongLinesStayWhole) {
  std::string comment = "#" + std::string(PIECE_CHARS - 1, 'x') + "\tadd\tr1,r2\n";
  std::string input = "\tadd\tr3,r4\n" + comment + "\tadd\tr5,r6\n\tload\t(r7),r8\n";
  std::string expected = "\tadd\tr3,r4\n" + comment + "\tload\t(r7),r8\n\tadd\tr5,r6\n";
  EXPECT_EQ(schedule_text(input), expected);
}

// One line of three megabytes of every byte value but the newline.
TEST(SchedOrder, MegabyteLinesAndBinaryBytesAreCopied) {
  std::string garbage(3u << 20, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 7919u % 255u + 11u);
  std::string input = "\tload\t(r1),r2\n" + garbage + "\n\tadd\tr3,r4\n\tload\t(r5),r6\n" + garbage;
  std::string expected = "\tload\t(r1),r2\n" + garbage + "\n\tload\t(r5),r6\n\tadd\tr3,r4\n" + garbage;
  std::string output = schedule_text(input);
  ASSERT_EQ(output.size(), expected.size());
  EXPECT_TRUE(output == expected);  // not EXPECT_EQ: its report of a difference is quadratic
}

}  // namespace
