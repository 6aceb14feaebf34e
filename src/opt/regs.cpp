// Global register allocation over the final flow graph (flag 0x1): the
// whole-function and per-loop assignment of variables to registers, with
// loads and stores at block edges, saves around calls and the moves of
// register parameters.
//
// Reads: the final graph with active variables (optimize_function built it).
// Changes: the IC list, block reg_var/regs_used, loop preheaders and ends.
// Leaves valid: an IC list the code generator can take; returns the graph's
// (possibly new) first block.
//
// The assignment itself is not built yet: the loop structure it will use
// is made (and left as labels that the end steps remove again), and every
// value stays in memory, with the register parameters stored to their
// slots at entry.
#include "opt/opt.h"

BasicBlock *register_allocation(BasicBlock *first, Var *fn) {
  if (find_loops(first, true)) {
    first = create_loop_headers(first, true);
    first = create_loop_footers(first, true);
  }
  load_register_parameters(fn);
  return first;
}

void simple_register_assignment(Var *) {}
