// The optimizer's shared records and entry points: the bit-vector set, the
// basic block and flow graph, the variable and definition numberings, and
// the passes every other optimizer file calls. Each pass lives in its own
// file (flow, jump, vars, av, rd, alias, propagate, dead, cse, copy, loop,
// libcalls, regs, slots, params, opt) whose top says
// what it reads, what it changes and what it leaves valid.
//
// Lifetimes: a flow graph lives from construct_flowgraph (or
// jump_optimization) to free_flowgraph and is valid only while the IC list
// changes through delete_block_ic/insert_block_ic. The variable numbering
// lives from num_vars to free_var_numbering, the definition tables from
// num_defs to free_def_numbering. optimize_function frees everything before
// it returns.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tarn.h"

// ===========================================================================
// Bit-vector sets
// ===========================================================================

// A set is an array of 32-bit words; element i is bit i%32 of word i/32.
// Sizes are in bytes, always a multiple of 4.
using BitSet = uint32_t;

constexpr size_t bset_bytes(size_t elements) { return (elements + 31) / 32 * 4; }
BitSet *bset_alloc(size_t bytes);  // cleared; at least one word
void bset_free(BitSet *s);
void bset_clear(BitSet *d, size_t bytes);
void bset_fill(BitSet *d, size_t bytes);  // every bit set
void bset_copy(BitSet *d, const BitSet *s, size_t bytes);
void bset_union(BitSet *d, const BitSet *s, size_t bytes);      // d |= s
void bset_intersect(BitSet *d, const BitSet *s, size_t bytes);  // d &= s
void bset_subtract(BitSet *d, const BitSet *s, size_t bytes);   // d &= ~s
bool bset_equal(const BitSet *a, const BitSet *b, size_t bytes);
bool bset_intersects(const BitSet *a, const BitSet *b, size_t bytes);
inline void bset_add(BitSet *s, size_t i) { s[i / 32] |= uint32_t{1} << (i % 32); }
inline void bset_remove(BitSet *s, size_t i) { s[i / 32] &= ~(uint32_t{1} << (i % 32)); }
inline bool bset_has(const BitSet *s, size_t i) { return (s[i / 32] >> (i % 32)) & 1; }

// ===========================================================================
// Flow graph
// ===========================================================================

struct BasicBlock;

// Predecessor list node. Entries are never unlinked while a graph lives;
// a cleared entry has block none and every reader skips it.
struct BlockRef {
  BasicBlock *block;
  BlockRef *next;
};

struct PointsTo;  // alias analysis' table at block exit (later)

constexpr int BLOCK_REGS = MAXR + 1;  // reg_var is indexed by register number 0..96

struct BasicBlock {
  IC *first, *last;          // none for an empty block
  BasicBlock *next_block;    // program order; the fall-through unless last is a BRA
  BasicBlock *branch_target; // block of last's label when last is a branch
  BlockRef *predecessors;    // the previous block first, then every branching block
  int number;                // 1.. in program order (negated inside mark_reachable)
  BasicBlock *loop_last;     // loop head: the last block of its loop
  int call_ics;              // CALLs in the block (register allocation)
  BitSet *av_in, *av_out, *av_gen, *av_kill;  // active variables
  BitSet *rd_in, *rd_out, *rd_gen, *rd_kill;  // reaching definitions
  BitSet *ae_in, *ae_out, *ae_gen, *ae_kill;  // available expressions
  BitSet *cp_in, *cp_out, *cp_gen, *cp_kill;  // available copies
  PointsTo *points_to;
  Var *reg_var[BLOCK_REGS];  // variable held in each register here (register allocation)
  uint64_t regs_used[2];     // bit r: register r touched in the block
};

inline bool block_regs_used(const BasicBlock *b, int r) { return (b->regs_used[r / 64] >> (r % 64)) & 1; }
inline void block_set_reg_used(BasicBlock *b, int r) { b->regs_used[r / 64] |= uint64_t{1} << (r % 64); }
// Appends p to b's predecessor list.
void add_predecessor(BasicBlock *b, BasicBlock *p);
// Control can pass from p into b (p's branch goes there, or p falls through).
bool flows_into(const BasicBlock *p, const BasicBlock *b);

