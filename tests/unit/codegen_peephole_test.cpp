// The assembly peephole on the emitter's window: redundant tests, flag
// tracking, delay-slot filling and inline regions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machines/jrisc/gen.h"
#include "machines/jrisc/machine.h"
#include "tarn.h"

namespace {

// Pushes the lines through asm_emit one at a time with jrisc_peephole installed, then returns what
// reached the file. Rewrites can reach back over earlier lines because the peephole works on a
// window of emitted lines.
std::string run_lines(const std::vector<const char *> &lines) {
  asm_init();
  reset_peephole();
  asm_peephole = jrisc_peephole;
  FILE *f = tmpfile();
  for (const char *l : lines) asm_emit(f, "%s", l);
  // Lines may still be held in the window here, so the flush has to come before the hook is
  // cleared and the file is read.
  asm_flush(f);
  // The hook is global, and clearing it keeps the peephole from acting on whatever is emitted
  // after this call.
  asm_peephole = nullptr;
  rewind(f);
  std::string text;
  for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
  fclose(f);
  return text;
}

// Each entry of `in` is one emitted line with its newline, while `out` is the whole resulting text
// joined together.
struct Case {
  const char *name;
  std::vector<const char *> in;
  const char *out;
};

// A compare marked ";tst" may be dropped and a nop marked ";bds" may be replaced; where such a
// line stays outside an inline region, its marker is stripped. A filled slot is followed by "#
// barrier": add, jr t, nop ;bds becomes jr t, add, # barrier.
const Case kCases[] = {
    {"test after the add of the same register disappears",
     {"\tadd\tr1,r5\n", "\tcmpq\t0,r5 ;tst\n", "\tjr\tnz,l2\n"},
     "\tadd\tr1,r5\n\tjr\tnz,l2\n"},
    {"test of another register stays, without its comment",
     {"\tadd\tr1,r5\n", "\tcmpq\t0,r6 ;tst\n"},
     "\tadd\tr1,r5\n\tcmpq\t0,r6\n"},
    {"moveq into the register clears the tracking",
     {"\tadd\tr1,r5\n", "\tmoveq\t3,r5\n", "\tcmpq\t0,r5 ;tst\n"},
     "\tadd\tr1,r5\n\tmoveq\t3,r5\n\tcmpq\t0,r5\n"},
    {"a load into the register clears the tracking",
     {"\tsub\tr1,r5\n", "\tload\t(r2),r5\n", "\tcmpq\t0,r5 ;tst\n"},
     "\tsub\tr1,r5\n\tload\t(r2),r5\n\tcmpq\t0,r5\n"},
    {"a store keeps the tracking",
     {"\tsubq\t1,r5\n", "\tstore\tr5,(r2)\n", "\tcmpq\t0,r5 ;tst\n"},
     "\tsubq\t1,r5\n\tstore\tr5,(r2)\n"},
    {"a compare of another register changes the flags",
     {"\tadd\tr1,r5\n", "\tcmpq\t3,r6\n", "\tcmpq\t0,r5 ;tst\n"},
     "\tadd\tr1,r5\n\tcmpq\t3,r6\n\tcmpq\t0,r5\n"},
    {"btst sets only Z of one bit",
     {"\tbtst\t0,r5\n", "\tcmpq\t0,r5 ;tst\n"},
     "\tbtst\t0,r5\n\tcmpq\t0,r5\n"},
    {"a label between clears the tracking",
     {"\tadd\tr1,r5\n", "l3:\n", "\tcmpq\t0,r5 ;tst\n"},
     "\tadd\tr1,r5\nl3:\n\tcmpq\t0,r5\n"},
    {"a plain compare with 0 always stays",
     {"\tsub\tr1,r5\n", "\tcmpq\t0,r5\n"},
     "\tsub\tr1,r5\n\tcmpq\t0,r5\n"},
    {"a flag-setting add is not moved behind a conditional jr",
     {"\tadd\tr1,r5\n", "\tjr\tnz,l2\n", "\tnop ;bds\n"},
     "\tadd\tr1,r5\n\tjr\tnz,l2\n\tnop\n"},
    {"the add moves behind an unconditional jr",
     {"\tadd\tr1,r5\n", "\tjr\tt,l2\n", "\tnop ;bds\n"},
     "\tjr\tt,l2\n\tadd\tr1,r5\n# barrier\n"},
    {"a load moves behind a conditional jr",
     {"\tload\t(r2),r7\n", "\tjr\tnz,l2\n", "\tnop ;bds\n"},
     "\tjr\tnz,l2\n\tload\t(r2),r7\n# barrier\n"},
    {"the epilogue's sp adjustment fills the return's slot",
     {"\taddq\t4,r26\n", "\tjump\t(r27)\n", "\tnop ;bds\n"},
     "\tjump\t(r27)\n\taddq\t4,r26\n# barrier\n"},
    {"an instruction writing the jump's register stays before it",
     {"\tload\t(r26),r27\n", "\tjump\t(r27)\n", "\tnop ;bds\n"},
     "\tload\t(r26),r27\n\tjump\t(r27)\n\tnop\n"},
    {"a candidate using r28 stays before a jr",
     {"\tmove\tr28,r3\n", "\tjr\tt,l2\n", "\tnop ;bds\n"},
     "\tmove\tr28,r3\n\tjr\tt,l2\n\tnop\n"},
    {"movei never goes into a delay slot",
     {"\tmovei\tl5,r30\n", "\tjump\tt,(r30)\n", "\tnop ;bds\n"},
     "\tmovei\tl5,r30\n\tjump\tt,(r30)\n\tnop\n"},
    {"an older delay-slot instruction is not moved again",
     {"\tjr\tt,l1\n", "\tmove\tr1,r2\n", "\tjr\tt,l2\n", "\tnop ;bds\n"},
     "\tjr\tt,l1\n\tmove\tr1,r2\n\tjr\tt,l2\n\tnop\n"},
    {"inline regions are left alone",
     {";startinline\n", "\tadd\tr1,r5\n", "\tcmpq\t0,r5 ;tst\n", ";endinline\n"},
     ";startinline\n\tadd\tr1,r5\n\tcmpq\t0,r5 ;tst\n;endinline\n"},
};

TEST(CodegenPeephole, Cases) {
  // The cases share this single assertion, so the name in the message is what tells a failing one
  // apart.
  for (const Case &c : kCases) EXPECT_EQ(run_lines(c.in), c.out) << c.name;
}

// With the option set, the lines come through unchanged even though run_lines installs the hook,
// and the ";tst" marker stays as well.
TEST(CodegenPeephole, OffWithTheOption) {
  bool saved = target_opts.no_peephole;
  target_opts.no_peephole = true;
  EXPECT_EQ(run_lines({"\tadd\tr1,r5\n", "\tcmpq\t0,r5 ;tst\n"}), "\tadd\tr1,r5\n\tcmpq\t0,r5 ;tst\n");
  // EXPECT_EQ does not end the test on failure, so the saved option is put back either way.
  target_opts.no_peephole = saved;
}

}  // namespace
