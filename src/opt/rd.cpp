// Reaching definitions: numbers the definitions of the IC list (every IC
// that writes a variable or through a pointer, and every call), builds what
// each definition generates and kills, and solves the forward problem per
// block. A definition set has 2*dcount+2 bits: bit d says definition d may
// reach, bit dcount+d that the variable d defines may hold a value no known
// definition produced (its value at entry, or a change through a call or a
// pointer).
//
// Reads: the graph, the numbering (num_vars), every IC's change_list.
// Changes: IC::defnum; the four rd sets of every block (owned by the block).
// Leaves valid: dcount, dsize, dlist, rd_gens, rd_kills, var_defs until
// free_def_numbering; the block sets until the graph is freed.
#include <cstdio>
#include <vector>

#include "main.h"
#include "opt/opt.h"

size_t dcount;
size_t dsize;
IC **dlist;
BitSet **rd_gens, **rd_kills;
BitSet **var_defs;

namespace {

constexpr long DEBUG_DEFS = 0x800;
constexpr long DEBUG_HEAP = 0x4000;

bool is_definition(const IC *ic) { return (ic->z.flags & (VAROBJ | DREFOBJ)) || ic->code == CALL; }

long dest_index(const IC *ic) { return var_index(ic->z.var, ic->z.flags & DREFOBJ); }

bool in_range(long i) { return i >= 0 && static_cast<size_t>(i) < var_count; }

// A table of n cleared sets of dsize bytes. The sets lie in one block kept
// from table to table (`store`), so that the tables of a large function,
// made again in every pass, reuse memory the process already has instead
// of mapping fresh pages each time.
BitSet **set_table(size_t n, std::vector<BitSet> &store) {
  BitSet **t = static_cast<BitSet **>(alloc_or_die((n ? n : 1) * sizeof(BitSet *)));
  if (n == 0) return t;
  size_t words = (dsize < 4 ? 4 : dsize) / 4;
  store.assign(n * words, 0);
  for (size_t i = 0; i < n; i++) t[i] = store.data() + i * words;
  return t;
}

void free_table(BitSet **&t) {
  release_block(t);
  t = nullptr;
}

std::vector<BitSet> gens_store, kills_store, var_defs_store;

int64_t type_size_of_code(int type) {
  Type t{};
  t.flags = type & NQ;
  return (t.flags >= CHAR && t.flags <= POINTER) || t.flags == BOOL ? type_size(&t) : 0;
}

int64_t written_size(const IC *ic) {
  int64_t n = ic->code == ASSIGN ? ic->q2.value.vmax : 0;
  return n ? n : type_size_of_code(ic->optype);
}

// The plain definitions of one variable that write the same byte range
// (with the same operand flags): a definition covering the range kills
// them all at once, so the work stays one set operation per range.
struct RangeClass {
  int flags;
  int64_t from, to;
  BitSet *members;  // bits d and dcount+d of every member
};

void kill_covered(size_t i, const std::vector<RangeClass> &classes) {
  const IC *a = dlist[i];
  int64_t size = written_size(a);
  if (size <= 0) return;
  int64_t from = a->z.value.vmax, to = from + size;
  for (const RangeClass &c : classes) {
    if (c.flags != (a->z.flags & ~TEMPOBJ) || c.from < from || c.to > to || c.to <= c.from) continue;
    bset_union(rd_kills[i], c.members, dsize);
    bset_subtract(rd_gens[i], c.members, dsize);
  }
  bset_remove(rd_kills[i], i);
}

}  // namespace

namespace {

void print_members(const BitSet *s) {
  for (size_t d = 1; d <= dcount; d++) {
    if (bset_has(s, d)) {
      printf("  ");
      print_ic(stdout, dlist[d]);
    }
    if (bset_has(s, dcount + d)) {
      printf("  (ud)");
      print_ic(stdout, dlist[d]);
    }
  }
}

}  // namespace