extern int block_count;    // blocks of the graph built last
extern int return_label;   // label at the function's end; 0 none
extern int pass_changed;   // set to 1 by any transformation of the current pass
extern int lowest_label;   // labels of the current function are above this

BasicBlock *construct_flowgraph();
void free_flowgraph(BasicBlock *first);
void print_flowgraph(BasicBlock *first);
void mark_reachable(BasicBlock *first);
// Removes ic from block b and from the IC list, and frees it.
void delete_block_ic(BasicBlock *b, IC *ic);
// Links ic behind pos (at the list head when pos is none), keeping b's ends.
void insert_block_ic(BasicBlock *b, IC *pos, IC *ic);
// Total order on operands; 0 means equal for jump optimization and CSE.
int compare_operands(const Operand *a, const Operand *b, int type);
BasicBlock *jump_optimization();

// print_flowgraph reads its mode from standard input unless this is set
// (tests and batch runs): >= 0 the mode to use for every call.
extern int flowgraph_print_mode;

// ===========================================================================
// Variable numbering, active variables, reaching definitions
// ===========================================================================

extern size_t var_count;   // variable indices
extern size_t dref_count;  // of them: DREFOBJ slots (the pointer variables come first)
extern size_t vsize;       // bytes of a variable set
extern Var **vilist;       // the variable of each index (a slot: its pointer)
extern BitSet *av_drefs, *av_globals, *av_statics, *av_address;

void num_vars();
void free_var_numbering();
void print_vi();
// The index of operand/list entry variable v (the DREFOBJ slot when dref);
// -1 when v has no index of the current numbering.
extern int var_generation;  // bumped by every numbering: older indices are stale
// Inline: the analyses look an index up for every entry of every list.
inline long var_index(const Var *v, bool dref) {
  if (!v || v->index_generation != var_generation || v->index < 0) return -1;
  if (!dref) return v->index;
  if (static_cast<size_t>(v->index) >= dref_count) return -1;
  return static_cast<long>(var_count - dref_count) + v->index;
}
void print_var_set(const BitSet *s);

void active_vars(BasicBlock *first);
void av_update(const IC *ic, BitSet *live);

extern size_t dcount;  // definitions
extern size_t dsize;   // bytes of a definition set
extern IC **dlist;     // the IC of each definition number 1..dcount
extern BitSet **rd_gens, **rd_kills;  // per definition 1..dcount
extern BitSet **var_defs;             // per variable index
void num_defs();
void free_def_numbering();
void reaching_defs(BasicBlock *first);
void print_def_set(const BitSet *s);

// ===========================================================================
// Use and change lists (conservative until alias analysis exists)
// ===========================================================================

// Fills use_list/change_list of every IC from the current numbering: a
// store through a pointer and a call may read and change every global,
// static and address-taken variable and every DREFOBJ slot.
void create_alias(BasicBlock *first);
void free_alias(BasicBlock *first);

// ===========================================================================
// Constant propagation, folding, dead assignments
// ===========================================================================

// Propagates constants and static addresses into the reads of block b
// (through its rd_in when global) and folds what became constant; returns
// bit 1 for a change, bit 2 when the variable numbering must be redone.
// The caller rebuilds the graph after any change.
int propagate_block_constants(BasicBlock *b, bool global);
// A VOLATILE type, an array of one or an aggregate with a volatile member.
// The -debug bit of the optimizer's trace; trace_ic prints an IC after
// `what` when it is on.
constexpr long DEBUG_OPT = 0x400;
void trace_ic(const char *what, const IC *ic);

bool type_is_volatile(const Type *t);
// An access to volatile memory: through a pointer to volatile, or a
// volatile object not held in a register.
bool operand_is_volatile(const Operand &o);
// Folds ic when its operands are constants (fold's rules); b is its block,
// none on the bare list. 1 if it changed or went.
int fold_ic(BasicBlock *b, IC *ic);
// Deletes stores nothing reads (needs fresh active variables); 1 if any.
int eliminate_dead_assignments(BasicBlock *first);

