// Loop detection and the blocks inserted around loops: a loop is a run of
// consecutive blocks H..E (program order) entered only through H and
// closed by a back edge into H from E; its head H records E in loop_last.
// Loop heads (preheaders) are new blocks before H that every entry from
// outside passes; loop ends are new blocks after E that the loop's exits to
// the following block pass.
//
// Reads: the graph (block numbers must be in program order, as
// construct_flowgraph leaves them, for find_loops).
// Changes: loop_last; create_loop_headers/footers insert blocks holding a
// fresh LABEL into the graph and the IC list and redirect branches.
// Leaves valid: the graph, its predecessor lists and branch targets. A jump
// into the middle of a loop (irreducible flow) makes that loop no loop, with
// message 175 once per function.
#include <cstdio>
#include <cstring>
#include <vector>

#include "main.h"
#include "opt/opt.h"

namespace {


bool trace() { return debug_flags & DEBUG_OPT; }

bool real_predecessor(const BasicBlock *p, const BasicBlock *b) { return !p->last || flows_into(p, b); }

bool starts_with_return_label(const BasicBlock *b) {
  return b && b->first && b->first->code == LABEL && return_label && b->first->optype == return_label;
}

// Whether blocks[h..e] form a loop headed by blocks[h].
bool check_loop(const std::vector<BasicBlock *> &blocks, int h, int e, bool strict) {
  if (trace()) printf("have to check...\n");
  for (int k = h; k <= e; k++) {
    BasicBlock *b = blocks[static_cast<size_t>(k)];
    if (k != h) {
      for (BlockRef *r = b->predecessors; r; r = r->next) {
        BasicBlock *p = r->block;
        if (!p || !real_predecessor(p, b)) continue;
        if (p->number < h) {
          if (!warned_weird_code) {
            warned_weird_code = true;
            report(175);
          }
          return false;
        }
        if (p->number > e) return false;
      }
    }
    if (!strict || !b->branch_target) continue;
    int t = b->branch_target->number;
    if (t < h) {
      if (trace()) printf("no return\n");
      return false;
    }
    if (t > e) {
      if (trace()) printf("jump out of loop\n");
      if (t == e + 1) continue;
      if (starts_with_return_label(b->branch_target)) continue;
      if (trace()) printf("no break\n");
      return false;
    }
  }
  return true;
}

BasicBlock *new_label_block(BasicBlock *like, bool for_regs) {
  BasicBlock *n = static_cast<BasicBlock *>(alloc_or_die(sizeof(BasicBlock)));
  memset(n, 0, sizeof *n);
  n->number = for_regs ? -1 : ++block_count;
  IC *label = new_ic();
  label->code = LABEL;
  label->optype = ++label_counter;
  if (like && like->first) {
    label->line = like->first->line;
    label->file = like->first->file;
  }
  n->first = n->last = label;
  return n;
}

// The liveness a new block on the edge into `like` has: what is live into
// `like` flows through it unchanged.
void copy_live_sets(BasicBlock *n, const BasicBlock *like) {
  if (!like->av_in) return;
  n->av_in = bset_alloc(vsize);
  n->av_out = bset_alloc(vsize);
  n->av_gen = bset_alloc(vsize);
  n->av_kill = bset_alloc(vsize);
  bset_copy(n->av_in, like->av_in, vsize);
  bset_copy(n->av_out, like->av_in, vsize);
}

void copy_regs_state(BasicBlock *n, const BasicBlock *h, bool for_regs) {
  if (!for_regs) return;
  copy_live_sets(n, h);
  memcpy(n->reg_var, h->reg_var, sizeof n->reg_var);
  memcpy(n->regs_used, h->regs_used, sizeof n->regs_used);
}

// Last IC before block b in program order (none: b starts the list).
IC *last_ic_before(BasicBlock *first, BasicBlock *b) {
  if (b && b->first) return b->first->prev;
  IC *pos = nullptr;
  for (BasicBlock *x = first; x && x != b; x = x->next_block)
    if (x->last) pos = x->last;
  return pos;
}

bool in_loop(const BasicBlock *h, const BasicBlock *p) {
  for (const BasicBlock *x = h; x; x = x->next_block) {
    if (x == p) return true;
    if (x == h->loop_last) break;
  }
  return false;
}

}  // namespace

