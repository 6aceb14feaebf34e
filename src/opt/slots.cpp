// Stack-slot sharing (`recalculate_offsets`, optimizer flag 0x100): after
// register allocation, locals whose frame slots are never in use at the
// same time get the same frame offset, and the frame shrinks.
//
// Reads: the final IC list of one function (after register allocation),
// each local's type, flags and offset, max_frame_size.
// Changes: `offset` of the locals still accessed in memory and
// max_frame_size. Locals never accessed in memory (held in registers
// throughout) keep their offsets: nothing reads those slots. Parameters,
// statics and externals are never touched.
// Leaves valid: the IC list unchanged; no flow graph survives.
//
// Soundness over size. A local may share only when every access to it is
// a plain operand naming the whole scalar: not volatile, never an address
// (VARADR, address-taken flag, a const-var standing for its address), no
// register-save slot, no member offset. Everything else is "pinned": it
// gets a slot of its own that nothing else overlaps. Sharers interfere
// when one is written while the other is live (liveness of the memory
// slots over the final list, a write kills only when it covers the whole
// variable) or when both are live at the function's entry. A function that
// calls setjmp, inline assembly or the variable-length-array routines, or
// whose flow graph has a branch without a target, is left as it is.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "ic_internal.h"
#include "main.h"
#include "opt/opt.h"

namespace {


struct Local {
  Var *var;
  bool pinned = false;
  int64_t size = 0, align = 1;
  int slot = -1;  // index into the slot table
};

struct Slot {
  int64_t size = 0, align = 1, offset = 0;
  std::vector<int> members;  // sharer indices (empty for a pinned local's slot)
};

Operand *operand(IC *ic, int k) { return k == 0 ? &ic->q1 : k == 1 ? &ic->q2 : &ic->z; }

bool is_local(const Var *v) {
  return v && (v->storage_class == AUTO || v->storage_class == REGISTER) && v->offset >= 0;
}

bool gives_up(const IC *ic) {
  if (ic->code != CALL || (ic->q1.flags & (VAROBJ | DREFOBJ)) != VAROBJ || !ic->q1.var) return false;
  const Var *f = ic->q1.var;
  if (f->fi && f->fi->inline_asm) return true;
  const char *n = f->identifier;
  return n && (strstr(n, "setjmp") || strstr(n, "vla"));
}

// The bytes an IC writes to its destination, or -1 when unknown.
int64_t written_size(const IC *ic) {
  switch (ic->code) {
    case ASSIGN: return ic->q2.value.vmax;
    case ADDRESS: case ADDI2P: case SUBIFP: return 4;
    case SUBPFP: case ADDRESS_ARRAY: case ADDRESS_STRUCT: case MOVEFROMREG: case BITFIELD: return -1;
    default: break;
  }
  if (ic->code >= OR && ic->code <= MINUS) return type_size_of(ic->optype);
  if (ic->code == CONVERT || ic->code == GETRETURN) return type_size_of(ic->optype);
  return -1;
}

struct Analysis {
  std::vector<Local> locals;
  std::unordered_map<Var *, int> index;
  std::vector<int> sharers;  // local index of each sharer
  std::unordered_map<Var *, int> sharer_of;

  int local(Var *v) {
    auto it = index.find(v);
    if (it != index.end()) return it->second;
    Local l;
    l.var = v;
    l.size = type_size(v->type);
    l.align = std::max<int64_t>({type_align(v->type), v->align, 1});
    if (v->flags & VAR_ADDRESS_TAKEN) l.pinned = true;
    if (!v->type || !is_scalar_code(v->type->flags) || (v->type->flags & VOLATILE)) l.pinned = true;
    if (l.size <= 0) l.pinned = true;
    index.emplace(v, static_cast<int>(locals.size()));
    locals.push_back(l);
    return static_cast<int>(locals.size()) - 1;
  }

  void pin(Var *v) {
    if (is_local(v)) locals[local(v)].pinned = true;
  }