// The types an IC reads q1 and q2 in: pointer arithmetic and conversions
// name q1's in optype2, shifts their count's.
inline int q1_type(const IC *ic) {
  int c = ic->code;
  return (c == ADDI2P || c == SUBIFP || c == SUBPFP || c == CONVERT) ? ic->optype2 : ic->optype;
}
inline int q2_type(const IC *ic) {
  int c = ic->code;
  return (c == LSHIFT || c == RSHIFT || c == SUBPFP) ? ic->optype2 : ic->optype;
}

// ===========================================================================
// Local rewrites of the IC list
// ===========================================================================

// The IC peephole over the whole list, in sweeps until one changes nothing;
// 1 if anything changed. peephole_ic_count: the ICs of the last sweep
// (empty NOPs not counted).
int ic_peephole();
extern long peephole_ic_count;
// Runs of switch-case compares of one operand against a contiguous range
// of constants, all branching to one label, become one unsigned range
// check. Makes temporaries: run it before num_vars.
void range_check_conversion();
// Every memory operand of an operation gets a move of its own into a new
// temporary (before the first pass, with CSE). Makes temporaries.
void insert_loads();
// Block copies out of const objects with known initializers become stores
// of the constants (within the clist-copy limits); true if any did.
bool replace_const_memcpy(BasicBlock *first);
// Adjacent constant stores into one variable combine into wider aligned
// stores (the final list, after stack-slot sharing).
void combine_constant_stores();

// ===========================================================================
// Common subexpressions and copies
// ===========================================================================

// The type an operand of ic is accessed with (0 q1, 1 q2, 2 z).
inline int ic_operand_type(const IC *ic, int which) {
  int c = ic->code;
  if (which == 0 && (c == ADDI2P || c == SUBIFP || c == SUBPFP || c == CONVERT)) return ic->optype2;
  if (which == 1 && (c == LSHIFT || c == RSHIFT || c == SUBPFP)) return ic->optype2;
  if (which == 2 && (c == ADDI2P || c == SUBIFP || c == ADDRESS)) return ic->optype2;
  return ic->optype;
}
// CHAR .. POINTER, VOID excluded: the types a temporary can hold.
inline bool scalar_type_code(int t) { return (t & NQ) >= CHAR && (t & NQ) <= POINTER && (t & NQ) != VOID; }
inline int64_t scalar_type_size(int t) {
  if (!scalar_type_code(t)) return 0;
  Type x{};
  x.flags = t & NQ;
  return type_size(&x);
}

// Expressions: numbers in IC::exprnum (equal expressions share one),
// ecount numbers, esize bytes per expression set.
extern size_t ecount, esize;
extern bool expressions_repeat;  // two candidates share a number: cse may find something
void num_exp(BasicBlock *first);
void free_exp_numbering();
void available_expressions(BasicBlock *first);
// Local (global false) or global elimination, every redundant computation
// of the call; 1 if something changed. The global form finds everything
// the local one does (a block's own computations come first).
int cse(BasicBlock *first, bool global);

// Copies x = y of plain scalar variables (or of a static's address):
// numbers in IC::copynum, ccount numbers, csize bytes per copy set.
extern size_t ccount, csize;
void num_copies(BasicBlock *first);
void free_copy_numbering();
void available_copies(BasicBlock *first);
// Local or global propagation; bit 1 changed, bit 2 the numbering must be
// redone (a pointer now goes through another variable).
int copy_propagation(BasicBlock *first, bool global);

// Every IC of the graph in block and list order: f(block, ic).
template <typename F> void for_each_block_ic(BasicBlock *first, F f) {
  for (BasicBlock *b = first; b; b = b->next_block) {
    if (!b->first) continue;
    for (IC *ic = b->first;; ic = ic->next) {
      f(b, ic);
      if (ic == b->last) break;
    }
  }
}

