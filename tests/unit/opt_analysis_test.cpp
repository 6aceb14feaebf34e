// The optimizer's analyses on hand-built IC lists: the bit-vector set,
// liveness (active variables), reaching definitions through a call, and
// loop detection with its preheader and its refusal of a jump into a loop.
#include <string>

#include "core_test_util.h"
#include "ic_builder.h"
#include "main.h"
#include "opt/opt.h"

namespace {

class OptAnalysis : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    enter_block();
    label_counter = 100;
    lowest_label = 0;
  }
  void TearDown() override {
    if (graph) {
      free_alias(graph);
      free_flowgraph(graph);
    }
    free_def_numbering();
    free_var_numbering();
    CoreTest::TearDown();
  }

  Var *local(const char *name) { return add_var(name, new_type(INT), AUTO, nullptr); }

  static Operand var(Var *v) { return ic_builder::var(v); }
  static Operand num(int v) { return ic_builder::num(v); }
  IC *emit(int code, int optype, Operand q1 = {}, Operand q2 = {}, Operand z = {}) {
    return ic_builder::append(code, optype, q1, q2, z);
  }
  void label(int n) { emit(LABEL, n); }
  void branch(int code, int n) { emit(code, n); }

  void analyse() {
    num_vars();
    graph = construct_flowgraph();
    create_alias(graph);
    active_vars(graph);
  }
  BasicBlock *block(int n) {
    BasicBlock *b = graph;
    while (b && b->number != n) b = b->next_block;
    return b;
  }
  bool live_in(int n, Var *v) { return bset_has(block(n)->av_in, static_cast<size_t>(var_index(v, false))); }

  BasicBlock *graph = nullptr;
};

TEST_F(OptAnalysis, BitSetOperations) {
  size_t bytes = bset_bytes(70);
  EXPECT_EQ(bytes, 12u);
  BitSet *a = bset_alloc(bytes), *b = bset_alloc(bytes);
  for (size_t i : {0u, 31u, 32u, 69u}) bset_add(a, i);
  bset_add(b, 32);
  EXPECT_TRUE(bset_intersects(a, b, bytes));
  bset_subtract(a, b, bytes);
  EXPECT_FALSE(bset_has(a, 32));
  EXPECT_TRUE(bset_has(a, 69) && bset_has(a, 31) && bset_has(a, 0));
  EXPECT_FALSE(bset_intersects(a, b, bytes));
  bset_union(b, a, bytes);
  bset_intersect(a, b, bytes);
  EXPECT_TRUE(bset_has(a, 69));
  bset_add(a, 32);
  EXPECT_TRUE(bset_equal(a, b, bytes));
  bset_free(a);
  bset_free(b);
}

// x = x + 1 in a loop, x read nowhere else: x is not live into the loop;
// y, read after the loop, is.
TEST_F(OptAnalysis, SelfUpdateAloneKeepsNoVariableLive) {
  Var *x = local("x"), *y = local("y"), *n = local("n");
  emit(ASSIGN, INT, num(0), {}, var(x));
  emit(ASSIGN, INT, num(0), {}, var(y));
  label(1);
  emit(ADD, INT, var(x), num(1), var(x));
  emit(ADD, INT, var(y), num(2), var(y));
  emit(COMPARE, INT, var(y), var(n));
  branch(BLT, 1);
  emit(SETRETURN, INT, var(y));
  analyse();
  ASSERT_EQ(block_count, 3);
  EXPECT_FALSE(live_in(2, x));
  EXPECT_TRUE(live_in(2, y));
  EXPECT_TRUE(live_in(1, n));
  // The IC-level update kills x and then uses it.
  BitSet *live = bset_alloc(vsize);
  av_update(block(2)->first->next, live);
  EXPECT_TRUE(bset_has(live, static_cast<size_t>(var_index(x, false))));
  bset_free(live);
}

