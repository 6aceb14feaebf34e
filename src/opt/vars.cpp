// Variable numbering: gives every variable the IC list names an index,
// dereferenced pointer variables first (each also owns a second index, its
// DREFOBJ slot, for the object it points to), and builds the global sets
// the analyses start from.
//
// Reads: the IC list.
// Changes: Var::index/index_generation; sets VAR_ADDRESS_TAKEN (never
// clears it: an address taken where this list cannot see it, e.g. in a
// static initializer, must stay known), recomputes VAR_TYPE_MIXED and
// VAR_DREF_MIXED.
// Leaves valid: var_count, dref_count, vsize, vilist and the four global
// sets until free_var_numbering.
#include <cstdio>
#include <vector>

#include "main.h"
#include "opt/opt.h"

size_t var_count;
size_t dref_count;
size_t vsize;
Var **vilist;
BitSet *av_drefs, *av_globals, *av_statics, *av_address;

int var_generation;  // bumped by every num_vars: older indices are stale

namespace {

std::vector<Var *> numbered;

constexpr long DEBUG_HEAP = 0x4000;

bool trace() { return debug_flags & (DEBUG_OPT | DEBUG_HEAP); }

bool has_index(const Var *v) { return v->index_generation == var_generation && v->index >= 0; }

bool give_index(Var *v) {
  if (has_index(v)) return false;
  v->index = static_cast<int>(numbered.size());
  v->index_generation = var_generation;
  numbered.push_back(v);
  return true;
}

// The operation type an operand is accessed with (0 q1, 1 q2, 2 z).
int access_type(const IC *ic, int which) {
  int c = ic->code;
  if (which == 0 && (c == ADDI2P || c == SUBIFP || c == SUBPFP || c == CONVERT)) return ic->optype2;
  if (which == 1 && (c == LSHIFT || c == RSHIFT || c == SUBPFP)) return ic->optype2;
  if (which == 2 && (c == ADDI2P || c == SUBIFP || c == ADDRESS)) return ic->optype2;
  return ic->optype;
}

Operand *operand(IC *ic, int which) { return which == 0 ? &ic->q1 : which == 1 ? &ic->q2 : &ic->z; }

bool skipped(const IC *ic) { return ic->code == LABEL || is_branch(ic->code); }

void clear_flags() {
  for (IC *ic = first_ic; ic; ic = ic->next)
    for (int w = 0; w < 3; w++) {
      Operand *o = operand(ic, w);
      if (o->flags & VAROBJ) o->var->flags &= ~(VAR_TYPE_MIXED | VAR_DREF_MIXED);
    }
}

// Phase 2: pointers that are dereferenced, and pointers copied to or from
// them, until nothing new appears.
void number_pointers() {
  bool more = true;
  while (more) {
    more = false;
    if (debug_flags & DEBUG_OPT) printf("pass\n");
    for (IC *ic = first_ic; ic; ic = ic->next) {
      if (skipped(ic)) continue;
      if (ic->code == ADDRESS && (ic->q1.flags & VAROBJ)) ic->q1.var->flags |= VAR_ADDRESS_TAKEN;
      for (int w = 0; w < 3; w++) {
        Operand *o = operand(ic, w);
        if (!(o->flags & VAROBJ)) continue;
        if (o->flags & VARADR) o->var->flags |= VAR_ADDRESS_TAKEN;
        if (!(o->flags & DREFOBJ)) continue;
        const Type *t = o->var->type;
        if (!t || (t->flags & NQ) != POINTER || !t->next ||
            (t->next->flags & NQ) != (access_type(ic, w) & NQ))
          o->var->flags |= VAR_DREF_MIXED;
        more |= give_index(o->var);
      }
      if (ic->code == ASSIGN || ic->code == ADDI2P || ic->code == SUBIFP) {
        bool plain1 = (ic->q1.flags & (VAROBJ | DREFOBJ | VARADR)) == VAROBJ;
        bool plainz = (ic->z.flags & (VAROBJ | DREFOBJ)) == VAROBJ;
        if (plain1 && plainz && has_index(ic->q1.var) != has_index(ic->z.var)) {
          more |= give_index(ic->q1.var);
          more |= give_index(ic->z.var);
        }
      }
    }
  }
}

void number_rest() {
  for (IC *ic = first_ic; ic; ic = ic->next) {
    if (skipped(ic)) continue;
    for (int w = 0; w < 3; w++) {
      Operand *o = operand(ic, w);
      if (!(o->flags & VAROBJ) || (o->flags & DREFOBJ)) continue;
      const Type *t = o->var->type;
      if (!(o->flags & VARADR) && (!t || (t->flags & NQ) != (access_type(ic, w) & NQ)))
        o->var->flags |= VAR_TYPE_MIXED;
      give_index(o->var);
    }
  }
}

void build_sets() {
  vsize = bset_bytes(var_count);
  av_drefs = bset_alloc(vsize);
  av_globals = bset_alloc(vsize);
  av_statics = bset_alloc(vsize);
  av_address = bset_alloc(vsize);
  size_t plain = var_count - dref_count;
  for (size_t i = 0; i < plain; i++) {
    const Var *v = vilist[i];
    if (v->nesting == 0 || v->storage_class == EXTERN) bset_add(av_globals, i);
    if (v->flags & VAR_ADDRESS_TAKEN) bset_add(av_address, i);
    if (v->storage_class == STATIC) bset_add(av_statics, i);
  }
  for (size_t i = 0; i < dref_count; i++) {
    bset_add(av_drefs, plain + i);
    bset_add(av_globals, plain + i);
    bset_add(av_address, plain + i);
  }
}

}  // namespace

