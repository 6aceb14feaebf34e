// The flow graph: cuts the current IC list into basic blocks chained in
// program order, with predecessor lists and branch targets; frees and prints
// graphs; the block-aware IC deletion and insertion; the operand order.
//
// Reads: the IC list (first_ic), lowest_label/label_counter, debug_flags.
// Changes: merges runs of labels into one (branches renamed to the
// survivor), deletes labels no branch uses, merges a block into its
// predecessor when only an unused label separated them.
// Leaves valid: a graph whose blocks cover the list exactly; all sets none.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "machines/jrisc/machine.h"
#include "main.h"
#include "opt/opt.h"

// Set by cut_blocks and again by renumber, since blocks absorbed in between leave gaps. After
// construct_flowgraph the blocks are numbered 1 to block_count in program order.
int block_count;
// 0 when the list does not end in a label (a closing SETRETURN is skipped). If that label is
// merged into an earlier one, this follows the survivor.
int return_label;
int pass_changed;

void trace_ic(const char *what, const IC *ic) {
  if (!(debug_flags & DEBUG_OPT)) return;
  printf("%s", what);
  print_ic(stdout, ic);
}
int lowest_label;
int flowgraph_print_mode = -2;  // -2: ask on standard input

namespace {

constexpr long DEBUG_HEAP = 0x4000;

bool trace() { return debug_flags & DEBUG_OPT; }

BasicBlock *new_block(int number) {
  BasicBlock *b = static_cast<BasicBlock *>(alloc_or_die(sizeof(BasicBlock)));
  memset(b, 0, sizeof *b);
  b->number = number;
  return b;
}

// Releases the list cells; the blocks they name belong to the next_block chain.
void free_predecessors(BasicBlock *b) {
  for (BlockRef *r = b->predecessors; r;) {
    BlockRef *n = r->next;
    release_block(r);
    r = n;
  }
  b->predecessors = nullptr;
}

// The pointers are reset to null because this runs more than once on a block: in link_branches and
// again in free_flowgraph.
void free_sets(BasicBlock *b) {
  BitSet **sets[] = {&b->av_in, &b->av_out, &b->av_gen, &b->av_kill, &b->rd_in, &b->rd_out,
                     &b->rd_gen, &b->rd_kill, &b->ae_in, &b->ae_out, &b->ae_gen, &b->ae_kill,
                     &b->cp_in, &b->cp_out, &b->cp_gen, &b->cp_kill};
  for (BitSet **s : sets) {
    bset_free(*s);
    *s = nullptr;
  }
}

// The label tables of one construction, indexed by label - base.
struct LabelTables {
  int base = 0;
  // alias is 0 for a label that stands for itself, otherwise the first label of its run. used is 1
  // once a branch names the label or one merged into it.
  std::vector<int> alias, used;
  std::vector<BasicBlock *> block;
  bool in_range(int l) const { return l - base >= 0 && static_cast<size_t>(l - base) < alias.size(); }
};

// Sizes the tables to cover every label defined or branched to. With lowest_label 10 and
// label_counter 14 the range is 11 to 14; a branch to 20 widens it to 10 entries, and label 20
// sits at index 9.
void label_range(LabelTables &t) {
  int lo = lowest_label + 1, hi = label_counter;
  // Labels beyond the counted range (inlined bodies bring their own) widen it.
  for (IC *ic = first_ic; ic; ic = ic->next) {
    if (ic->code != LABEL && !is_branch(ic->code)) continue;
    if (ic->optype < lo) lo = ic->optype;
    if (ic->optype > hi) hi = ic->optype;
  }
  // Without any labels hi can be lo - 1; the tables then still get one entry.
  if (hi < lo) hi = lo;
  t.base = lo;
  size_t n = static_cast<size_t>(hi - lo + 1);
  t.alias.assign(n, 0);
  t.used.assign(n, 0);
  t.block.assign(n, nullptr);
}

// Has to run before cut_blocks, which may merge this label away and then updates return_label
// itself.
void find_return_label() {
  return_label = 0;
  IC *l = last_ic;
  if (l && l->code == SETRETURN) l = l->prev;
  if (l && l->code == LABEL) return_label = l->optype;
}

// First pass: block boundaries and label runs.
BasicBlock *cut_blocks(LabelTables &t) {
  BasicBlock *first = new_block(1), *b = first;
  b->first = first_ic;
  int count = 1, run = 0;
  for (IC *ic = first_ic; ic;) {
    // Fetched first because a merged label is removed from the list below.
    IC *next = ic->next;
    if (is_branch(ic->code)) {
      int l = ic->optype;
      if (t.in_range(l)) {
        // A branch back to a label already merged counts on the survivor at once. For a forward
        // branch the alias is still 0, so the use is counted on l and carried over when l is
        // merged.
        int a = t.alias[l - t.base];
        t.used[(a ? a : l) - t.base] = 1;
      }
      b->last = ic;
      if (next) {
        BasicBlock *n = new_block(++count);
        // Entered even when ic is a BRA, which never falls through. The list is therefore a
        // superset of the real edges, and walkers filter it with flows_into. It also puts the
        // preceding block at the head of the list, which replace_predecessor relies on.
        add_predecessor(n, b);
        n->first = next;
        b->next_block = n;
        b = n;
      }
      run = 0;
    } else if (ic->code == ALLOCREG || ic->code == FREEREG) {
      // neither ends a label run nor starts code
    } else if (ic->code == LABEL && run == 0) {
      // After a branch, or at the start of the list, the label already opens its block and no new
      // one is cut.
      if (b->first != ic) {
        b->last = ic->prev;
        BasicBlock *n = new_block(++count);
        add_predecessor(n, b);
        n->first = ic;
        b->next_block = n;
        b = n;
      }
      if (t.in_range(ic->optype)) t.block[ic->optype - t.base] = b;
      run = ic->optype;
    } else if (ic->code == LABEL) {
      int l = ic->optype;
      if (t.in_range(l) && t.in_range(run)) {
        // run stays at the first label, so aliases never chain: for labels 5, 6, 7 in a row both 6
        // and 7 map to 5, and resolve needs a single step.
        t.alias[l - t.base] = run;
        if (l == return_label) return_label = run;
        if (t.used[l - t.base]) t.used[run - t.base] = 1;
        // Branches seen so far that named l were counted on l; they now
        // count on the survivor.
        t.block[l - t.base] = b;
      }
      IC *keep = b->first;
      while (keep && keep->code != LABEL) keep = keep->next;
      // The survivor takes over the flags of the label about to be removed.
      if (keep) keep->ic_flags |= ic->ic_flags;
      if (b->last == ic) b->last = ic->prev;
      remove_ic(ic);
    } else {
      run = 0;
    }
    ic = next;
  }
  // The final block has no successor to close it. An empty list gives one block with first and
  // last both null.
  b->last = last_ic;
  if (!b->first) b->last = nullptr;
  block_count = count;
  return first;
}

int resolve(const LabelTables &t, int l) {
  if (!t.in_range(l)) return l;
  int a = t.alias[l - t.base];
  return a ? a : l;
}

// Appends p to b's predecessors. The end of each list is kept by block
// number, so that a block many branches reach costs no walk per branch.
void append_predecessor(std::vector<BlockRef **> &tails, BasicBlock *b, BasicBlock *p) {
  size_t n = static_cast<size_t>(b->number);
  if (n >= tails.size()) tails.resize(n + 1, nullptr);
  // The reference is taken after the resize, which may move the elements.
  BlockRef **&tail = tails[n];
  // On first use the walk steps over the fall-through entry cut_blocks made; later calls append
  // directly at the remembered end.
  if (!tail)
    for (tail = &b->predecessors; *tail;) tail = &(*tail)->next;
  BlockRef *r = static_cast<BlockRef *>(alloc_or_die(sizeof(BlockRef)));
  r->block = p;
  r->next = nullptr;
  *tail = r;
  tail = &r->next;
}

// Second pass: branch targets and the branching predecessors.
void link_branches(BasicBlock *first, const LabelTables &t) {
  std::vector<BlockRef **> tails;
  for (BasicBlock *b = first; b; b = b->next_block) {
    free_sets(b);
    b->points_to = nullptr;
    if (!b->first) continue;
    for (IC *ic = b->first;; ic = ic->next) {
      if (is_branch(ic->code)) {
        // Renaming comes before the lookup, so the branch names a label that still exists in the
        // list.
        ic->optype = resolve(t, ic->optype);
        // A label that was never defined has a null block: the error is reported and the block
        // stays without a branch target.
        BasicBlock *target = t.in_range(ic->optype) ? t.block[ic->optype - t.base] : nullptr;
        if (!target) {
          report(353);
        } else {
          // One target per block is enough, as cut_blocks ends a block at every branch.
          b->branch_target = target;
          append_predecessor(tails, target, b);
        }
      }
      if (ic == b->last) break;
    }
  }
}

// A label outside the tables has no use count, so it is taken as used and kept.
bool label_used(const LabelTables &t, const IC *label) {
  return !t.in_range(label->optype) || t.used[label->optype - t.base];
}

// Redirects a single entry. If the absorbed block branches to its own successor, that successor
// lists it twice: the first_only call changes the head, the fall-through entry, and the second
// call finds the other. Finding none means the graph is inconsistent.
void replace_predecessor(BasicBlock *of, BasicBlock *old_block, BasicBlock *new_block_, bool first_only) {
  for (BlockRef *r = of->predecessors; r; r = r->next) {
    if (r->block == old_block) {
      r->block = new_block_;
      return;
    }
    if (first_only) break;
  }
  ierror("flow");
}

// Third pass: labels no branch uses disappear; a fall-through block whose
// successor began only with such a label absorbs it.
void delete_unused_labels(BasicBlock *first, const LabelTables &t) {
  for (BasicBlock *b = first; b; b = b->next_block) {
    BasicBlock *n = b->next_block;
    // b must not end in a branch: it would then have a target of its own, which taking over n's
    // target would overwrite, and a branch would end up inside the block.
    if (b->last && !is_branch(b->last->code) && n && n->first && n->first->code == LABEL &&
        !label_used(t, n->first)) {
      IC *label = n->first;
      // When n holds nothing but the label, b keeps its own end, since the label is about to go.
      if (n->last != label) b->last = n->last;
      b->next_block = n->next_block;
      b->branch_target = n->branch_target;
      free_predecessors(n);
      // Done after b has taken over n's links, so that both successors name b before n is
      // released.
      if (b->next_block) replace_predecessor(b->next_block, n, b, true);
      if (b->branch_target) replace_predecessor(b->branch_target, n, b, false);
      if (trace()) {
        printf("unused label deleted:\n");
        print_ic(stdout, label);
      }
      remove_ic(label);
      release_block(n);
    }
    // Catches the labels no merge removed, such as one opening the first block or one behind a
    // branch. A block holding nothing else becomes empty but stays in the chain.
    if (b->first && b->first->code == LABEL && !label_used(t, b->first)) delete_block_ic(b, b->first);
  }
}

void renumber(BasicBlock *first) {
  int n = 0;
  for (BasicBlock *b = first; b; b = b->next_block) b->number = ++n;
  block_count = n;
}

}  // namespace