// Numbers the ICs that wanted(ic) accepts, in one sort by compare (a
// three-way order): equal ones share a number, stored in ic->*field (-1
// for the others); list gets one IC per number. Returns whether any two
// share a number.
template <typename Wanted, typename Compare>
bool number_equal_ics(BasicBlock *first, int IC::*field, std::vector<IC *> &list, Wanted wanted, Compare compare) {
  std::vector<IC *> found;
  for_each_block_ic(first, [&](BasicBlock *, IC *ic) {
    ic->*field = -1;
    if (wanted(ic)) found.push_back(ic);
  });
  std::stable_sort(found.begin(), found.end(), [&](const IC *a, const IC *b) { return compare(a, b) < 0; });
  list.clear();
  bool repeat = false;
  for (size_t k = 0; k < found.size(); k++) {
    if (k == 0 || compare(found[k - 1], found[k]) != 0) list.push_back(found[k]);
    else repeat = true;
    found[k]->*field = static_cast<int>(list.size() - 1);
  }
  return repeat;
}

// Per variable index, the numbered items (expressions, copies) that name
// it, in increasing number order; sized by the numbering, freed by clear.
struct IndexLists {
  std::vector<size_t> start;  // items of index i: [start[i], start[i + 1])
  std::vector<int> items;
  // names(k, add) calls add(index) for every variable index item k names.
  template <typename Names> void build(size_t count, Names names) {
    start.assign(var_count + 2, 0);
    for (size_t k = 0; k < count; k++) names(k, [&](size_t i) { start[i + 1]++; });
    for (size_t i = 0; i + 1 < start.size(); i++) start[i + 1] += start[i];
    items.assign(start[var_count], 0);
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (size_t k = 0; k < count; k++) names(k, [&](size_t i) { items[fill[i]++] = static_cast<int>(k); });
  }
  template <typename F> void of(size_t i, F f) const {
    for (size_t j = start[i]; j < start[i + 1]; j++) f(static_cast<size_t>(items[j]));
  }
  // Every item naming a variable ic's change list names.
  template <typename F> void changed_by(const IC *ic, F f) const {
    for (int k = 0; k < ic->change_count; k++) {
      long i = var_index(ic->change_list[k].var, ic->change_list[k].flags & DREFOBJ);
      if (i >= 0 && static_cast<size_t>(i) < var_count) of(static_cast<size_t>(i), f);
    }
  }
  void clear() {
    std::vector<size_t>().swap(start);
    std::vector<int>().swap(items);
  }
};

// The forward "available on every path" solution shared by both analyses.
void solve_available(BasicBlock *first, size_t bytes, BitSet *BasicBlock::*in, BitSet *BasicBlock::*out,
                     BitSet *BasicBlock::*gen, BitSet *BasicBlock::*kill);
void alloc_block_sets(BasicBlock *first, size_t bytes, std::initializer_list<BitSet *BasicBlock::*> sets);

// ===========================================================================
// Loops
// ===========================================================================

// Marks loop heads (loop_last); strict = register allocation's variant.
int find_loops(BasicBlock *first, bool strict);
// Inserts a preheader block before every loop head; returns the first block.
BasicBlock *create_loop_headers(BasicBlock *first, bool for_regs);
// Inserts a block after every loop's last block on its normal exit.
BasicBlock *create_loop_footers(BasicBlock *first, bool for_regs);

// ===========================================================================
// Driver state and the steps of other files
// ===========================================================================

extern bool warned_suspicious_loop;  // message 208 given in this function
extern bool warned_weird_code;       // message 175 given in this function
extern bool task_priority;           // the function's attributes contain "taskprio("

// The function makes a call that may return twice (setjmp and its kin):
// no value may live in a register across it, so the optimizer leaves it.
bool calls_setjmp();

// Register parameters arrive in registers: store them to their frame slots
// at function entry (the path without global register allocation).
void load_register_parameters(Var *fn);
// Every direct CALL without callee list learns its callee.
void name_direct_callees();
// Operations the target does by support routine become calls; returns
// whether anything was converted. The graph stays valid.
bool insert_libcalls(BasicBlock *first);

// Global register allocation over the final graph (flag 0x1). Runs every
// step in order, including loop detection with its preheaders and the
// register-parameter moves. Returns the graph's first block, which loop
// preheaders may have changed; the caller frees that graph.
BasicBlock *register_allocation(BasicBlock *first, Var *fn);
// Stack-slot sharing over the final list (flag 0x100): locals whose slots
// are never in use together get one offset; max_frame_size shrinks.
void recalculate_offsets(const Var *fn);
// The non-optimizing register assignment (flag 0x1 without 0x2).
void simple_register_assignment(Var *fn);
