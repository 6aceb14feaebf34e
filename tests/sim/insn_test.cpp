// Instruction semantics, one table row per case: r1 = S, r2 = D and the
// flags are set, the instruction runs, and r2 and the flags are compared.
// Expected values are worked out by hand from the instruction-set
// reference (flag letters: Z C N; '-' = not checked, for undefined ones).
#include <gtest/gtest.h>

#include <cstdio>

#include "sim_fixture.h"

namespace tarnsim::test {
namespace {

struct InsnCase {
    const char *insn;
    uint32_t s, d;
    const char *flags_in; // "ZCN" as 0/1
    uint32_t want;        // r2 afterwards
    const char *flags_out;
    Core core = Core::Gpu;
};

const InsnCase cases[] = {
    // add, addc, addq, addqt
    {"add r1,r2", 1, 2, "000", 3, "000"},
    {"add r1,r2", 1, 0xFFFFFFFF, "000", 0, "110"},
    {"add r1,r2", 1, 0x7FFFFFFF, "000", 0x80000000, "001"},
    {"addc r1,r2", 1, 2, "010", 4, "000"},
    {"addc r1,r2", 0, 0xFFFFFFFF, "010", 0, "110"},
    {"addq 32,r2", 0, 5, "000", 37, "000"},
    {"addq 1,r2", 0, 0xFFFFFFFF, "000", 0, "110"},
    {"addqt 4,r2", 0, 0xFFFFFFFF, "111", 3, "111"},
    // sub, subc, subq, subqt, neg
    {"sub r1,r2", 3, 5, "000", 2, "000"},
    {"sub r1,r2", 5, 3, "000", 0xFFFFFFFE, "011"},
    {"sub r1,r2", 5, 5, "011", 0, "100"},
    {"subc r1,r2", 3, 5, "010", 1, "000"},
    {"subc r1,r2", 3, 3, "010", 0xFFFFFFFF, "011"},
    {"subq 1,r2", 0, 0, "000", 0xFFFFFFFF, "011"},
    {"subq 32,r2", 0, 40, "000", 8, "000"},
    {"subqt 1,r2", 0, 0, "100", 0xFFFFFFFF, "100"},
    {"neg r2", 0, 5, "000", 0xFFFFFFFB, "011"},
    {"neg r2", 0, 0, "011", 0, "100"},
    {"neg r2", 0, 0x80000000, "000", 0x80000000, "011"},
    // logic: C is the netlist's carry of D + S (not: D != 0)
    {"and r1,r2", 0x3C, 0xF0, "010", 0x30, "000"},
    {"and r1,r2", 1, 0xFFFFFFFF, "000", 1, "010"},
    {"or r1,r2", 0x0F, 0xF0, "000", 0xFF, "000"},
    {"xor r1,r2", 0xFFFFFFFF, 0xFFFFFFFF, "001", 0, "110"},
    {"not r2", 0, 0, "000", 0xFFFFFFFF, "001"},
    {"not r2", 0, 0xFFFFFFFF, "001", 0, "110"},
    // bit operations
    {"btst 31,r2", 0, 0x80000000, "100", 0x80000000, "0-1"},
    {"btst 3,r2", 0, 0xFFFFFFF7, "001", 0xFFFFFFF7, "1-0"},
    {"bset 4,r2", 0, 0, "100", 16, "0-0"},
    {"bclr 0,r2", 0, 3, "000", 2, "0-0"},
    {"bclr 31,r2", 0, 0x80000000, "000", 0, "1-0"},
    // 16-bit multiplies
    {"mult r1,r2", 0x12340003, 0xABCD0005, "000", 15, "0-0"},
    {"mult r1,r2", 0xFFFF, 0xFFFF, "000", 0xFFFE0001, "0-1"},
    {"imult r1,r2", 0xFFFF, 0x10002, "000", 0xFFFFFFFE, "0-1"},
    {"imult r1,r2", 0x8000, 0x8000, "000", 0x40000000, "0-0"},
    // divide: flags unchanged
    {"div r1,r2", 2, 8, "101", 4, "101"},
    {"div r1,r2", 2, 7, "000", 3, "000"},
    {"div r1,r2", 0x80000010, 5, "000", 0, "000"},
    {"div r1,r2", 0xFFFFFFFF, 0xFFFFFFFE, "000", 0, "000"},
    {"div r1,r2", 3, 0xFFFFFFFF, "000", 0x55555555, "000"},
    {"div r1,r2", 0, 1234, "000", 0xFFFFFFFF, "000"},
    // abs
    {"abs r2", 0, 0xFFFFFFFB, "000", 5, "010"},
    {"abs r2", 0, 5, "010", 5, "000"},
    {"abs r2", 0, 0x80000000, "000", 0x80000000, "011"},
    // shifts by register: positive right, negative left, saturating
    {"sh r1,r2", 4, 0x80000011, "000", 0x08000001, "010"},
    {"sh r1,r2", 0xFFFFFFFC, 0x8000000F, "000", 0xF0, "010"},
    {"sh r1,r2", 0, 0x80000000, "000", 0x80000000, "011"},
    {"sh r1,r2", 32, 0x80000001, "000", 0, "110"},
    {"sh r1,r2", 0xFFFFFFE0, 0x80000000, "000", 0, "100"},
    {"sha r1,r2", 4, 0x80000000, "000", 0xF8000000, "001"},
    {"sha r1,r2", 40, 0x80000000, "000", 0xFFFFFFFF, "001"},
    {"sha r1,r2", 40, 0x40000000, "000", 0, "100"},
    {"sha r1,r2", 0xFFFFFFFF, 0x40000000, "000", 0x80000000, "001"},
    // quick shifts: C is the old bit 31 (left) or bit 0 (right)
    {"shlq 1,r2", 0, 0x80000001, "000", 2, "010"},
    {"shlq 8,r2", 0, 0x00FF0000, "000", 0xFF000000, "001"},
    {"shlq 32,r2", 0, 0x80000001, "000", 0, "110"},
    {"shrq 8,r2", 0, 0x80000100, "000", 0x00800001, "000"},
    {"shrq 4,r2", 0, 0x9, "000", 0, "110"},
    {"shrq 32,r2", 0, 0xFFFFFFFF, "000", 0, "110"},
    {"sharq 4,r2", 0, 0x80000000, "000", 0xF8000000, "001"},
    {"sharq 32,r2", 0, 0x80000000, "000", 0xFFFFFFFF, "001"},
    // rotates
    {"ror r1,r2", 4, 0x12345678, "010", 0x81234567, "001"},
    {"ror r1,r2", 36, 0x12345678, "000", 0x81234567, "001"},
    {"ror r1,r2", 32, 0x82345678, "000", 0x82345678, "011"},
    {"rorq 8,r2", 0, 0x12345678, "000", 0x78123456, "000"},
    {"rorq 0,r2", 0, 0x80000000, "000", 0x80000000, "011"},
    // compares: flags of D - S, nothing written
    {"cmp r1,r2", 3, 5, "111", 5, "000"},
    {"cmp r1,r2", 5, 3, "000", 3, "011"},
    {"cmp r1,r2", 7, 7, "000", 7, "100"},
    {"cmpq -1,r2", 0, 0, "000", 0, "010"},
    {"cmpq -1,r2", 0, 0xFFFFFFFF, "000", 0xFFFFFFFF, "100"},
    {"cmpq 15,r2", 0, 15, "000", 15, "100"},
    {"cmpq 0,r2", 0, 0x80000000, "000", 0x80000000, "001"},
    // moves never change flags
    {"move r1,r2", 0xDEADBEEF, 0, "101", 0xDEADBEEF, "101"},
    {"moveq 31,r2", 0, 0, "010", 31, "010"},
    {"movei #0x12345678,r2", 0, 0, "000", 0x12345678, "000"},
    {"movei -2,r2", 0, 0, "000", 0xFFFFFFFE, "000"},
    // saturation (C is 0 after the netlist's saturator)
    {"sat8 r2", 0, 0xFFFFFFFB, "010", 0, "100"},
    {"sat8 r2", 0, 300, "000", 255, "000"},
    {"sat16 r2", 0, 70000, "000", 65535, "000"},
    {"sat24 r2", 0, 0x7FFFFFFF, "000", 0xFFFFFF, "000"},
    {"sat16s r2", 0, 0xFFFF0000, "000", 0xFFFF8000, "001", Core::Dsp},
    {"sat16s r2", 0, 40000, "000", 32767, "000", Core::Dsp},
    // GPU pixel pack/unpack (flags per the netlist's microcode table)
    {"unpack r2", 0, 0x1234, "000", 0x404034, "0-0"},
    {"pack r2", 0, 0x404034, "000", 0x1234, "0-0"},
    // DSP bit reversal
    {"mirror r2", 0, 1, "000", 0x80000000, "0-1", Core::Dsp},
    // float helpers (netlist definitions)
    {"normi r1,r2", 1, 0, "000", 0xFFFFFFE9, "0-1"},
    {"normi r1,r2", 0x800000, 0, "000", 0, "1-0"},
    {"normi r1,r2", 0, 0, "000", 0xFFFFFFE0, "0-1"},
    {"mtoi r1,r2", 0x3F800000, 0, "000", 0x800000, "0-0"},
    {"mtoi r1,r2", 0xBFC00000, 0, "000", 0xFF400000, "0-1"},
};

std::string flags_word(const char *zcn) {
    unsigned v = (zcn[0] == '1') | (zcn[1] == '1') << 1 | (zcn[2] == '1') << 2;
    return std::to_string(v);
}

class Insn : public ::testing::TestWithParam<InsnCase> {};

TEST_P(Insn, ResultAndFlags) {
    const InsnCase &k = GetParam();
    char setup[256];
    std::snprintf(setup, sizeof setup,
                  "\tmovei\t#%u,r1\n\tmovei\t#%u,r2\n\tmovei\t#%u,r10\n\tmovei\t#%s,r11\n"
                  "\tstore\tr11,(r10)\n",
                  k.s, k.d, k.core == Core::Gpu ? GPU_REGS : DSP_REGS, flags_word(k.flags_in).c_str());
    Sim sim(k.core);
    ASSERT_TRUE(sim.build(program(std::string(setup) + "\t" + k.insn))) << sim.messages();
    RunResult r = sim.run_to_halt();
    ASSERT_EQ(r.stop, Stop::Halt) << r.message;
    EXPECT_EQ(sim.m().reg(0, 2), k.want) << k.insn;
    bool got[3] = {sim.m().z, sim.m().c, sim.m().n};
    for (int i = 0; i < 3; ++i) {
        if (k.flags_out[i] != '-') {
            EXPECT_EQ(got[i], k.flags_out[i] == '1') << k.insn << " flag " << "ZCN"[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Insn, ::testing::ValuesIn(cases));

// The remainder register after div: true remainder when the quotient is
// odd, remainder minus divisor when it is even, dividend after /0.
TEST(Divide, RemainderRegister) {
    struct {
        uint32_t dividend, divisor, raw;
    } rows[] = {
        {8, 2, 0xFFFFFFFE}, {7, 2, 1}, {5, 0x80000010, 0x7FFFFFF5}, {100, 7, 0xFFFFFFFB},
        {106, 7, 1}, {1234, 0, 1234},
    };
    for (auto row : rows) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "\tmovei\t#%u,r1\n\tmovei\t#%u,r2\n\tdiv\tr1,r2\n\tmovei\t#0xF0211C,r3\n"
                      "\tor\tr2,r2\n\tload\t(r3),r4\n",
                      row.divisor, row.dividend);
        Sim sim;
        ASSERT_TRUE(sim.build(program(text))) << sim.messages();
        ASSERT_EQ(sim.run_to_halt().stop, Stop::Halt);
        EXPECT_EQ(sim.m().reg(0, 4), row.raw) << row.dividend << "/" << row.divisor;
    }
}

TEST(Divide, FixedPointMode) {
    Sim sim;
    ASSERT_TRUE(sim.build(program("\tmovei\t#0xF0211C,r3\n\tmoveq\t1,r4\n\tstore\tr4,(r3)\n"
                                  "\tmoveq\t2,r1\n\tmoveq\t3,r2\n\tdiv\tr1,r2\n")));
    ASSERT_EQ(sim.run_to_halt().stop, Stop::Halt);
    EXPECT_EQ(sim.m().reg(0, 2), 0x18000u); // (3 << 16) / 2
}

} // namespace
} // namespace tarnsim::test
