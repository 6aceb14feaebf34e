// The optimizer driver: optimize_function runs the passes over the current
// function's IC list until a pass changes nothing or maxoptpasses is
// reached, converts operations the target does by support routine into
// calls, runs register allocation and the end steps. opt_bits chooses the
// steps, disable_bits switches single transformations off.
//
// Reads: the IC list, opt_bits, disable_bits, maxoptpasses, the function's
// Var and attributes.
// Changes: the IC list; label numbering (lowest_label = label_counter on
// return).
// Leaves valid: the final IC list for the code generator; every direct CALL
// has a call_list. Every per-function optimizer table is freed.
//
// Steps whose transformations come later (loop transformations,
// inlining) are named seams below that change nothing yet.
#include <cstdio>
#include <cstring>

#include "main.h"
#include "opt/opt.h"
#include "statements.h"

bool warned_suspicious_loop;
bool warned_weird_code;
bool task_priority;

namespace {

constexpr long DEBUG_DEFS = 0x800;

constexpr long OPT_REGS = 0x1, OPT_ON = 0x2, OPT_CSE = 0x4, OPT_CONST = 0x8, OPT_DEAD = 0x10,
               OPT_GLOBAL = 0x20, OPT_LOOPS = 0x80, OPT_SLOTS = 0x100;

bool trace() { return debug_flags & DEBUG_OPT; }

// --- Seams of the transformations of later work; each returns what it
// changed (bit 1) and whether the numbering must be redone (bit 2).
int propagate_constants(BasicBlock *b, bool global) { return propagate_block_constants(b, global); }
int optimize_loops(BasicBlock *) { return 0; }
int dead_assignments(BasicBlock *first) { return eliminate_dead_assignments(first); }

// Which of them exist. The analyses only they read (use and change lists,
// reaching definitions, active variables in every pass) are computed when
// they do; register allocation gets its own over the final list.
constexpr bool HAVE_CONSTANT_PROPAGATION = true;
constexpr bool HAVE_CSE = true;
// insert_loads gives every memory operand a move of its own for CSE to
// share. Measured on bench/quality with today's CSE and register
// allocation it buys nothing (cycles 0.641 against 0.638 of -O=0 in main
// memory, 0.428 against 0.431 in GPU local RAM): it stays off until CSE or
// the allocator make use of the moves.
constexpr bool USE_INSERT_LOADS = false;
constexpr bool HAVE_LOOP_OPTIMIZATION = false;
constexpr bool HAVE_DEAD_ASSIGNMENTS = true;
constexpr bool PASSES_READ_ALIAS =
    HAVE_CONSTANT_PROPAGATION || HAVE_CSE || HAVE_LOOP_OPTIMIZATION || HAVE_DEAD_ASSIGNMENTS;

struct PassState {
  long flags;
  long passes;          // limit
  BasicBlock *graph = nullptr;
};

void drop_graph(PassState &s) {
  if (!s.graph) return;
  free_alias(s.graph);
  free_flowgraph(s.graph);
  s.graph = nullptr;
}

void renumber_vars() {
  if (trace()) printf("must repeat num_vars\n");
  free_var_numbering();
  num_vars();
}

// After constant propagation named other variables: the switch ranges it
// may have uncovered, then a fresh numbering.
void renumber_with_range_checks() {
  if (trace()) printf("must repeat num_vars()\n");
  free_var_numbering();
  range_check_conversion();
  num_vars();
}

// One pass' common-subexpression elimination and copy propagation: the
// local forms, then (flag 0x20) the global forms; the pass loop repeats
// them while they change something. New temporaries need new variable
// indices; a dereference rewritten to go through another pointer also
// needs new use and change lists. A read replaced by another plain
// variable needs neither: that variable is already numbered and read with
// the same type, and no change list names what an IC reads.
void refresh(PassState &s, int changed) {
  if (changed & 2) {
    free_alias(s.graph);
    renumber_vars();
    create_alias(s.graph);
  } else if (changed & 4) {
    renumber_vars();
  }
}

int run_cse(PassState &s, bool global) {
  num_exp(s.graph);
  if (!expressions_repeat) {  // every expression is computed once: nothing to find
    free_exp_numbering();
    return 0;
  }
  if (global) available_expressions(s.graph);
  int r = cse(s.graph, global);
  if (trace()) printf("%s cse returned %d\n", global ? "global" : "local", r);
  free_exp_numbering();
  refresh(s, r ? 4 : 0);
  return r;
}

int run_copies(PassState &s, bool global) {
  num_copies(s.graph);
  if (!ccount) {
    free_copy_numbering();
    return 0;
  }
  if (global) available_copies(s.graph);
  int r = copy_propagation(s.graph, global);
  if (trace()) printf("%s copy propagation returned %d\n", global ? "global" : "local", r);
  free_copy_numbering();
  refresh(s, r);
  return r;
}

// The global forms do everything the local ones do (a block starts from
// what reaches it instead of from nothing), so one of the two runs: the
// local form when the global one is off (no flag 0x20, or -disable 0x10
// for elimination, 0x40 for copies); 0x20 and 0x80 switch each off.
void common_subexpressions_and_copies(PassState &s) {
  bool global = s.flags & OPT_GLOBAL;
  if (!(disable_bits & 0x20)) run_cse(s, global && !(disable_bits & 0x10));
  if (!(disable_bits & 0x80)) run_copies(s, global && !(disable_bits & 0x40));
}

// One optimizer pass; p is its number.
void run_pass(PassState &s, long p, const char *name) {
  pass_changed = 0;
  if (trace()) printf("\noptimizer (function %s) pass %ld\n", name, p);
  range_check_conversion();
  num_vars();
  ic_peephole();
  s.graph = jump_optimization();
  // Copies out of const objects become constant stores before the first
  // pass already, so that the passes that follow them work on them in the
  // same round; the trial after a pass without change catches the copies
  // the passes uncover.
  if (p == 1 && replace_const_memcpy(s.graph)) {
    free_flowgraph(s.graph);
    renumber_vars();
    s.graph = jump_optimization();
  }
  if (PASSES_READ_ALIAS) create_alias(s.graph);
  if (debug_flags & DEBUG_DEFS) print_vi();

  if ((s.flags & OPT_CONST) && HAVE_CONSTANT_PROPAGATION) {
    num_defs();
    if (trace()) printf("trying constant propagation\n");
    bool global = (s.flags & OPT_GLOBAL) && !(disable_bits & 0x4);
    if (global) reaching_defs(s.graph);
    bool renumber = false, changed = false;
    for (BasicBlock *b = s.graph; b; b = b->next_block) {
      int r = propagate_constants(b, global);
      pass_changed |= r != 0;
      changed |= r != 0;
      if (r & 2) renumber = true;
    }
    free_def_numbering();
    // Folding may have decided branches: the graph no longer tells the truth.
    if (changed) {
      drop_graph(s);
      if (renumber) renumber_with_range_checks();
      ic_peephole();
      s.graph = jump_optimization();
      create_alias(s.graph);
    }
  }

  if ((s.flags & OPT_CSE) && HAVE_CSE) common_subexpressions_and_copies(s);

  if ((s.flags & OPT_GLOBAL) && (s.flags & OPT_LOOPS) && HAVE_LOOP_OPTIMIZATION) {
    int r = optimize_loops(s.graph);
    pass_changed |= r & 1;
    if (r) {
      drop_graph(s);
      if (r & 2) renumber_vars();
      s.graph = jump_optimization();
      create_alias(s.graph);
    }
  }

  if ((s.flags & OPT_DEAD) && HAVE_DEAD_ASSIGNMENTS) {
    create_alias(s.graph);  // replaces the lists, unless nothing they depend on changed
    active_vars(s.graph);
    if (p <= s.passes) {
      int d = dead_assignments(s.graph);
      if (trace()) printf("dead_assignments returned %d\n", d);
      pass_changed |= d & 1;
    }
  }
  // With flag 0x1, register allocation takes the active variables of the
  // final list (final_graph), not of this pass.
}

// The graph register allocation runs on: fresh sets over the final list.
BasicBlock *final_graph(PassState &s) {
  drop_graph(s);
  free_var_numbering();
  num_vars();
  BasicBlock *g = construct_flowgraph();
  create_alias(g);
  active_vars(g);
  return g;
}

// Passes until nothing changes or the limit; returns whether the last pass
// still changed something.
bool run_passes(PassState &s, const char *name) {
  bool final = false;
  long done = 0;  // passes that changed something
  for (;;) {
    long p = done + 1;
    run_pass(s, p, name);
    bool changed = pass_changed != 0;
    if (!changed && replace_const_memcpy(s.graph)) {
      changed = true;  // does not count towards the limit
    } else {
      done = p;
    }
    bool again = changed && done < s.passes;
    if (!again) {
      if (final) return changed;
      if (trace()) printf("insert_libcalls\n");
      if (!insert_libcalls(s.graph)) return changed;
      pass_changed |= 1;
      done--;
      final = true;
      if (done >= s.passes) return true;
    }
    drop_graph(s);
    free_var_numbering();
  }
}

// Labels no branch uses go; the graph itself is not needed afterwards.
void end_steps_optimized() {
  BasicBlock *g = construct_flowgraph();
  free_flowgraph(g);
}

void common_end() {
  name_direct_callees();
  lowest_label = label_counter;
}

bool has_taskprio(const Var *fn) { return fn->vattr && strstr(fn->vattr, "taskprio("); }

}  // namespace

