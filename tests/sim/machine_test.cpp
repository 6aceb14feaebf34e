// Execution beyond single ALU results: delay slots, register banks,
// memory widths and byte order, local RAM's whole-long accesses, faults,
// the host port and the step limit.
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace tarnsim::test {
namespace {

// ASSERT macros work only in functions that return void, so a failed build is recorded with EXPECT
// and the run still goes ahead. Callers therefore check the stop reason before any register.
inline RunResult run_program(Sim &sim, const std::string &body) {
    EXPECT_TRUE(sim.build(program(body))) << sim.messages();
    return sim.run_to_halt();
}

TEST(DelaySlot, RunsOnBothPaths) {
    Sim sim;
    // cmpq sets Z because r3 is 0, so jr nz falls through. Both jumps aim at l1, so r6 becomes 9
    // only if the first was not taken.
    RunResult r = run_program(sim, "\tmoveq\t0,r3\n\tmoveq\t0,r4\n\tcmpq\t0,r3\n"
                                   "\tjr\tnz,l1\n\tmoveq\t7,r5\n"     // not taken: slot runs
                                   "\tjr\tt,l1\n\tmoveq\t9,r6\n"      // taken: slot runs
                                   "\tmoveq\t1,r4\n"                  // skipped
                                   "l1:\n");
    ASSERT_EQ(r.stop, Stop::Halt);
    EXPECT_EQ(sim.m().reg(0, 5), 7u);
    EXPECT_EQ(sim.m().reg(0, 6), 9u);
    EXPECT_EQ(sim.m().reg(0, 4), 0u);
}

TEST(DelaySlot, ConditionAndTargetAreTakenBeforeTheSlot) {
    Sim sim;
    // The slot's compare sets Z, but the jump decided on the earlier flags;
    // the slot's move changes r5, but the jump uses the old target.
    RunResult r = run_program(sim, "\tmoveq\t1,r3\n\tcmpq\t0,r3\n\tmovei\t#l1,r5\n"
                                   "\tmovei\t#l2,r6\n\tjump\tnz,(r5)\n\tmove\tr6,r5\n"
                                   "\tmoveq\t2,r7\n\tjr\tt,halt\n\tnop\n"
                                   "l2:\n\tmoveq\t3,r7\n\tjr\tt,halt\n\tnop\n"
                                   "l1:\n\tmoveq\t4,r7\n");
    ASSERT_EQ(r.stop, Stop::Halt);
    // r7 tells the outcomes apart: 4 means the jump used the address r5 held before the slot, 3
    // that it used the one copied in the slot, 2 that it was not taken.
    EXPECT_EQ(sim.m().reg(0, 7), 4u);
}

TEST(DelaySlot, CallSequenceReturnsAfterTheSlot) {
    Sim sim;
    // move pc gives its own address. The move, the jump and the addq take 2 bytes each, so adding
    // 6 makes r27 point just after the slot, at addq 1,r8.
    RunResult r = run_program(sim, "\tmovei\t#l1,r30\n\tmove\tpc,r27\n\tjump\t(r30)\n\taddq\t6,r27\n"
                                   "\taddq\t1,r8\n\tjr\tt,halt\n\tnop\n"
                                   "l1:\n\tmoveq\t5,r8\n\tjump\t(r27)\n\tnop\n");
    ASSERT_EQ(r.stop, Stop::Halt);
    EXPECT_EQ(sim.m().reg(0, 8), 6u);
}

TEST(DelaySlot, MoveiOrJumpInTheSlotIsAnIllegalInstruction) {
    // Built from raw words, since the assembler refuses both.
    Sim sim;
    ASSERT_TRUE(sim.build(program("\tjr\tt,l1\n\t.2byte\t0x9805,0,0\nl1:\n")));
    RunResult r = sim.run_to_halt();
    EXPECT_EQ(r.stop, Stop::IllegalInstruction);
    EXPECT_NE(r.message.find("movei in the delay slot"), std::string::npos) << r.message;
}

TEST(Registers, MovePcGivesItsOwnAddress) {
    Sim sim;
    ASSERT_EQ(run_program(sim, "\tnop\nl1:\n\tmove\tpc,r3\n\tmovei\t#l1,r4\n").stop, Stop::Halt);
    EXPECT_EQ(sim.m().reg(0, 3), sim.m().reg(0, 4));
}

TEST(Registers, BanksThroughRegpageAndMoveta) {
    Sim sim;
    // The store to 0xF02100 sets bit 14 and so makes bank 1 current; r10 and r11 must be loaded
    // before it, in bank 0. move r4,r6 then finds the 11 that moveta left in bank 1.
    RunResult r = run_program(sim,
                              "\tmoveq\t11,r3\n\tmoveta\tr3,R4\n"          // bank 1 r4 = 11
                              "\tmovefa\tR4,r5\n"                          // r5 = 11
                              "\tmovei\t#0xF02100,r10\n\tmovei\t#0x4000,r11\n"
                              "\tstore\tr11,(r10)\n"                       // bank 1 current
                              "\tmove\tr4,r6\n\tmoveq\t22,r7\n");
    ASSERT_EQ(r.stop, Stop::Halt);
    EXPECT_EQ(sim.m().reg(0, 5), 11u);
    EXPECT_EQ(sim.m().reg(1, 6), 11u);
    EXPECT_EQ(sim.m().reg(1, 7), 22u);
    EXPECT_EQ(sim.m().reg(0, 7), 0u);
}

TEST(Memory, BigEndianWidthsInMainMemory) {
    Sim sim;
    // The most significant byte comes first, so 0x22 lies at 0x10001 and 0x3344 at 0x10002. r6
    // becomes 0xFFFFFFFF by 0 - 1, and r7 is loaded between storeb and storew to show the effect
    // of the first alone.
    RunResult r = run_program(sim, "\tmovei\t#0x10000,r1\n\tmovei\t#0x11223344,r2\n"
                                   "\tstore\tr2,(r1)\n\tmove\tr1,r3\n\taddq\t1,r3\n"
                                   "\tloadb\t(r3),r4\n\taddq\t1,r3\n\tloadw\t(r3),r5\n"
                                   "\tmoveq\t0,r6\n\tsubq\t1,r6\n\tstoreb\tr6,(r1)\n"
                                   "\tload\t(r1),r7\n\tmoveq\t2,r8\n\tadd\tr1,r8\n\tstorew\tr6,(r8)\n"
                                   "\tload\t(r1),r9\n");
    ASSERT_EQ(r.stop, Stop::Halt) << r.message;
    EXPECT_EQ(sim.m().reg(0, 4), 0x22u);
    EXPECT_EQ(sim.m().reg(0, 5), 0x3344u);
    EXPECT_EQ(sim.m().reg(0, 7), 0xFF223344u);
    EXPECT_EQ(sim.m().reg(0, 9), 0xFF22FFFFu);
}

TEST(Memory, IndexedForms) {
    Sim sim;
    // A constant index counts longs, a register index bytes: r14+2 is 0x10008, as is r14+r8 with
    // r8 = 8. r15+r4 with r4 = 12 and r15+3 both mean 0x1010C.
    RunResult r = run_program(sim, "\tmovei\t#0x10000,r14\n\tmovei\t#0x10100,r15\n\tmoveq\t9,r2\n"
                                   "\tstore\tr2,(r14+2)\n\tload\t(r14+2),r3\n"
                                   "\tmoveq\t12,r4\n\tstore\tr4,(r15+r4)\n\tload\t(r15+3),r5\n"
                                   "\tstore\tr2,(r15+32)\n\tmovei\t#0x10180,r6\n\tload\t(r6),r7\n"
                                   "\tmoveq\t8,r8\n\tload\t(r14+r8),r9\n");
    ASSERT_EQ(r.stop, Stop::Halt) << r.message;
    EXPECT_EQ(sim.m().reg(0, 3), 9u);
    EXPECT_EQ(sim.m().reg(0, 5), 12u);
    EXPECT_EQ(sim.m().reg(0, 7), 9u);
    EXPECT_EQ(sim.m().reg(0, 9), 9u);
}

TEST(Memory, LocalRamAccessesWholeLongs) {
    Sim sim;
    // Local RAM ignores the access width too: loadb at 0xF03001 returns the full long at 0xF03000,
    // and storeb at 0xF03002 replaces all four bytes.
    RunResult r = run_program(sim, "\tmovei\t#0xF03000,r1\n\tmovei\t#0x11223344,r2\n"
                                   "\tstore\tr2,(r1)\n\tmovei\t#0xF03001,r3\n\tloadb\t(r3),r4\n"
                                   "\tmovei\t#0xF03002,r5\n\tloadw\t(r5),r6\n"
                                   "\tmovei\t#0xAABBCCDD,r7\n\tstoreb\tr7,(r5)\n\tload\t(r1),r8\n"
                                   "\tload\t(r3),r9\n");
    ASSERT_EQ(r.stop, Stop::Halt) << r.message;
    EXPECT_EQ(sim.m().reg(0, 4), 0x11223344u);
    EXPECT_EQ(sim.m().reg(0, 6), 0x11223344u);
    EXPECT_EQ(sim.m().reg(0, 8), 0xAABBCCDDu);
    EXPECT_EQ(sim.m().reg(0, 9), 0xAABBCCDDu); // bits 0..1 ignored
}

TEST(Memory, TheOtherCoresRamIsExternal) {
    Sim sim(Core::Dsp);
    // The same loadb from 0xF03001 succeeds on the GPU in the test above; from the DSP it has to
    // end the run.
    RunResult r = run_program(sim, "\tmovei\t#0xF03001,r1\n\tloadb\t(r1),r2\n");
    EXPECT_EQ(r.stop, Stop::MemoryFault);
}

struct FaultCase {
    const char *name;
    const char *body;
    Stop stop;
    const char *message;
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, EndTheRunWithAMessage) {
    Sim sim;
    RunResult r = run_program(sim, GetParam().body);
    EXPECT_EQ(r.stop, GetParam().stop);
    EXPECT_NE(r.message.find(GetParam().message), std::string::npos) << r.message;
}

// The null row reads address 4, so an address just above zero counts as null too. In the fetch row
// the fault comes from fetching at the target, not from the jump.
INSTANTIATE_TEST_SUITE_P(
    Table, Faults,
    ::testing::Values(
        FaultCase{"unaligned_long", "\tmovei\t#0x10002,r1\n\tload\t(r1),r2\n", Stop::MemoryFault,
                  "unaligned long read at 0x010002"},
        FaultCase{"unaligned_word", "\tmovei\t#0x10001,r1\n\tstorew\tr2,(r1)\n", Stop::MemoryFault,
                  "unaligned word write"},
        FaultCase{"unmapped", "\tmovei\t#0x300000,r1\n\tload\t(r1),r2\n", Stop::MemoryFault,
                  "read from unmapped address 0x300000"},
        FaultCase{"null", "\tmoveq\t4,r1\n\tload\t(r1),r2\n", Stop::MemoryFault, "(null pointer)"},
        FaultCase{"fetch", "\tmovei\t#0x700000,r1\n\tjump\t(r1)\n\tnop\n", Stop::MemoryFault,
                  "instruction fetch from unmapped address"},
        FaultCase{"jump_in_slot", "\tjr\tt,l1\n\t.2byte\t0xD7E0\nl1:\n", Stop::IllegalInstruction,
                  "jump in the delay slot"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Faults, DspOpcode62IsIllegal) {
    Sim sim(Core::Dsp);
    // The opcode is the top six bits of the word: 0xF800 >> 10 = 62.
    RunResult r = run_program(sim, "\t.2byte\t0xF800\n");
    EXPECT_EQ(r.stop, Stop::IllegalInstruction);
}

TEST(HostPort, PrintsAndExits) {
    Sim sim;
    // A store to 0xFFFF00 prints one character, 0x4F being O and 0x4B being K. The store to
    // 0xFFFF04 ends the run with the stored value as its status, so the program needs no halt.
    ASSERT_TRUE(sim.build(program("\tmovei\t#0xFFFF00,r1\n\tmovei\t#0x4F,r2\n\tstore\tr2,(r1)\n"
                                  "\tmovei\t#0x4B,r2\n\tstore\tr2,(r1)\n\tmoveq\t17,r3\n"
                                  "\tmovei\t#0xFFFF04,r1\n\tstore\tr3,(r1)\n")));
    RunResult r = sim.run();
    EXPECT_EQ(r.stop, Stop::Exit);
    EXPECT_EQ(r.status, 17);
    EXPECT_EQ(sim.output(), "OK");
}

TEST(StepLimit, StopsAnEndlessLoop) {
    Settings s;
    s.step_limit = 1000;
    Sim sim(Core::Gpu, s);
    ASSERT_TRUE(sim.build(program("l1:\n\taddq\t1,r1\n\tjr\tt,l1\n\tnop\n")));
    RunResult r = sim.run();
    EXPECT_EQ(r.stop, Stop::StepLimit);
    EXPECT_EQ(r.steps, 1000u);
    // 333 full rounds use 999 steps, the nop in the slot included, and the 1000th step is the addq
    // of the next round.
    EXPECT_EQ(sim.m().reg(0, 1), 334u); // the loop body is 3 instructions
}

TEST(Accumulator, MultiplyAccumulateChain) {
    Sim sim;
    // imultn starts the sum with 3 * 4 = 12, imacn adds 5 * 6 = 30 and resmac copies the total
    // into r5.
    RunResult r = run_program(sim, "\tmoveq\t3,r1\n\tmoveq\t4,r2\n\tmoveq\t5,r3\n\tmoveq\t6,r4\n"
                                   "\timultn\tr1,r2\n\timacn\tr3,r4\n\tresmac\tr5\n");
    ASSERT_EQ(r.stop, Stop::Halt);
    EXPECT_EQ(sim.m().reg(0, 5), 42u);
}

TEST(Accumulator, AluInstructionsOverwriteItUnlessSeparate) {
    // imultn leaves 12 in the accumulator. With the default settings the addq result, 0 + 1 = 1,
    // replaces it before resmac reads it; with shared_accumulator off the 12 survives.
    const char *body = "\tmoveq\t3,r1\n\tmoveq\t4,r2\n\timultn\tr1,r2\n\taddq\t1,r7\n\tresmac\tr5\n";
    Sim shared;
    ASSERT_EQ(run_program(shared, body).stop, Stop::Halt);
    EXPECT_EQ(shared.m().reg(0, 5), 1u);
    Settings s;
    s.shared_accumulator = false;
    Sim separate(Core::Gpu, s);
    ASSERT_EQ(run_program(separate, body).stop, Stop::Halt);
    EXPECT_EQ(separate.m().reg(0, 5), 12u);
}

TEST(Dsp, ModuloAddressingAndSaturation) {
    Sim sim(Core::Dsp);
    // The mask stored at 0xF1A118 marks the address bits that must not change, so it has to be set
    // before addqmod. 0x1000E + 4 = 0x10012 supplies only its low four bits, giving 0x10002;
    // 0x10002 - 4 = 0xFFFE gives 0x1000E.
    RunResult r = run_program(sim, "\tmovei\t#0xF1A118,r1\n\tmovei\t#0xFFFFFFF0,r2\n\tstore\tr2,(r1)\n"
                                   "\tmovei\t#0x1000E,r3\n\taddqmod\t4,r3\n"
                                   "\tmovei\t#0x10002,r4\n\tsubqmod\t4,r4\n"
                                   "\tmovei\t#0x40000000,r5\n\tmoveq\t4,r6\n\timultn\tr6,r6\n"
                                   "\tmovei\t#0x7FFFFFFF,r7\n\tresmac\tr8\n\tsat32s\tr7\n");
    ASSERT_EQ(r.stop, Stop::Halt) << r.message;
    EXPECT_EQ(sim.m().reg(0, 3), 0x10002u); // wraps inside the 16-byte buffer
    EXPECT_EQ(sim.m().reg(0, 4), 0x1000Eu);
    EXPECT_EQ(sim.m().reg(0, 8), 16u);
    // The top byte meant is the accumulator's, which holds 16 from imultn; r7's own top byte is
    // 0x7F. sat32s therefore leaves r7 as it was.
    EXPECT_EQ(sim.m().reg(0, 7), 0x7FFFFFFFu); // top byte 0: in range
}

} // namespace
} // namespace tarnsim::test

namespace tarnsim::test {
namespace {

TEST(Gpu, MatrixMultiply) {
    Sim sim;
    // The matrix 1, 2, 3, 4 lies in local RAM, one element per long. The vector is packed two to a
    // register, first element in the low word: 0x14000A is 20 and 10, 0x28001E is 40 and 30. It
    // goes in through moveta because mmult reads it from bank 1.
    RunResult r = run_program(sim,
                              "\tmovei\t#0xF03100,r1\n\tmoveq\t1,r2\n\tstore\tr2,(r1)\n"
                              "\tmoveq\t2,r2\n\taddq\t4,r1\n\tstore\tr2,(r1)\n"
                              "\tmoveq\t3,r2\n\taddq\t4,r1\n\tstore\tr2,(r1)\n"
                              "\tmoveq\t4,r2\n\taddq\t4,r1\n\tstore\tr2,(r1)\n"
                              "\tmovei\t#0x14000A,r3\n\tmoveta\tr3,R0\n"
                              "\tmovei\t#0x28001E,r3\n\tmoveta\tr3,R1\n"
                              "\tmovei\t#0xF02104,r4\n\tmoveq\t4,r5\n\tstore\tr5,(r4)\n"
                              "\tmovei\t#0xF02108,r4\n\tmovei\t#0xF03100,r5\n\tstore\tr5,(r4)\n"
                              "\tmmult\tr0,r6\n");
    ASSERT_EQ(r.stop, Stop::Halt) << r.message;
    EXPECT_EQ(sim.m().reg(0, 6), 300u); // 10*1 + 20*2 + 30*3 + 40*4
}

TEST(Gpu, PhraseLoadAndStore) {
    Sim sim;
    // A register holds only half of an 8-byte phrase; 0xF02118 holds the other half, the one at
    // the lower address. It is cleared before loadp so that the 0x11111111 found there afterwards
    // must have come from memory.
    RunResult r = run_program(sim, "\tmovei\t#0xF02118,r1\n\tmovei\t#0x11111111,r2\n\tstore\tr2,(r1)\n"
                                   "\tmovei\t#0x10000,r3\n\tmovei\t#0x22222222,r4\n\tstorep\tr4,(r3)\n"
                                   "\tload\t(r3),r5\n\taddq\t4,r3\n\tload\t(r3),r6\n\tsubq\t4,r3\n"
                                   "\tmoveq\t0,r2\n\tstore\tr2,(r1)\n\tloadp\t(r3),r7\n\tload\t(r1),r8\n");
    ASSERT_EQ(r.stop, Stop::Halt) << r.message;
    EXPECT_EQ(sim.m().reg(0, 5), 0x11111111u);
    EXPECT_EQ(sim.m().reg(0, 6), 0x22222222u);
    EXPECT_EQ(sim.m().reg(0, 7), 0x22222222u);
    EXPECT_EQ(sim.m().reg(0, 8), 0x11111111u);
}

} // namespace
} // namespace tarnsim::test