int find_loops(BasicBlock *first, bool strict) {
  if (trace()) printf("searching loops\n");
  std::vector<BasicBlock *> blocks(1, nullptr);
  for (BasicBlock *b = first; b; b = b->next_block) {
    b->loop_last = nullptr;
    b->number = static_cast<int>(blocks.size());
    blocks.push_back(b);
  }
  block_count = static_cast<int>(blocks.size()) - 1;
  int loops = 0;
  for (int h = 1; h <= block_count; h++) {
    BasicBlock *head = blocks[static_cast<size_t>(h)];
    int e = 0;
    for (BlockRef *r = head->predecessors; r; r = r->next)
      if (r->block && real_predecessor(r->block, head) && r->block->number >= h && r->block->number > e)
        e = r->block->number;
    if (!e) continue;
    if (trace()) printf("found possible loop from blocks %d to %d\n", h, e);
    if (!check_loop(blocks, h, e, strict)) continue;
    if (trace()) printf("confirmed that it is a loop\n");
    head->loop_last = blocks[static_cast<size_t>(e)];
    loops++;
  }
  return loops;
}

BasicBlock *create_loop_headers(BasicBlock *first, bool for_regs) {
  if (trace()) printf("creating loop-headers\n");
  // Each head with the block before it; inserting a preheader before one
  // head leaves the block before every other head where it was.
  std::vector<std::pair<BasicBlock *, BasicBlock *>> heads;
  for (BasicBlock *b = first, *before = nullptr; b; before = b, b = b->next_block)
    if (b->loop_last) heads.push_back({before, b});
  for (auto [prev, h] : heads) {
    if (trace()) printf("must insert loop-header before block %d\n", h->number);
    BasicBlock *n = new_label_block(h, for_regs);
    insert_ic(last_ic_before(first, h), n->first);
    n->next_block = h;
    if (prev) prev->next_block = n;
    else first = n;
    // Entries from before the loop now enter the preheader.
    int h_label = h->first && h->first->code == LABEL ? h->first->optype : 0;
    BlockRef *keep = nullptr, **keep_tail = &keep;
    for (BlockRef *r = h->predecessors; r;) {
      BlockRef *next = r->next;
      r->next = nullptr;
      BasicBlock *p = r->block;
      bool outside = p && !in_loop(h, p);
      if (outside) {
        if (p->branch_target == h && p->last && is_branch(p->last->code) && p->last->optype == h_label) {
          if (trace()) printf("changing branch\n");
          p->last->optype = n->first->optype;
          p->branch_target = n;
        }
        add_predecessor(n, p);
        release_block(r);
      } else {
        *keep_tail = r;
        keep_tail = &r->next;
      }
      r = next;
    }
    BlockRef *to_n = static_cast<BlockRef *>(alloc_or_die(sizeof(BlockRef)));
    to_n->block = n;
    to_n->next = keep;
    h->predecessors = to_n;
    copy_regs_state(n, h, for_regs);
  }
  return first;
}

BasicBlock *create_loop_footers(BasicBlock *first, bool for_regs) {
  if (trace()) printf("creating loop-footers\n");
  std::vector<BasicBlock *> heads;
  for (BasicBlock *b = first; b; b = b->next_block)
    if (b->loop_last) heads.push_back(b);
  for (BasicBlock *h : heads) {
    BasicBlock *e = h->loop_last, *x = e->next_block;
    if (trace()) printf("must insert loop-footer after block %d\n", e->number);
    BasicBlock *f = new_label_block(e, for_regs);
    insert_ic(last_ic_before(first, x), f->first);
    f->next_block = x;
    e->next_block = f;
    add_predecessor(f, e);
    if (x) {
      BlockRef *r = x->predecessors;
      if (r && r->block == e) r->block = f;
      // Exits of the loop to the following block pass the footer.
      for (BasicBlock *b = h;; b = b->next_block) {
        if (b->branch_target == x && b->last && is_branch(b->last->code)) {
          b->last->optype = f->first->optype;
          b->branch_target = f;
          for (BlockRef *q = x->predecessors; q; q = q->next)
            if (q != x->predecessors && q->block == b) q->block = nullptr;
          add_predecessor(f, b);
        }
        if (b == e) break;
      }
    }
    if (for_regs && x) copy_live_sets(f, x);
  }
  return first;
}