// Appends at the end, walking the whole list; link_branches uses append_predecessor to avoid that
// walk.
void add_predecessor(BasicBlock *b, BasicBlock *p) {
  BlockRef *r = static_cast<BlockRef *>(alloc_or_die(sizeof(BlockRef)));
  r->block = p;
  r->next = nullptr;
  BlockRef **tail = &b->predecessors;
  while (*tail) tail = &(*tail)->next;
  *tail = r;
}

// Tells real edges from list entries: a block after a BRA lists it as predecessor, but control
// gets there from it only if it is also the branch target.
bool flows_into(const BasicBlock *p, const BasicBlock *b) {
  if (p->branch_target == b) return true;
  return p->next_block == b && (!p->last || p->last->code != BRA);
}

BasicBlock *construct_flowgraph() {
  LabelTables t;
  label_range(t);
  find_return_label();
  if (trace()) printf("construct_flowgraph(): loop1\n");
  BasicBlock *first = cut_blocks(t);
  if (trace()) printf("construct_flowgraph(): loop2\n");
  link_branches(first, t);
  if (trace()) printf("construct_flowgraph(): loop3\n");
  delete_unused_labels(first, t);
  renumber(first);
  if (debug_flags & (DEBUG_OPT | DEBUG_HEAP)) printf("%d basic blocks\n", block_count);
  return first;
}

