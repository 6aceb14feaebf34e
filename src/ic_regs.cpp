// The temporary-register allocator of the non-optimizing mode and the
// temporaries of both modes. Registers are handed out on the spot while an
// expression is lowered; ALLOCREG/FREEREG ICs mark their lifetimes so the
// code generator knows which registers hold live values.
#include <algorithm>
#include <climits>
#include <cstring>

#include "ic.h"
#include "machines/jrisc/machine.h"
#include "main.h"

int reg_state[MAXR + 1];
int reg_used[MAXR + 1];

namespace {

int pins[MAXR + 1];  // a pinned register survives add_ic's release of read temporaries
int top_prio = INT_MAX;  // the highest register priority, taken at each function's start

struct SaveSlot {
  Var *var;
  int level;
};
SaveSlot slots[MAXR + 1];

bool optimizing() { return opt_bits & 2; }

void emit_regop(int code, int reg) {
  IC *ic = new_ic();
  ic->code = code;
  ic->q1.flags = REGOBJ;
  ic->q1.reg = reg;
  add_ic(ic);
}

bool halves_free(int reg) {
  RegPair p;
  if (!reg_pair(reg, &p)) return true;
  return reg_state[p.first] == 0 && reg_state[p.second] == 0 && reg_availability[p.first] == 0 &&
         reg_availability[p.second] == 0;
}

// Marks the halves of every pair register in use: such a half is taken.
void mark_held_halves(bool *held) {
  for (int p = 65; p <= MAXR; p++) {
    RegPair h;
    if (!reg_state[p] || !reg_pair(p, &h)) continue;
    held[h.first] = held[h.second] = true;
  }
}

void forget_save_slots(int level) {
  for (SaveSlot &s : slots)
    if (s.var && s.level >= level) s = SaveSlot{};
}

// Called by add_ic for each temporary register an IC read.
void release_hook(int reg) {
  if (pins[reg] > 0) return;
  free_reg(reg);
}

}  // namespace

bool ic_trace(long bit) { return debug_flags & bit; }

int alloc_reg(int type, int) {
  if (suppress_ic) return 1;
  int best = 0;
  bool held[MAXR + 1] = {};
  mark_held_halves(held);
  for (int r = 1; r <= MAXR; r++) {
    if (best && reg_prio[best] >= top_prio) break;        // nothing can beat it
    if (best && reg_prio[r] <= reg_prio[best]) continue;  // could not win: skip the tests
    if (reg_state[r] || reg_availability[r] || !reg_fits_type(r, type) || !halves_free(r)) continue;
    if (held[r]) continue;
    if (!best || reg_prio[r] > reg_prio[best]) best = r;
  }
  if (!best) {
    if (ic_trace(1)) printf("Couldn't allocate register for type %d\n", type);
    return 0;
  }
  if (ic_trace(0x10)) printf("alloc %s\n", reg_names[best]);
  use_reg(best);
  return best;
}

void use_reg(int reg) {
  if (suppress_ic) return;
  if (ic_trace(0x10)) printf("allocated %s\n", reg_names[reg]);
  reg_used[reg]++;
  reg_state[reg] = RS_ALLOCATED;
  RegPair p;
  if (reg_pair(reg, &p)) {
    for (int h : {p.first, p.second}) {
      reg_used[h]++;
      if (reg_state[h])
        reg_state[h] |= RS_KEPT_HALF;
      else
        reg_state[h] = RS_ALLOCATED;
    }
  }
  emit_regop(ALLOCREG, reg);
}

void free_reg(int reg) {
  if (suppress_ic || reg <= 0) return;
  if (!reg_state[reg]) {
    if (ic_trace(1)) printf("Register %d(%s):\n", reg, reg_names[reg]);
    ierror("ic");
    return;
  }
  if (ic_trace(0x10)) printf("freed %s\n", reg_names[reg]);
  reg_state[reg] = 0;
  pins[reg] = 0;
  RegPair p;
  if (!reg_pair(reg, &p)) {
    emit_regop(FREEREG, reg);
    return;
  }
  int kept = 0;
  for (int h : {p.first, p.second}) {
    if (reg_state[h] & RS_KEPT_HALF) {
      reg_state[h] &= ~RS_KEPT_HALF;
      if (ic_trace(0x10)) printf("keep %s\n", reg_names[h]);
      kept = h;
    } else {
      reg_state[h] = 0;
    }
  }
  if (!kept) {
    emit_regop(FREEREG, reg);
    return;
  }
  emit_regop(FREEREG, kept == p.first ? p.second : p.first);
}

Var *save_slot(int reg) {
  if (slots[reg].var) return slots[reg].var;
  Type *t = new_type(reg_pair(reg, nullptr) ? LLONG : LONG);
  slots[reg] = {add_tmp_var(t), nesting_level};
  return slots[reg].var;
}

Operand new_temp(int type) {
  Operand o{};
  int reg = optimizing() ? 0 : alloc_reg(type, 0);
  if (reg) {
    o.flags = REGOBJ | TEMPOBJ;
    o.reg = reg;
    return o;
  }
  o.flags = VAROBJ | TEMPOBJ;
  o.var = add_tmp_var(new_type(type & NU));
  return o;
}

Operand new_temp(const Type *type) {
  if (is_scalar_code(type->flags) && (type->flags & NQ) != VOID) return new_temp(type->flags);
  Operand o{};
  o.flags = VAROBJ | TEMPOBJ;
  o.var = add_tmp_var(copy_type(type));
  return o;
}

bool is_temp_reg(const Operand &o) {
  return (o.flags & (REGOBJ | TEMPOBJ)) == (REGOBJ | TEMPOBJ) && !(o.flags & VAROBJ) && o.reg > 0;
}

void free_temp(const Operand &o) {
  if (is_temp_reg(o) && reg_state[o.reg]) free_reg(o.reg);
}

void pin_temp(const Operand &o) {
  if (is_temp_reg(o)) pins[o.reg]++;
}

void unpin_temp(const Operand &o) {
  if (is_temp_reg(o) && pins[o.reg] > 0) pins[o.reg]--;
}

bool is_pinned_temp(const Operand &o) { return is_temp_reg(o) && pins[o.reg] > 0; }

void ic_start_function() {
  top_prio = 0;
  for (int r = 1; r <= MAXR; r++) top_prio = std::max(top_prio, reg_prio[r]);
  memset(reg_state, 0, sizeof reg_state);
  memset(reg_used, 0, sizeof reg_used);
  memset(pins, 0, sizeof pins);
  for (SaveSlot &s : slots) s = SaveSlot{};
  free_reg_hook = optimizing() ? nullptr : release_hook;
}

void ic_install_hooks() {
  scope_hooks.forget_save_slots = forget_save_slots;
  free_reg_hook = release_hook;
}