void num_defs() {
  free_def_numbering();
  if (debug_flags & DEBUG_OPT) printf("numerating definitions\n");
  dcount = 0;
  for (IC *ic = first_ic; ic; ic = ic->next) ic->defnum = is_definition(ic) ? static_cast<int>(++dcount) : 0;
  dsize = bset_bytes(2 * dcount + 2);
  dlist = static_cast<IC **>(alloc_or_die((dcount + 1) * sizeof(IC *)));
  dlist[0] = nullptr;
  for (IC *ic = first_ic; ic; ic = ic->next)
    if (ic->defnum) dlist[ic->defnum] = ic;
  rd_gens = set_table(dcount + 1, gens_store);
  rd_kills = set_table(dcount + 1, kills_store);
  var_defs = set_table(var_count, var_defs_store);
  // The direct definitions of each index, as a list: they are few, and
  // a call's change list names every exposed index.
  std::vector<std::vector<size_t>> direct(var_count);
  // Plain definitions by variable and written range.
  std::vector<std::vector<RangeClass>> by_var(var_count);
  for (size_t d = 1; d <= dcount; d++) {
    const IC *ic = dlist[d];
    if (!(ic->z.flags & VAROBJ)) continue;
    long v = dest_index(ic);
    if (!in_range(v)) continue;
    bset_add(var_defs[v], d);
    bset_add(var_defs[v], dcount + d);
    direct[static_cast<size_t>(v)].push_back(d);
    if (!(ic->z.flags & DREFOBJ)) {
      // Stores through one pointer variable need not hit one object (the
      // pointer may change between them): they never kill each other.
      std::vector<RangeClass> &cl = by_var[static_cast<size_t>(v)];
      int f = ic->z.flags & ~TEMPOBJ;
      int64_t from = ic->z.value.vmax, to = from + written_size(ic);
      RangeClass *c = nullptr;
      for (RangeClass &x : cl)
        if (x.flags == f && x.from == from && x.to == to) c = &x;
      if (!c) {
        cl.push_back({f, from, to, bset_alloc(dsize)});
        c = &cl.back();
      }
      bset_add(c->members, d);
      bset_add(c->members, dcount + d);
    }
    long slot = (ic->z.flags & DREFOBJ) ? -1 : var_index(ic->z.var, true);
    if (in_range(slot)) {
      bset_add(var_defs[slot], d);
      bset_add(var_defs[slot], dcount + d);
    }
  }
  for (size_t i = 1; i <= dcount; i++) {
    IC *ic = dlist[i];
    for (int k = 0; k < ic->change_count; k++) {
      long v = var_index(ic->change_list[k].var, ic->change_list[k].flags & DREFOBJ);
      if (!in_range(v)) continue;
      bset_add(var_defs[v], i);
      for (size_t d : direct[static_cast<size_t>(v)]) bset_add(rd_gens[i], dcount + d);
    }
    if ((ic->z.flags & (VAROBJ | DREFOBJ)) == VAROBJ) {
      long v = dest_index(ic);
      if (in_range(v)) kill_covered(i, by_var[static_cast<size_t>(v)]);
    }
    bset_add(rd_gens[i], i);
    bset_remove(rd_gens[i], dcount + i);
    bset_add(rd_kills[i], dcount + i);
  }
  for (auto &cl : by_var)
    for (RangeClass &c : cl) bset_free(c.members);
  if (debug_flags & DEBUG_DEFS) {
    for (size_t v = 0; v < var_count; v++) {
      printf("var_defs for var %i %s(%p):\n", static_cast<int>(v), vilist[v]->identifier,
             static_cast<void *>(vilist[v]));
      print_members(var_defs[v]);
    }
    for (size_t d = 1; d <= dcount; d++) {
      printf("Def%3d: ", static_cast<int>(d));
      print_ic(stdout, dlist[d]);
      printf(" kills:\n");
      print_members(rd_kills[d]);
      printf(" gens:\n");
      print_members(rd_gens[d]);
    }
  }
  if (debug_flags & (DEBUG_OPT | DEBUG_DEFS))
    printf("%lu definitions, dsize=%lu\n", static_cast<unsigned long>(dcount), static_cast<unsigned long>(dsize));
  if (debug_flags & DEBUG_HEAP)
    printf("num_defs heapsize=%lu\n", static_cast<unsigned long>((2 * (dcount + 1) + var_count) * dsize));
}