bool calls_setjmp() {
  for (IC *ic = first_ic; ic; ic = ic->next) {
    if (ic->code != CALL || !(ic->q1.flags & VAROBJ) || (ic->q1.flags & DREFOBJ)) continue;
    const char *n = ic->q1.var->identifier;
    if (!n) continue;
    while (*n == '_') n++;
    if (!strcmp(n, "setjmp") || !strcmp(n, "sigsetjmp") || !strcmp(n, "setjmp_") || !strcmp(n, "savectx"))
      return true;
  }
  return false;
}

void optimize_function(long flags, Var *fn) {
  if (!fn) ierror("opt");
  pass_changed = 0;
  warned_suspicious_loop = warned_weird_code = false;
  task_priority = has_taskprio(fn);
  if (!(flags & OPT_ON) || calls_setjmp()) {
    // Without the optimizer (or for a function a longjmp may re-enter,
    // where no value may be kept in a register): every value in memory.
    load_register_parameters(fn);
    if ((flags & OPT_REGS) && !(flags & OPT_ON) && !calls_setjmp()) simple_register_assignment(fn);
    common_end();
    return;
  }
  if (trace()) printf("\nOptimizing function %s\n", fn->identifier);
  if ((flags & OPT_CSE) && USE_INSERT_LOADS) insert_loads();
  PassState s;
  s.flags = flags;
  s.passes = (flags & OPT_GLOBAL) ? (maxoptpasses > 0 ? maxoptpasses : 1) : 1;
  bool unfinished = run_passes(s, fn->identifier);
  if (flags & OPT_REGS) {
    BasicBlock *g = final_graph(s);
    g = register_allocation(g, fn);
    free_alias(g);
    free_flowgraph(g);
  } else {
    load_register_parameters(fn);
  }
  drop_graph(s);
  free_def_numbering();
  free_var_numbering();
  if ((flags & OPT_GLOBAL) && unfinished) report(172, maxoptpasses);
  end_steps_optimized();
  if (flags & OPT_SLOTS) recalculate_offsets(fn);
  combine_constant_stores();
  common_end();
}