// Frees blocks, predecessor cells and sets; the ICs themselves stay in the list.
void free_flowgraph(BasicBlock *first) {
  if (debug_flags & (DEBUG_OPT | DEBUG_HEAP)) printf("free_flowgraph()\n");
  while (first) {
    BasicBlock *n = first->next_block;
    free_predecessors(first);
    free_sets(first);
    release_block(first);
    first = n;
  }
}

// Marks by sign: a reachable block 3 becomes -3, an unreachable one stays positive. All numbers
// must be positive on entry, and they are left negated for the caller.
void mark_reachable(BasicBlock *first) {
  // Iterative depth-first walk: deep fall-through chains must not exhaust
  // the host stack.
  if (!first) return;
  std::vector<BasicBlock *> work{first};
  first->number = -first->number;
  while (!work.empty()) {
    BasicBlock *b = work.back();
    work.pop_back();
    BasicBlock *succ[2] = {b->branch_target,
                           (b->last && b->last->code == BRA) ? nullptr : b->next_block};
    for (BasicBlock *s : succ) {
      if (s && s->number > 0) {
        // Negated when pushed, not when popped, so no block enters the work list twice and loops
        // end.
        s->number = -s->number;
        work.push_back(s);
      }
    }
  }
}

// The block's ends are moved before the IC is unlinked, as its neighbours are read from it.
// Removing the sole IC leaves an empty block with both ends null, which walkers must check for.
void delete_block_ic(BasicBlock *b, IC *ic) {
  if (ic->q1.addr_mode || ic->q2.addr_mode || ic->z.addr_mode) ierror("flow");
  if (b->first == ic && b->last == ic) {
    b->first = b->last = nullptr;
  } else if (b->last == ic) {
    b->last = ic->prev;
  } else if (b->first == ic) {
    b->first = ic->next;
  }
  remove_ic(ic);
}