void free_def_numbering() {
  free_table(rd_gens);
  free_table(rd_kills);
  free_table(var_defs);
  release_block(dlist);
  dlist = nullptr;
}

void reaching_defs(BasicBlock *first) {
  if (debug_flags & DEBUG_OPT) printf("analysing reaching definitions\n");
  BitSet *entry = bset_alloc(dsize);
  for (size_t d = 1; d <= dcount; d++) {
    const IC *ic = dlist[d];
    if (!(ic->z.flags & VAROBJ)) continue;
    const Var *v = ic->z.var;
    // Anything not a plain automatic may hold a value on entry; so may an
    // automatic through a pointer store (the DREFOBJ slot).
    if ((ic->z.flags & DREFOBJ) || v->storage_class == STATIC || v->storage_class == EXTERN || v->reg ||
        v->offset < 0 || v->nesting <= 1)
      bset_add(entry, dcount + d);
  }
  for (BasicBlock *b = first; b; b = b->next_block) {
    for (BitSet **s : {&b->rd_in, &b->rd_out, &b->rd_gen, &b->rd_kill}) {
      bset_free(*s);
      *s = bset_alloc(dsize);
    }
    if (b->last)
      for (IC *ic = b->last;; ic = ic->prev) {
        if (ic->defnum) {
          bset_union(b->rd_gen, rd_gens[ic->defnum], dsize);
          bset_subtract(b->rd_gen, b->rd_kill, dsize);
          bset_union(b->rd_kill, rd_kills[ic->defnum], dsize);
          bset_subtract(b->rd_kill, b->rd_gen, dsize);
        }
        if (ic == b->first) break;
      }
    bset_copy(b->rd_out, b->rd_gen, dsize);
  }
  BitSet *out = bset_alloc(dsize);
  bool change = true;
  if (debug_flags & DEBUG_OPT) printf("pass:");
  for (int pass = 1; change; pass++) {
    change = false;
    if (debug_flags & DEBUG_OPT) printf(" %d", pass);
    for (BasicBlock *b = first; b; b = b->next_block) {
      if (b == first) bset_copy(b->rd_in, entry, dsize);
      else bset_clear(b->rd_in, dsize);
      for (BlockRef *r = b->predecessors; r; r = r->next) {
        const BasicBlock *p = r->block;
        if (!p) continue;  // cleared by jump optimization: a duplicate entry
        if (flows_into(p, b) || !p->last) bset_union(b->rd_in, p->rd_out, dsize);
      }
      bset_copy(out, b->rd_in, dsize);
      bset_subtract(out, b->rd_kill, dsize);
      bset_union(out, b->rd_gen, dsize);
      if (!bset_equal(out, b->rd_out, dsize)) {
        bset_copy(b->rd_out, out, dsize);
        change = true;
      }
    }
  }
  if (debug_flags & DEBUG_OPT) printf("\n");
  bset_free(out);
  bset_free(entry);
  if (debug_flags & DEBUG_HEAP) printf("reaching_defs heapsize=%lu\n", static_cast<unsigned long>(dsize));
}

void print_def_set(const BitSet *s) {
  if (!s) {
    printf("reaching definitions not available\n");
    return;
  }
  for (size_t d = 1; d <= dcount; d++) {
    if (bset_has(s, d)) {
      printf("%3u:", static_cast<unsigned>(d));
      print_ic(stdout, dlist[d]);
    }
    if (bset_has(s, dcount + d)) {
      printf("%3u(ud):", static_cast<unsigned>(d));
      print_ic(stdout, dlist[d]);
    }
  }
}