  // False: the function is left as it is.
  bool collect() {
    for (IC *ic = first_ic; ic; ic = ic->next) {
      if (gives_up(ic)) return false;
      for (int k = 0; k < 3; k++) {
        Operand *o = operand(ic, k);
        if (!(o->flags & VAROBJ) || !o->var) continue;
        Var *v = o->var;
        if (v->type && is_variably_modified(v->type)) return false;
        if (o->flags & CONSTVAROBJ) {
          const Operand &c = v->const_operand;
          if ((c.flags & VAROBJ) && c.var) pin(c.var);
          continue;
        }
        if (!is_local(v)) continue;
        if (o->flags & REGOBJ) continue;  // held in a register here: no slot access
        int i = local(v);
        if (o->flags & (VARADR | SAVESLOT)) locals[i].pinned = true;
        if (!(o->flags & DREFOBJ) && o->value.vmax != 0) locals[i].pinned = true;
      }
    }
    for (size_t i = 0; i < locals.size(); i++) {
      if (locals[i].pinned) continue;
      sharer_of.emplace(locals[i].var, static_cast<int>(sharers.size()));
      sharers.push_back(static_cast<int>(i));
    }
    return true;
  }

  int sharer(const Operand &o) const {
    if (!(o.flags & VAROBJ) || (o.flags & (REGOBJ | CONSTVAROBJ)) || !o.var) return -1;
    auto it = sharer_of.find(o.var);
    return it == sharer_of.end() ? -1 : it->second;
  }

  // Backward transfer of one IC on the live set; records interference of
  // a write with everything live after it.
  void step(IC *ic, BitSet *live, std::vector<BitSet *> *conflicts) {
    int d = -1;
    bool kills = false;
    if (!(ic->z.flags & DREFOBJ)) {
      d = sharer(ic->z);
      if (d >= 0) {
        int64_t w = written_size(ic);
        kills = w >= locals[sharers[d]].size;
      }
    }
    if (d >= 0 && conflicts) {
      size_t n = sharers.size();
      for (size_t j = 0; j < n; j++) {
        if (static_cast<int>(j) == d || !bset_has(live, j)) continue;
        bset_add((*conflicts)[d], j);
        bset_add((*conflicts)[j], d);
      }
    }
    // Reads: q1, q2, a destination reached through its pointer, and a
    // destination written only in part.
    int r[3] = {sharer(ic->q1), sharer(ic->q2), -1};
    // A destination may take the slot of a source the IC reads last only
    // when both are the same size: the code for a conversion or a 64-bit
    // shift may store part of the result before it reads all its source.
    if (d >= 0 && conflicts)
      for (int k = 0; k < 2; k++)
        if (r[k] >= 0 && r[k] != d && locals[sharers[r[k]]].size != locals[sharers[d]].size) {
          bset_add((*conflicts)[d], r[k]);
          bset_add((*conflicts)[r[k]], d);
        }
    if (d >= 0 && kills) bset_remove(live, d);
    if (ic->z.flags & DREFOBJ) r[2] = sharer(ic->z);
    else if (d >= 0 && !kills) r[2] = d;
    for (int x : r)
      if (x >= 0) bset_add(live, x);
  }
};

bool trace() { return debug_flags & DEBUG_OPT; }

// Liveness and the interference sets of the sharers.
bool interference(Analysis &a, std::vector<BitSet *> &conflicts) {
  size_t n = a.sharers.size(), bytes = bset_bytes(n);
  BasicBlock *first = construct_flowgraph();
  std::vector<BasicBlock *> blocks;
  for (BasicBlock *b = first; b; b = b->next_block) {
    if (b->last && is_branch(b->last->code) && !b->branch_target) {
      free_flowgraph(first);
      return false;
    }
    blocks.push_back(b);
  }
  std::unordered_map<BasicBlock *, size_t> pos;
  for (size_t i = 0; i < blocks.size(); i++) pos[blocks[i]] = i;
  std::vector<BitSet *> in(blocks.size()), out(blocks.size());
  for (size_t i = 0; i < blocks.size(); i++) in[i] = bset_alloc(bytes), out[i] = bset_alloc(bytes);
  BitSet *live = bset_alloc(bytes);
  auto successors = [&](BasicBlock *b, BasicBlock *s[2]) {
    s[0] = b->branch_target;
    s[1] = (b->last && b->last->code == BRA) ? nullptr : b->next_block;
  };
  auto transfer = [&](size_t i, std::vector<BitSet *> *c) {
    BasicBlock *b = blocks[i];
    bset_clear(live, bytes);
    BasicBlock *s[2];
    successors(b, s);
    for (BasicBlock *x : s)
      if (x) bset_union(live, in[pos[x]], bytes);
    bset_copy(out[i], live, bytes);
    if (b->first)
      for (IC *ic = b->last;; ic = ic->prev) {
        a.step(ic, live, c);
        if (ic == b->first) break;
      }
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = blocks.size(); i-- > 0;) {
      transfer(i, nullptr);
      if (!bset_equal(live, in[i], bytes)) {
        bset_copy(in[i], live, bytes);
        changed = true;
      }
    }
  }
  for (size_t i = 0; i < blocks.size(); i++) transfer(i, &conflicts);
  // Live at the entry without a write before: garbage either way, but two
  // of them must not read each other's.
  if (!blocks.empty())
    for (size_t j = 0; j < n; j++)
      if (bset_has(in[0], j)) bset_union(conflicts[j], in[0], bytes);
  for (size_t i = 0; i < blocks.size(); i++) bset_free(in[i]), bset_free(out[i]);
  bset_free(live);
  free_flowgraph(first);
  return true;
}

