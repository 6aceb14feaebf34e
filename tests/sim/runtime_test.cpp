// The run-time library's assembly routines, run on the simulator and
// compared with the host's arithmetic: the support functions (all three
// variants), their register-preservation contract, the VLA routines,
// the host-port I/O and the start-up code.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sim_fixture.h"

namespace tarnsim::test {
namespace {

// A file that cannot be opened gives an empty string, with no error reported here.
std::string read_file(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// main.s comes first, followed by the plain, GPU and DSP variants together, so the same source
// list serves tests on either core.
std::vector<Source> with_runtime(const std::string &main_text) {
    std::vector<Source> s{{"main.s", main_text}};
    for (const char *f : {"start.s", "io.s", "arith.s", "arith_gpu.s", "arith_dsp.s", "vla.s", "vla_gpu.s",
                          "vla_dsp.s"})
        s.push_back({f, read_file(std::string(TARN_RUNTIME_DIR) + "/" + f), true});
    return s;
}

// Calls fn with a in r0/r2 and b in r1/r3; every other register holds a
// marker that must survive unless the contract lets the routine change it.
std::string call_program(const std::string &fn, uint32_t a, uint32_t b) {
    std::string text = "\t.global\tstart\n\t.global\t" + fn + "\nstart:\n";
    // The marker of r4 is 0x1004, and so on. r27 is left out because the call overwrites it with
    // the return address. r26 gets a marker too, so a routine called here has no usable stack.
    for (int r = 4; r < 32; ++r)
        if (r != 27)
            text += "\tmovei\t#" + std::to_string(0x1000 + r) + ",r" + std::to_string(r) + "\n";
    text += "\tmovei\t#" + std::to_string(a) + ",r0\n\tmovei\t#" + std::to_string(b) + ",r1\n";
    text += "\tmove\tr0,r2\n\tmove\tr1,r3\n\tmovei\t#" + fn + ",r30\n";
    // The return address is the move's own address plus 6, which is halt. The loop is spelled out
    // because this text does not go through program().
    text += "\tmove\tpc,r27\n\tjump\t(r30)\n\taddq\t6,r27\nhalt:\n\tjr\tt,halt\n\tnop\n";
    return text;
}

struct Operands {
    uint32_t a, b;
};

// No divisor is 0, since expected() divides on the host; DivisionByZeroIsDeterministic covers that
// case.
const Operands operand_table[] = {
    {0, 1}, {1, 1}, {7, 2}, {100, 7}, {0xFFFFFFFF, 1}, {0xFFFFFFFF, 0xFFFFFFFF},
    {0x80000000, 0xFFFFFFFF}, {0xFFFFFFF9, 2}, {7, 0xFFFFFFFE}, {0xFFFFFF9C, 0xFFFFFFF9},
    {5, 0x80000010}, {0x12345678, 0x9ABC}, {0xDEADBEEF, 0x10001}, {0x7FFFFFFF, 0x10000},
    {123456789, 1000}, {0xFFFFFFFE, 0xFFFFFFFF}, {3, 0x80000000}, {0x8000, 0x8000},
};

uint32_t expected(const std::string &op, uint32_t a, uint32_t b) {
    int32_t sa = int32_t(a), sb = int32_t(b);
    // Unsigned multiplication wraps modulo 2^32, and the low 32 bits are the same for signed
    // operands.
    if (op == "mul") return a * b;
    if (op == "divu") return a / b;
    if (op == "modu") return a % b;
    // INT32_MIN / -1 overflows int32_t, which is undefined in C++, so the result is given
    // directly: quotient 0x80000000, remainder 0. The check must follow the unsigned cases, where
    // the same bits give 0 and 0x80000000.
    if (sa == INT32_MIN && sb == -1) return op == "div" ? a : 0;
    if (op == "div") return uint32_t(sa / sb);
    return uint32_t(sa % sb);
}

void check_routine(const std::string &op, const std::string &fn, Core core) {
    for (const Operands &o : operand_table) {
        // A new simulator for each pair keeps register and memory contents from carrying over.
        Sim sim(core);
        sim.link_options().entry = "start";
        // A failed ASSERT leaves only this function, so the caller still tries the other variants.
        ASSERT_TRUE(sim.build(with_runtime(call_program(fn, o.a, o.b)))) << sim.messages();
        RunResult r = sim.run_to_halt();
        ASSERT_EQ(r.stop, Stop::Halt) << fn << ": " << r.message;
        EXPECT_EQ(sim.m().reg(0, 0), expected(op, o.a, o.b)) << fn << "(" << o.a << ", " << o.b << ")";
        // r0 to r3 carry the arguments and the result, and r27 and r30 belong to the call
        // sequence; r28 is the one further register that a routine may change.
        for (int reg = 4; reg < 32; ++reg) {
            if (reg != 27 && reg != 28 && reg != 30) {
                EXPECT_EQ(sim.m().reg(0, reg), 0x1000u + reg) << fn << " changed r" << reg;
            }
        }
    }
}

struct RoutineCase {
    const char *op, *base;
};

class Support : public ::testing::TestWithParam<RoutineCase> {};

TEST_P(Support, AllVariantsAgreeWithTheHost) {
    std::string base = GetParam().base;
    check_routine(GetParam().op, base, Core::Gpu);
    check_routine(GetParam().op, base + "gpu", Core::Gpu);
    check_routine(GetParam().op, base + "dsp", Core::Dsp);
}

INSTANTIATE_TEST_SUITE_P(Table, Support,
                         ::testing::Values(RoutineCase{"mul", "___mulint32"},
                                           RoutineCase{"div", "___divint32"},
                                           RoutineCase{"mod", "___modint32"},
                                           RoutineCase{"divu", "___divuint32"},
                                           RoutineCase{"modu", "___moduint32"}),
                         [](const auto &info) { return std::string(info.param.op); });

TEST(Support, DivisionByZeroIsDeterministic) {
    for (const char *fn : {"___divint32", "___modint32", "___moduint32", "___moduint32gpu"}) {
        Sim sim;
        ASSERT_TRUE(sim.build(with_runtime(call_program(fn, 1234, 0)))) << sim.messages();
        ASSERT_EQ(sim.run_to_halt().stop, Stop::Halt);
        // rfind with position 0 tests for a prefix. Quotients must be all ones and remainders the
        // dividend, which is also how div itself behaves in the instruction tests.
        uint32_t want = std::string(fn).rfind("___div", 0) == 0 ? 0xFFFFFFFFu : 1234u;
        EXPECT_EQ(sim.m().reg(0, 0), want) << fn;
    }
}

// Each copy of the VLA routines (main memory, GPU and DSP local RAM) on
// the core that calls it: a block of 10 bytes takes 12 (the stack
// alignment), and the saved pointer gives it back.
TEST(Vla, BlocksComeFromTheSaveStack) {
    const std::pair<const char *, Core> copies[] = {{"", Core::Gpu}, {"gpu", Core::Gpu}, {"dsp", Core::Dsp}};
    for (const auto &[suffix, core] : copies) {
        SCOPED_TRACE(suffix);
        std::string s = suffix;
        // r26 is the stack pointer. Its old value is kept in r10 and the block's address in r11
        // across the later calls, and r10 is handed to the reset routine in r2.
        std::string text = "\t.global\tstart\n\t.global\t___allocvla" + s + "\n\t.global\t___oldvlasp" + s +
                           "\n\t.global\t___resetvlasp" + s + "\nstart:\n\tmovei\t#0x100000,r26\n"
                           "\tmovei\t#___oldvlasp" + s + ",r30\n\tmove\tpc,r27\n\tjump\t(r30)\n\taddq\t6,r27\n"
                           "\tmove\tr0,r10\n\tmoveq\t10,r2\n\tmovei\t#___allocvla" + s + ",r30\n\tmove\tpc,r27\n"
                           "\tjump\t(r30)\n\taddq\t6,r27\n\tmove\tr0,r11\n\tmove\tr10,r2\n"
                           "\tmovei\t#___resetvlasp" + s + ",r30\n\tmove\tpc,r27\n\tjump\t(r30)\n\taddq\t6,r27\n"
                           "halt:\n\tjr\tt,halt\n\tnop\n";
        Sim sim(core);
        ASSERT_TRUE(sim.build(with_runtime(text))) << sim.messages();
        ASSERT_EQ(sim.run_to_halt().stop, Stop::Halt);
        EXPECT_EQ(sim.m().reg(0, 10), 0x100000u);
        EXPECT_EQ(sim.m().reg(0, 11), 0x100000u - 12);
        EXPECT_EQ(sim.m().reg(0, 26), 0x100000u);
    }
}

TEST(StartUp, RunsMainAndExitsWithItsResult) {
    // _main saves r27 on the stack because its own calls overwrite it. _putchar returns its
    // character, 33, in r0; adding 7 makes the exit status 40.
    std::string text = "\t.global\t_main\n\t.global\t_puts\n\t.global\t_putchar\n_main:\n"
           "\tsubq\t4,r26\n\tstore\tr27,(r26)\n"
           "\tmovei\t#l1,r2\n\tmovei\t#_puts,r30\n\tmove\tpc,r27\n\tjump\t(r30)\n\taddq\t6,r27\n"
           "\tmovei\t#33,r2\n\tmovei\t#_putchar,r30\n\tmove\tpc,r27\n\tjump\t(r30)\n\taddq\t6,r27\n"
           "\tmove\tr0,r5\n\tmoveq\t7,r0\n\tadd\tr5,r0\n"
           "\tload\t(r26),r27\n\taddq\t4,r26\n\tjump\t(r27)\n\tnop\n"
           "\t.data\nl1:\n\t.byte\t104,105,0\n";
    Sim sim;
    // _main pushes r27 at once, so it needs r26 to be set up before it is entered; starting at
    // _main directly would skip that.
    sim.link_options().entry = "__start";
    ASSERT_TRUE(sim.build(with_runtime(text))) << sim.messages();
    RunResult r = sim.run();
    EXPECT_EQ(r.stop, Stop::Exit) << r.message;
    EXPECT_EQ(r.status, 7 + 33);
    // _puts adds the newline after hi, and 33 is the exclamation mark.
    EXPECT_EQ(sim.output(), "hi\n!");
}

} // namespace
} // namespace tarnsim::test