void insert_block_ic(BasicBlock *b, IC *pos, IC *ic) {
  // Worked out before insert_ic changes pos->next. pos may be the last IC of the preceding block,
  // in which case ic becomes the new first of b.
  bool at_front = b->first && (!pos || pos->next == b->first);
  insert_ic(pos, ic);
  if (!b->first) {
    b->first = b->last = ic;
    return;
  }
  if (at_front) b->first = ic;
  if (pos && pos == b->last) b->last = ic;
}

// Gives an ordering (-1, 0, 1), not just equality, so it can also put commutative operands in
// canonical order. type applies to plain constants; dereferenced ones use their dtype. TEMPOBJ is
// ignored, so it never makes two operands differ.
int compare_operands(const Operand *a, const Operand *b, int type) {
  int fa = a->flags & ~TEMPOBJ, fb = b->flags & ~TEMPOBJ;
  if (fa != fb) return fa < fb ? -1 : 1;
  if ((fa & DREFOBJ) && a->dtype != b->dtype) return a->dtype < b->dtype ? -1 : 1;
  if (fa & CONSTOBJ) {
    int t = (fa & DREFOBJ) ? a->dtype : type;
    if (is_float_code(t)) {
      load_const(&a->value, t & NU);
      // load_const delivers through the global max_float_value, so the first value must be saved
      // before the second load.
      double x = max_float_value;
      load_const(&b->value, t & NU);
      double y = max_float_value;
      if (x != y) return x < y ? -1 : 1;
      // Same value but different images (+0/-0): not the same constant.
      int c = memcmp(&a->value, &b->value, sizeof a->value);
      if (c) return c < 0 ? -1 : 1;
    } else if ((t & UNSIGNED) || (t & NQ) == POINTER || !(t & NQ) || (t & NQ) > MAX_TYPE) {
      // Types outside 1 to MAX_TYPE have no width to reduce to, so the whole stored value is
      // compared.
      uint64_t x = (t & NQ) && (t & NQ) <= MAX_TYPE ? static_cast<uint64_t>(const_int_bits(&a->value, t)) : a->value.vumax;
      uint64_t y = (t & NQ) && (t & NQ) <= MAX_TYPE ? static_cast<uint64_t>(const_int_bits(&b->value, t)) : b->value.vumax;
      if (x != y) return x < y ? -1 : 1;
    } else {
      // Signed order: -1 sorts before 1, whereas as uint64_t it would come after it.
      int64_t x = const_int_bits(&a->value, t), y = const_int_bits(&b->value, t);
      if (x != y) return x < y ? -1 : 1;
    }
  }
  // Two register operands are the same only in the same register: moving
  // one of two differing register moves would lose the other.
  if ((fa & REGOBJ) && a->reg != b->reg) return a->reg < b->reg ? -1 : 1;
  if (!(fa & VAROBJ)) return 0;
  if (a->var != b->var) {
    if (a->var->index != b->var->index) return a->var->index < b->var->index ? -1 : 1;
    // Unnumbered variables (index -1) are told apart by creation order:
    // their addresses would make the order, and the output, vary per run.
    return a->var->serial < b->var->serial ? -1 : 1;
  }
  // Same variable: the constant offset decides, so two different members of one object are not
  // equal.
  if (a->value.vmax != b->value.vmax) return a->value.vmax < b->value.vmax ? -1 : 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Trace output
// ---------------------------------------------------------------------------

namespace {

int skip_prints;

// Asks for a mode at each call until -1 fixes it at 1, which prints the blocks without any sets.
// Entering -3 sets skip_prints to 2: this call and the next two print nothing. Unreadable input
// counts as 0.
int print_mode() {
  if (flowgraph_print_mode >= 0) return flowgraph_print_mode;
  printf("print_flowgraph()\n");
  fflush(stdout);
  if (skip_prints > 0) {
    skip_prints--;
    return 0;
  }
  int mode = 0;
  if (scanf("%d", &mode) != 1) mode = 0;
  if (mode == -1) {
    flowgraph_print_mode = 1;
    return 1;
  }
  if (mode < -1) {
    skip_prints = -mode - 1;
    return 0;
  }
  return mode;
}

void print_set_group(const char *names[4], BitSet *const sets[4], void (*printer)(const BitSet *)) {
  for (int i = 0; i < 4; i++) {
    printf("%s:\n", names[i]);
    printer(sets[i]);
  }
}

void print_unavailable(const BitSet *) { printf("not available\n"); }

void print_lists(const char *what, const VarRef *list, int count) {
  printf("%s", what);
  for (int i = 0; i < count; i++) {
    const Var *v = list[i].var;
    printf("(%s,%ld,%d,%d)", v ? v->identifier : "", v ? static_cast<long>(v->offset) : 0L,
           list[i].flags, v ? v->index : -1);
  }
}

}  // namespace

// mode is a sum of bits, each adding one kind of detail: 66 is 64 + 2 and shows the
// active-variable sets plus the change and use lists. Any nonzero mode prints the blocks and their
// ICs.
void print_flowgraph(BasicBlock *first) {
  int mode = print_mode();
  if (mode == 0) return;
  for (BasicBlock *b = first; b; b = b->next_block) {
    printf("\nBasic Block nr. %d\n", b->number);
    printf("\tin from ");
    for (BlockRef *r = b->predecessors; r; r = r->next)
      if (r->block) printf("%d ", r->block->number);
    // The first number is the next block in program order, shown even after a BRA; 0 stands for
    // none.
    printf("\n\tout to %d %d\n", b->next_block ? b->next_block->number : 0,
           b->branch_target ? b->branch_target->number : 0);
    if (b->loop_last) printf("head of a loop ending at block %d\n", b->loop_last->number);
    if (b->points_to && !(opt_bits & 0x20)) ierror("flow");
    if (mode & 2) {
      const char *n[4] = {"av_gen", "av_kill", "av_in", "av_out"};
      BitSet *const s[4] = {b->av_gen, b->av_kill, b->av_in, b->av_out};
      print_set_group(n, s, print_var_set);
    }
    if (mode & 4) {
      const char *n[4] = {"rd_gen", "rd_kill", "rd_in", "rd_out"};
      BitSet *const s[4] = {b->rd_gen, b->rd_kill, b->rd_in, b->rd_out};
      print_set_group(n, s, print_def_set);
    }
    if (mode & 8) {
      const char *n[4] = {"ae_gen", "ae_kill", "ae_in", "ae_out"};
      BitSet *const s[4] = {b->ae_gen, b->ae_kill, b->ae_in, b->ae_out};
      print_set_group(n, s, print_unavailable);
    }
    if (mode & 16) {
      const char *n[4] = {"cp_gen", "cp_kill", "cp_in", "cp_out"};
      BitSet *const s[4] = {b->cp_gen, b->cp_kill, b->cp_in, b->cp_out};
      print_set_group(n, s, print_unavailable);
    }
    if (mode & 32) {
      for (int r = 1; r <= MAXR; r++) {
        const Var *v = b->reg_var[r];
        if (v) printf("(%s),%ld assigned to %s\n", v->identifier, static_cast<long>(v->offset), reg_names[r]);
      }
    }
    // An empty block has no last to stop the loop below.
    if (!b->first) continue;
    for (IC *ic = b->first;; ic = ic->next) {
      print_ic(stdout, ic);
      if (mode & 64) {
        print_lists("changes: ", ic->change_list, ic->change_count);
        print_lists("\nuses: ", ic->use_list, ic->use_count);
        printf("\n");
      }
      if (ic == b->last) break;
    }
  }
  printf("return_label=%d\n", return_label);
}
