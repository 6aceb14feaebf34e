// The cycle model on small programs in GPU local RAM (no fetch cost);
// the expected tick counts are worked out by hand from the model's rules.
#include <gtest/gtest.h>

#include "cycles.h"
#include "sim_fixture.h"

namespace tarnsim::test {
namespace {

struct CycleCase {
    const char *name;
    const char *body; // ends by storing the exit status
    uint64_t ticks;
    int status;
};

class Cycles : public ::testing::TestWithParam<CycleCase> {};

TEST_P(Cycles, TicksMatchTheModel) {
    Sim sim;
    std::string text = "\t.section\t\".gpu\",\"acrwx\"\n\t.global\tstart\nstart:\n" +
                       std::string(GetParam().body);
    ASSERT_TRUE(sim.build(text)) << sim.messages();
    CycleModel model(CycleParams{}, sim.image());
    RunResult r = sim.run(&model);
    ASSERT_EQ(r.stop, Stop::Exit) << r.message;
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(model.ticks(), GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cycles,
    ::testing::Values(
        // div issues at 2, its quotient is ready at 20; or 20..21; movei 21..24; store at 24
        CycleCase{"divide_latency",
                  "\tmoveq\t7,r2\n\tmoveq\t2,r1\n\tdiv\tr1,r2\n\tor\tr2,r2\n"
                  "\tmovei\t#0xFFFF04,r3\n\tstore\tr2,(r3)\n",
                  25, 3},
        // the external load issues at 3 and delivers at 12
        CycleCase{"external_load",
                  "\tmovei\t#0x10000,r1\n\tload\t(r1),r2\n\taddq\t1,r2\n"
                  "\tmovei\t#0xFFFF04,r3\n\tstore\tr2,(r3)\n",
                  17, 1},
        // a taken jr costs 3 ticks after its delay slot
        CycleCase{"taken_jr",
                  "\tjr\tt,l1\n\tnop\nl1:\n\tmovei\t#0xFFFF04,r3\n\tmoveq\t4,r4\n\tstore\tr4,(r3)\n",
                  10, 4},
        // back-to-back dependent adds wait one tick each
        CycleCase{"alu_interlock",
                  "\tmoveq\t1,r2\n\taddq\t1,r2\n\taddq\t1,r2\n\taddq\t1,r2\n"
                  "\tmovei\t#0xFFFF04,r3\n\tstore\tr2,(r3)\n",
                  10, 4}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarnsim::test