int64_t round_up(int64_t x, int64_t a) { return (x + a - 1) / a * a; }

// The new frame size, or -1 when the function keeps its offsets.
int64_t share_slots() {
  Analysis a;
  if (!a.collect() || a.locals.empty()) return -1;
  size_t n = a.sharers.size();
  std::vector<BitSet *> conflicts(n);
  for (BitSet *&c : conflicts) c = bset_alloc(bset_bytes(n));
  bool ok = interference(a, conflicts);
  std::vector<Slot> slots;
  if (ok) {
    // Larger and more aligned sharers first, each into the first slot
    // none of whose members it conflicts with.
    std::vector<int> order(n);
    for (size_t j = 0; j < n; j++) order[j] = static_cast<int>(j);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
      const Local &l = a.locals[a.sharers[x]], &m = a.locals[a.sharers[y]];
      return l.align != m.align ? l.align > m.align : l.size > m.size;
    });
    for (int j : order) {
      Local &l = a.locals[a.sharers[j]];
      size_t s = 0;
      for (; s < slots.size(); s++) {
        bool clash = false;
        for (int m : slots[s].members) clash |= bset_has(conflicts[j], m);
        if (!clash) break;
      }
      if (s == slots.size()) slots.emplace_back();
      slots[s].members.push_back(j);
      slots[s].size = std::max(slots[s].size, l.size);
      slots[s].align = std::max(slots[s].align, l.align);
      l.slot = static_cast<int>(s);
    }
    for (Local &l : a.locals) {
      if (!l.pinned) continue;
      l.slot = static_cast<int>(slots.size());
      slots.emplace_back();
      slots.back().size = std::max<int64_t>(l.size, 1);
      slots.back().align = l.align;
    }
  }
  for (BitSet *c : conflicts) bset_free(c);
  if (!ok) return -1;
  // Most aligned first so that padding stays small.
  std::vector<size_t> place(slots.size());
  for (size_t s = 0; s < slots.size(); s++) place[s] = s;
  std::stable_sort(place.begin(), place.end(), [&](size_t x, size_t y) { return slots[x].align > slots[y].align; });
  int64_t top = 0;
  for (size_t s : place) {
    slots[s].offset = round_up(top, slots[s].align);
    top = slots[s].offset + slots[s].size;
  }
  if (top > max_frame_size) return -1;  // never a larger frame than before
  for (Local &l : a.locals) {
    if (trace() && l.var->offset != slots[l.slot].offset)
      printf("  %s: %ld -> %ld\n", l.var->identifier, static_cast<long>(l.var->offset),
             static_cast<long>(slots[l.slot].offset));
    l.var->offset = slots[l.slot].offset;
  }
  return top;
}

}  // namespace

void recalculate_offsets(const Var *fn) {
  int64_t before = max_frame_size, after = share_slots();
  if (after >= 0) max_frame_size = after;
  // One line per function, read by the code-quality benchmark.
  if (trace())
    printf("frame of %s: %ld -> %ld bytes\n", fn->identifier, static_cast<long>(before),
           static_cast<long>(max_frame_size));
}
