// Use and change lists of every IC, built conservatively from the variable
// numbering until a real alias analysis exists: an access through a pointer
// may touch every DREFOBJ slot and every variable whose address may be
// known elsewhere (address taken, file scope, extern or static); a call may
// read and change all of them. The lists therefore never say less than the
// truth.
//
// Reads: the IC list, the numbering of num_vars.
// Changes: use_list/use_count and change_list/change_count of every IC
// (owned by the IC; any old lists are released first).
// Leaves valid: the lists until free_alias or the next numbering. A build
// over an unchanged list and numbering (the same ICs with the same operands
// and the lists of the last build still on them) keeps those lists.
#include <algorithm>
#include <cstring>
#include <vector>

#include "opt/opt.h"

namespace {

// An entry of the exposed set with the index add_unique would look up for
// it, found once per numbering rather than once per IC.
struct Exposed {
  VarRef ref;
  long index;
};

// Every index an unknown pointer or a callee may reach.
std::vector<Exposed> exposed_entries() {
  std::vector<Exposed> e;
  size_t plain = var_count - dref_count;
  for (size_t i = 0; i < plain; i++) {
    Var *v = vilist[i];
    if (bset_has(av_globals, i) || bset_has(av_address, i) || bset_has(av_statics, i)) {
      int flags = v->type ? v->type->flags : 0;
      e.push_back({{v, flags}, var_index(v, flags & DREFOBJ)});
    }
  }
  for (size_t i = 0; i < dref_count; i++) {
    Var *v = vilist[i];
    e.push_back({{v, DREFOBJ}, var_index(v, true)});
  }
  return e;
}

void set_list(VarRef *&list, int &count, const std::vector<VarRef> &entries) {
  if (list && static_cast<size_t>(count) == entries.size()) {  // the old block fits: reuse it
    memcpy(list, entries.data(), entries.size() * sizeof(VarRef));
    return;
  }
  release_block(list);
  list = nullptr;
  count = static_cast<int>(entries.size());
  if (entries.empty()) return;
  list = static_cast<VarRef *>(alloc_or_die(entries.size() * sizeof(VarRef)));
  memcpy(list, entries.data(), entries.size() * sizeof(VarRef));
}

// Entries of the list being built, by variable index (slots included), so
// that adding the whole exposed set stays linear.
std::vector<int> stamp;
int current_stamp;

// Adds v unless the list has it; `i` is var_index(v, flags & DREFOBJ).
void add_indexed(std::vector<VarRef> &l, Var *v, int flags, long i) {
  if (i < 0) {
    for (const VarRef &r : l)
      if (r.var == v && ((r.flags & DREFOBJ) == (flags & DREFOBJ))) return;
  } else {
    if (stamp[static_cast<size_t>(i)] == current_stamp) return;
    stamp[static_cast<size_t>(i)] = current_stamp;
  }
  l.push_back({v, flags});
}

void add_unique(std::vector<VarRef> &l, Var *v, int flags) { add_indexed(l, v, flags, var_index(v, flags & DREFOBJ)); }

void add_all(std::vector<VarRef> &l, const std::vector<Exposed> &all) {
  for (const Exposed &e : all) add_indexed(l, e.ref.var, e.ref.flags, e.index);
}

// What reading operand o needs: its variable, or the pointer and whatever
// it may point to.
void reads_of(const Operand &o, std::vector<VarRef> &uses, const std::vector<Exposed> &exposed) {
  if (!(o.flags & VAROBJ) || (o.flags & VARADR)) return;
  add_unique(uses, o.var, 0);
  if (o.flags & DREFOBJ) add_all(uses, exposed);
}

// What the lists were last built from, and the lists themselves: when
// nothing of it changed, the lists already are what a new build would make.
struct Built {
  const IC *ic;
  int code, f1, f2, fz;
  const Var *v1, *v2, *vz;
  const VarRef *uses, *changes;
  int use_count, change_count;
};
Built built_of(const IC *ic) {
  return {ic, ic->code, ic->q1.flags, ic->q2.flags, ic->z.flags, ic->q1.var, ic->q2.var, ic->z.var,
          ic->use_list, ic->change_list, ic->use_count, ic->change_count};
}
bool same(const Built &a, const Built &b) {
  return a.ic == b.ic && a.code == b.code && a.f1 == b.f1 && a.f2 == b.f2 && a.fz == b.fz && a.v1 == b.v1 &&
         a.v2 == b.v2 && a.vz == b.vz && a.uses == b.uses && a.changes == b.changes &&
         a.use_count == b.use_count && a.change_count == b.change_count;
}
bool same(const Exposed &a, const Exposed &b) {
  return a.ref.var == b.ref.var && a.ref.flags == b.ref.flags && a.index == b.index;
}

struct LastBuild {
  bool valid = false;
  int generation = 0;
  size_t var_count = 0;
  std::vector<Exposed> exposed;
  std::vector<Built> ics;
};
LastBuild last;

bool lists_current(const std::vector<Exposed> &exposed) {
  if (!last.valid || last.generation != var_generation || last.var_count != var_count ||
      !std::equal(exposed.begin(), exposed.end(), last.exposed.begin(), last.exposed.end(),
                  [](const Exposed &a, const Exposed &b) { return same(a, b); }))
    return false;
  size_t k = 0;
  for (const IC *ic = first_ic; ic; ic = ic->next, k++)
    if (k == last.ics.size() || !same(built_of(ic), last.ics[k])) return false;
  return k == last.ics.size();
}

}  // namespace

void create_alias(BasicBlock *) {
  std::vector<Exposed> exposed = exposed_entries();
  if (lists_current(exposed)) return;
  last.valid = false;
  std::vector<VarRef> uses, changes;
  stamp.assign(var_count + 1, 0);
  current_stamp = 0;
  for (IC *ic = first_ic; ic; ic = ic->next) {
    uses.clear();
    changes.clear();
    current_stamp++;
    if (ic->code != LABEL && !is_branch(ic->code)) {
      reads_of(ic->q1, uses, exposed);
      reads_of(ic->q2, uses, exposed);
      if ((ic->z.flags & (VAROBJ | DREFOBJ)) == (VAROBJ | DREFOBJ))
        add_unique(uses, ic->z.var, 0);  // the pointer itself is read
      if (ic->code == CALL) add_all(uses, exposed);
      current_stamp++;  // the change list has its own marks
      if (ic->z.flags & VAROBJ) {
        if (ic->z.flags & DREFOBJ) add_all(changes, exposed);
        else add_unique(changes, ic->z.var, 0);
      }
      if (ic->code == CALL) add_all(changes, exposed);
    }
    set_list(ic->use_list, ic->use_count, uses);
    set_list(ic->change_list, ic->change_count, changes);
  }
  last.ics.clear();
  for (const IC *ic = first_ic; ic; ic = ic->next) last.ics.push_back(built_of(ic));
  last.exposed = std::move(exposed);
  last.generation = var_generation;
  last.var_count = var_count;
  last.valid = true;
}

void free_alias(BasicBlock *) {
  last.valid = false;
  for (IC *ic = first_ic; ic; ic = ic->next) {
    release_block(ic->use_list);
    release_block(ic->change_list);
    ic->use_list = ic->change_list = nullptr;
    ic->use_count = ic->change_count = 0;
  }
}