// g = 1 (d1); call (d2); the read of g after the call sees d1, the call
// and d1's undefined-value bit; a local the call cannot reach keeps d3 only.
TEST_F(OptAnalysis, ReachingDefinitionsThroughACall) {
  Var *g = add_var("g", new_type(INT), EXTERN, nullptr);
  Var *f = add_var("f", new_type(FUNCTION, new_type(VOID)), EXTERN, nullptr);
  Var *a = local("a");
  emit(ASSIGN, INT, num(1), {}, var(g));
  emit(ASSIGN, INT, num(2), {}, var(a));
  IC *call = emit(CALL, 0, var(f));
  call->q2.value.vmax = 0;
  branch(BRA, 1);
  label(1);
  emit(ADD, INT, var(g), var(a), var(a));
  analyse();
  num_defs();
  reaching_defs(graph);
  ASSERT_EQ(dcount, 4u);
  BasicBlock *after = block(2);
  ASSERT_TRUE(after);
  EXPECT_TRUE(bset_has(after->rd_in, 1));               // g = 1
  EXPECT_TRUE(bset_has(after->rd_in, dcount + 1));      // g changed by the call
  EXPECT_TRUE(bset_has(after->rd_in, 3));               // the call itself
  EXPECT_TRUE(bset_has(after->rd_in, 2));               // a = 2
  EXPECT_FALSE(bset_has(after->rd_in, dcount + 2));     // a: the call cannot change it
  EXPECT_TRUE(bset_has(var_defs[var_index(g, false)], 3));
  EXPECT_FALSE(bset_has(var_defs[var_index(a, false)], 3));
}

// while (i < n) i = i + 1; as the optimizing IC generator lays it out
// (a test before the loop and one at its bottom): one loop, and a preheader
// between the first test and the loop; a goto into the body makes it no
// loop.
TEST_F(OptAnalysis, LoopsGetAPreheaderAndJumpsIntoThemRefuse) {
  Var *i = local("i"), *n = local("n");
  emit(COMPARE, INT, var(i), var(n));
  branch(BGE, 3);
  label(1);
  emit(ADD, INT, var(i), num(1), var(i));
  emit(COMPARE, INT, var(i), var(n));
  branch(BLT, 1);
  label(3);
  emit(SETRETURN, INT, var(i));
  analyse();
  EXPECT_EQ(find_loops(graph, true), 1);
  BasicBlock *head = block(2);
  ASSERT_TRUE(head->loop_last);
  EXPECT_EQ(head->loop_last, head);
  graph = create_loop_headers(graph, true);
  BasicBlock *pre = graph->next_block;
  ASSERT_EQ(pre->next_block, head);
  ASSERT_TRUE(pre->first && pre->first->code == LABEL);
  EXPECT_EQ(pre->first->prev, graph->last);  // in the IC list too
  EXPECT_EQ(head->predecessors->block, pre);
  ASSERT_TRUE(pre->av_in);
  EXPECT_TRUE(bset_has(pre->av_in, static_cast<size_t>(var_index(n, false))));
  graph = create_loop_footers(graph, true);
  BasicBlock *end = head->next_block;
  ASSERT_TRUE(end->first && end->first->code == LABEL);
  EXPECT_EQ(end->next_block->first->optype, 3);
  free_alias(graph);
  free_flowgraph(graph);
  graph = nullptr;

  // The entry now jumps to label 2, the loop's second block.
  free_IC(first_ic);
  first_ic = last_ic = nullptr;
  branch(BRA, 2);
  first_ic->optype = 2;
  label(1);
  emit(ADD, INT, var(i), num(1), var(i));
  label(2);
  emit(ADD, INT, var(i), num(2), var(i));
  emit(COMPARE, INT, var(i), var(n));
  branch(BLT, 1);
  emit(SETRETURN, INT, var(i));
  free_var_numbering();
  analyse();
  warned_weird_code = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(find_loops(graph, false), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("this code is weird"), std::string::npos);
}

}  // namespace
