// The assembler and linker: encodings (checked against the reference's
// examples), expressions, labels and symbol binding, layout, library
// selection and every error message.
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace tarnsim::test {
namespace {

// `insn` has no leading tab or newline, as the test adds both. `words` lists the 16-bit words in
// memory order, and its size decides how many are compared.
struct EncodingCase {
    const char *insn;
    std::vector<uint16_t> words;
};

// The instantiated tests run as "Table/Encoding", so the plain TEST(Encoding, ...) below can share
// the name without a clash of fixtures.
class Encoding : public ::testing::TestWithParam<EncodingCase> {};

// `start` is there because a build needs an entry symbol, `at` marks the word to read back. Both
// name the same address, so "jr t,at" is a branch to itself: one word back from its delay slot, -1
// & 31 = 31, which gives 0xD400 | 31 << 5 = 0xD7E0.
TEST_P(Encoding, MatchesTheReference) {
    Sim sim;
    std::string text = "\t.global\tstart\nstart:\nat:\n\t" + std::string(GetParam().insn) + "\n";
    ASSERT_TRUE(sim.build(text)) << sim.messages();
    EXPECT_EQ(sim.words("at", GetParam().words.size()), GetParam().words) << GetParam().insn;
}

// The first operand mostly sits in bits 5 to 9 and the second in bits 0 to 4: "addq 1,r3" is
// 0x0800 | 1 << 5 | 3. Some rows pin down exceptions. A quick 32 is stored as 0 (0x0803), shlq
// stores 32 minus the count (1 becomes 31, 0x63E4), and stores put the address register in the
// upper field. An index of 0 falls back to the plain load, and movei is followed by its low half,
// then its high half.
INSTANTIATE_TEST_SUITE_P(
    Table, Encoding,
    ::testing::ValuesIn(std::vector<EncodingCase>{
        {"nop", {0xE400}},
        {"add\tr1,r2", {0x0022}},
        {"sub\tr1,r2", {0x1022}},
        {"cmp\tr1,r2", {0x7822}},
        {"addq\t1,r3", {0x0823}},
        {"addq\t32,r3", {0x0803}},
        {"addq\t6,r27", {0x08DB}},
        {"addqt\t6,r27", {0x0CDB}},
        {"addq\t#8,r27", {0x091B}},
        {"shlq\t1,r4", {0x63E4}},
        {"shlq\t8,r4", {0x6304}},
        {"shrq\t8,r4", {0x6504}},
        {"sharq\t32,r4", {0x6C04}},
        {"cmpq\t-1,r5", {0x7FE5}},
        {"cmpq\t15,r5", {0x7DE5}},
        {"moveq\t31,r6", {0x8FE6}},
        {"btst\t31,r1", {0x37E1}},
        {"movei\t#0x12345678,r7", {0x9807, 0x5678, 0x1234}},
        {"movei\t305419896,r7", {0x9807, 0x5678, 0x1234}},
        {"load\t(r1),r2", {0xA422}},
        {"loadb\t(r1),r2", {0x9C22}},
        {"store\tr2,(r1)", {0xBC22}},
        {"storeb\tr2,(r1)", {0xB422}},
        {"load\t(r14+1),r3", {0xAC23}},
        {"load\t(r15+32),r3", {0xB003}},
        {"load\t(r14+0),r3", {0xA5C3}},
        {"store\tr3,(r14+r5)", {0xF0A3}},
        {"move\tpc,r27", {0xCC1B}},
        {"jump\t(r30)", {0xD3C0}},
        {"jump\t(r27)", {0xD360}},
        {"jump\teq,(r1)", {0xD022}},
        {"jr\tt,at", {0xD7E0}},
        {"div\tr1,r2", {0x5422}},
        {"pack\tr3", {0xFC03}},
        {"unpack\tr3", {0xFC23}},
        {"moveta\tr1,r2", {0x9022}},
        {"movefa\tR1,r2", {0x9422}},
    }));

// Displacements count words from the delay slot to the target. `start` is word 0 and `l1` word 4,
// so the first branch gets 4 - 1 = 3, and the one at `l1` back to `start` gets 0 - 5 = -5.
TEST(Encoding, BranchDisplacementsAndConditions) {
    Sim sim;
    ASSERT_TRUE(sim.build("\t.global\tstart\nstart:\n\tjr\tne,l1\n\tnop\n\tnop\n\tnop\nl1:\n"
                          "\tjr\tpl ,start\n\tnop\n\tjr\tnc nz,l1\n\tnop\n\tjr\tnnnz,l1\n\tnop\n"
                          "\tjr\tn_nz,l1\n\tnop\n\tjr\tcs,l1\n\tnop\n\tjr\tf,l1\n\tnop\n"))
        << sim.messages();
    EXPECT_EQ(sim.words("start", 1)[0], 0xD461); // jr ne,+3
    // Six branches, each with a nop in its delay slot, make 12 words, so the branches are at the
    // even indexes.
    std::vector<uint16_t> w = sim.words("l1", 12);
    // The mask keeps a negative displacement inside its five bits: -5 becomes 27 and cannot spill
    // into the opcode.
    auto jr = [](int disp, int cond) { return uint16_t(0xD400 | (disp & 31) << 5 | cond); };
    EXPECT_EQ(w[0], jr(-5, 20));
    EXPECT_EQ(w[2], jr(-3, 5));
    EXPECT_EQ(w[4], jr(-5, 21));
    EXPECT_EQ(w[6], jr(-7, 25));
    EXPECT_EQ(w[8], jr(-9, 8));
    EXPECT_EQ(w[10], jr(-11, 31));
}

TEST(Expressions, SymbolOffsetsAndBranchDistance) {
    // One nop lies between `l5` and `l13`, so the difference is 2 and both masked terms are 0. The
    // comparison must then yield 1, not -1, for the movei to load `l12` minus 2.
    Sim sim;
    // The workaround branch: target minus 2 when both terms agree.
    std::string text = "\t.global\tstart\nstart:\nl5:\n\tnop\nl13:\n"
                       "\tmovei\tl12-(((l13-l5)&0xffffff00)==((l13-l5)&0xffffff00))*2,r30\n"
                       "l12:\n\t.data\n\t.global\t_a\n_a:\n\t.4byte\t1,2,3\np:\n\t.4byte\t8+_a\n"
                       "\t.2byte\t-1,65535\n\t.byte\t1+2*3,(7-1)/2,-128,255\n";
    ASSERT_TRUE(sim.build(text)) << sim.messages();
    // Word 0 is the movei opcode; the value follows with its low half first.
    std::vector<uint16_t> w = sim.words("l13", 3);
    uint32_t target = sim.address_of("l12") - 2;
    EXPECT_EQ(w[1], target & 0xFFFF);
    EXPECT_EQ(w[2], target >> 16);
    // Data has the high half first, the reverse of a movei operand. The five words cover the
    // .4byte, the two .2byte values and the first two bytes.
    std::vector<uint16_t> d = sim.words("p", 5);
    uint32_t a8 = sim.address_of("_a") + 8;
    EXPECT_EQ(d[0], a8 >> 16);
    EXPECT_EQ(d[1], a8 & 0xFFFF);
    EXPECT_EQ(d[2], 0xFFFF);
    EXPECT_EQ(d[3], 0xFFFF);
    // 1+2*3 is 7 by the usual precedence and (7-1)/2 is 3; the first byte is the high one.
    EXPECT_EQ(d[4], 0x0703);
}

// Both files define `l1`. If local labels were shared, the link would fail with a duplicate
// symbol, so the successful build is the main check.
TEST(Symbols, LocalLabelsBelongToTheirFile) {
    Sim sim;
    ASSERT_TRUE(sim.build({{"a.s", "\t.global\tstart\n\t.global\t_f\nstart:\nl1:\n\tmovei\t#_f,r1\n"
                                   "\tmovei\t#l1,r2\n"},
                           {"b.s", "\t.global\t_f\n\tnop\nl1:\n_f:\n\tmovei\t#l1,r3\n"}}))
        << sim.messages();
    EXPECT_NE(sim.address_of("start"), sim.address_of("_f"));
}

TEST(Symbols, LabelsWithoutGlobalStayInTheirFile) {
    Sim sim;
    EXPECT_FALSE(sim.build({{"a.s", "\t.global\tstart\nstart:\n\tmovei\t#_g,r1\n"},
                            {"b.s", "_g:\n\tnop\n"}}));
    // The error is placed where the symbol is used, not in b.s, where the private label stands.
    // Comparing the whole text also rules out further messages.
    EXPECT_EQ(sim.messages(), "a.s:3: error: undefined symbol '_g'\n");
}

// The sections are written in a different order from the one they must get in memory: .bss comes
// first in the source and last in main memory, .text the other way round.
TEST(Layout, SectionsAndRegions) {
    Sim sim;
    ASSERT_TRUE(sim.build("\t.global\tstart\n\t.bss\nb:\n\t.space\t8\n\t.data\nd:\n\t.byte\t1\n"
                          "\t.section\t.rodata\nro:\n\t.byte\t2\n"
                          "\t.section\t\".gpu\",\"acrwx\"\ng:\n\tnop\n"
                          "\t.section\t\".dspbank1\",\"acrwx\"\nds:\n\tnop\n"
                          "\t.section\tmysec\nms:\n\t.byte\t3\n\t.text\nstart:\n\tnop\n"))
        << sim.messages();
    uint32_t text = sim.address_of("start"), ms = sim.address_of("ms"), ro = sim.address_of("ro"),
             d = sim.address_of("d"), b = sim.address_of("b");
    EXPECT_EQ(text, 0x4000u);
    EXPECT_LT(text, ms);
    EXPECT_LT(ms, ro);
    EXPECT_LT(ro, d);
    EXPECT_LT(d, b);
    // Sections for local RAM leave the main memory sequence and begin at the base of their own
    // region; ".dspbank1" shows that a longer name can select DSP RAM too.
    EXPECT_EQ(sim.address_of("g"), GPU_RAM_BASE);
    EXPECT_EQ(sim.address_of("ds"), DSP_RAM_BASE);
}

TEST(Layout, AlignmentPadsCodeWithNop) {
    Sim sim;
    ASSERT_TRUE(sim.build("\t.global\tstart\nstart:\n\tnop\n\t.p2alignw\t2,0xe400\nl1:\n\tnop\n"
                          "\t.align\t8\nl2:\n\t.data\n\t.byte\t1\n\t.balign\t4\nl3:\n"))
        << sim.messages();
    // The remainder checks and the word checks need each other. Real nops have the same code as
    // the padding, so without any padding the word after `start` would still read 0xE400, as the
    // nop at `l1`.
    EXPECT_EQ(sim.address_of("l1") % 4, 0u);
    EXPECT_EQ(sim.address_of("l2") % 8, 0u);
    EXPECT_EQ(sim.address_of("l3") % 4, 0u);
    EXPECT_EQ(sim.word_at(sim.address_of("start") + 2), 0xE400);
    EXPECT_EQ(sim.word_at(sim.address_of("l2") - 2), 0xE400);
}

// The need is followed through the library: main.s uses `_f`, and f.s in turn uses `_h`. The
// unused g.s would put 9000 bytes into GPU RAM, which holds 4096, so linking it by mistake would
// already fail the build.
TEST(Library, OnlyNeededFilesAreLinked) {
    Sim sim;
    ASSERT_TRUE(sim.build({{"main.s", "\t.global\tstart\n\t.global\t_f\nstart:\n\tmovei\t#_f,r1\n"},
                           {"f.s", "\t.global\t_f\n\t.global\t_h\n_f:\n\tmovei\t#_h,r1\n", true},
                           {"h.s", "\t.global\t_h\n_h:\n\tnop\n", true},
                           {"g.s", "\t.global\t_g\n\t.section\t\".gpu\"\n_g:\n\t.space\t9000\n", true}}))
        << sim.messages();
    EXPECT_NE(sim.address_of("_h"), 0u);
    // An address of 0 is how a symbol that was not linked shows up.
    EXPECT_EQ(sim.address_of("_g"), 0u);
}

// The two programs differ in one directive, and neither has an instruction that refers to `_h`.
// Whether h.s is linked therefore depends on .global or .needs alone.
TEST(Library, GlobalDeclaresButNeedsPullsIn) {
    std::vector<Source> lib{{"h.s", "\t.global\t_h\n_h:\n\tnop\n", true}};
    Sim declared;
    std::vector<Source> a = lib;
    a.insert(a.begin(), {"main.s", "\t.global\tstart\n\t.global\t_h\nstart:\n\tnop\n"});
    ASSERT_TRUE(declared.build(a)) << declared.messages();
    EXPECT_EQ(declared.address_of("_h"), 0u);
    Sim needed;
    std::vector<Source> b = lib;
    b.insert(b.begin(), {"main.s", "\t.global\tstart\n\t.needs\t_h\nstart:\n\tnop\n"});
    ASSERT_TRUE(needed.build(b)) << needed.messages();
    EXPECT_NE(needed.address_of("_h"), 0u);
}

// `name` becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. `message` is the complete output with its newline.
struct ErrorCase {
    const char *name;
    const char *text;
    const char *message;
};

class AsmErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AsmErrors, ReportFileAndLine) {
    Sim sim;
    EXPECT_FALSE(sim.build("\t.global\tstart\nstart:\n" + std::string(GetParam().text)));
    EXPECT_EQ(sim.messages(), GetParam().message);
}

// Range rows mostly use the first value past the limit, such as 33 for addq or 16 for cmpq. A
// quick 0 has to be refused because the stored 0 already means 32. In branch_reach the target lies
// 1 word of delay slot plus 40 / 2 words of space away, which makes 21. In local_overflow 4097
// bytes from 0xf03000 end at 0xf04001, one past the end. The core rows show that the section picks
// the instruction set: .text is checked as GPU code, ".dsp" as DSP code.
INSTANTIATE_TEST_SUITE_P(
    Table, AsmErrors,
    ::testing::Values(
        ErrorCase{"mnemonic", "\tfoo\tr1\n", "t.s:3: error: unknown mnemonic 'foo'\n"},
        ErrorCase{"register", "\tadd\tr1,r32\n", "t.s:3: error: unknown register 'r32'\n"},
        ErrorCase{"not_register", "\tadd\t5,r2\n", "t.s:3: error: register expected, found '5'\n"},
        ErrorCase{"alt_register", "\tadd\tR1,r2\n",
                  "t.s:3: error: alternate-bank register 'R1' is only valid in moveta/movefa\n"},
        ErrorCase{"quick_range", "\taddq\t33,r1\n", "t.s:3: error: immediate 33 out of range 1..32\n"},
        ErrorCase{"quick_zero", "\tsubq\t0,r1\n", "t.s:3: error: immediate 0 out of range 1..32\n"},
        ErrorCase{"cmpq_range", "\tcmpq\t16,r1\n", "t.s:3: error: immediate 16 out of range -16..15\n"},
        ErrorCase{"moveq_range", "\tmoveq\t-1,r1\n", "t.s:3: error: immediate -1 out of range 0..31\n"},
        ErrorCase{"movei_range", "\tmovei\t#0x100000000,r1\n",
                  "t.s:3: error: immediate 4294967296 out of range -2147483648..4294967295\n"},
        ErrorCase{"index_range", "\tload\t(r14+33),r1\n",
                  "t.s:3: error: index (in long words) 33 out of range 0..32\n"},
        ErrorCase{"index_base", "\tload\t(r13+1),r1\n",
                  "t.s:3: error: indexed addressing needs r14 or r15 as base, found 'r13'\n"},
        ErrorCase{"no_indexed_byte", "\tloadb\t(r14+1),r1\n", "t.s:3: error: 'loadb' has no indexed form\n"},
        ErrorCase{"branch_reach", "\tjr\tt,l1\n\tnop\n\t.space\t40\nl1:\n",
                  "t.s:3: error: branch out of reach: target is 21 words from the delay slot (reach "
                  "-16..15)\n"},
        ErrorCase{"movei_in_slot", "\tjump\t(r1)\n\tmovei\t#1,r2\n",
                  "t.s:4: error: two-word instruction (movei) in the delay slot of a branch\n"},
        ErrorCase{"branch_in_slot", "\tjump\t(r1)\n\tjr\tt,start\n",
                  "t.s:4: error: branch in the delay slot of a branch\n"},
        ErrorCase{"undefined", "\tmovei\t#_x+4,r1\n", "t.s:3: error: undefined symbol '_x'\n"},
        ErrorCase{"duplicate", "l1:\nl1:\n", "t.s:4: error: duplicate symbol 'l1' (first defined at line 3)\n"},
        ErrorCase{"condition", "\tjr\tzz,start\n", "t.s:3: error: unknown condition 'zz'\n"},
        ErrorCase{"operands", "\tadd\tr1\n", "t.s:3: error: 'add' takes 2 operands, found 1\n"},
        ErrorCase{"directive", "\t.quad\t1\n", "t.s:3: error: unknown directive '.quad'\n"},
        ErrorCase{"data_range", "\t.byte\t256\n", "t.s:3: error: value 256 does not fit in 1 byte\n"},
        ErrorCase{"bss_data", "\t.bss\n\t.4byte\t1\n",
                  "t.s:4: error: only .space and alignment are allowed in .bss\n"},
        ErrorCase{"odd_insn", "\t.byte\t1\n\tnop\n", "t.s:4: error: instruction at an odd address\n"},
        ErrorCase{"core", "\tsat16s\tr1\n", "t.s:3: error: 'sat16s' is not a GPU instruction\n"},
        ErrorCase{"dsp_section_core", "\t.section\t\".dsp\"\n\tsat8\tr1\n",
                  "t.s:4: error: 'sat8' is not a DSP instruction\n"},
        ErrorCase{"expression", "\tmovei\t#1+,r1\n", "t.s:3: error: missing operand in expression\n"},
        ErrorCase{"space_symbol", "\t.space\tl1\nl1:\n", "t.s:3: error: constant expected, found symbol 'l1'\n"},
        ErrorCase{"local_overflow", "\t.section\t\".gpu\",\"acrwx\"\n\t.space\t4097\n",
                  "t.s:3: error: GPU local memory overflow: section '.gpu' ends at 0xf04001, beyond "
                  "the end 0xf04000\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// Here both files export `_f`, so unlike the local labels above the two definitions collide. The
// error is reported at the later label and names the file and line of the earlier one.
TEST(AsmErrors, DuplicateGlobalAcrossFiles) {
    Sim sim;
    EXPECT_FALSE(sim.build({{"a.s", "\t.global\tstart\n\t.global\t_f\nstart:\n_f:\n"},
                            {"b.s", "\t.global\t_f\n_f:\n\tnop\n"}}));
    EXPECT_EQ(sim.messages(), "b.s:2: error: duplicate symbol '_f' (also defined at a.s:4)\n");
}

TEST(AsmErrors, MissingEntry) {
    Sim sim;
    EXPECT_FALSE(sim.build("\tnop\n"));
    // Only the core of the message is searched for, so text around it may change without breaking
    // this test.
    EXPECT_NE(sim.messages().find("entry symbol 'start' is not defined"), std::string::npos);
}

} // namespace
} // namespace tarnsim::test