void num_vars() {
  free_var_numbering();
  var_generation++;
  numbered.clear();
  clear_flags();
  if (trace()) printf("numerating variables loop1\n");
  if (trace()) printf("numerating variables loop2\n");
  number_pointers();
  dref_count = numbered.size();
  if (trace()) printf("numerating variables loop3\n");
  number_rest();
  if (trace()) printf("numerating variables loop4\n");
  var_count = numbered.size() + dref_count;
  vilist = static_cast<Var **>(alloc_or_die((var_count ? var_count : 1) * sizeof(Var *)));
  for (size_t i = 0; i < numbered.size(); i++) vilist[i] = numbered[i];
  for (size_t i = 0; i < dref_count; i++) vilist[numbered.size() + i] = numbered[i];
  build_sets();
  if (trace()) {
    printf("%lu variables (%lu DREFOBJs), vsize=%lu\n", static_cast<unsigned long>(var_count),
           static_cast<unsigned long>(dref_count), static_cast<unsigned long>(vsize));
    printf("num_vars heapsize=%lu\n",
           static_cast<unsigned long>(var_count * sizeof(Var *) + 4 * (vsize ? vsize : 4)));
  }
}

void free_var_numbering() {
  release_block(vilist);
  vilist = nullptr;
  for (BitSet **s : {&av_drefs, &av_globals, &av_statics, &av_address}) {
    bset_free(*s);
    *s = nullptr;
  }
  var_count = dref_count = vsize = 0;
  var_generation++;  // every index handed out so far is stale now
}

void print_vi() {
  printf("\nprint_vi()\n");
  for (size_t i = 0; i < var_count; i++) {
    if (!vilist[i]) ierror("av");
    printf("%3d: %s\n", static_cast<int>(i), vilist[i]->identifier);
  }
}

void print_var_set(const BitSet *s) {
  if (!s) {
    printf("active variables not available\n");
    return;
  }
  size_t plain = var_count - dref_count;
  for (size_t i = 0; i < var_count; i++) {
    if (!bset_has(s, i)) continue;
    const Var *v = vilist[i];
    if (i < plain) printf("%3d: %s,%ld\n", static_cast<int>(i), v->identifier, static_cast<long>(v->offset));
    else printf("%3d: (%s),%ld\n", static_cast<int>(i), v->identifier, static_cast<long>(v->offset));
  }
}
