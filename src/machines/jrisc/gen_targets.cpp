// Branch targets held in registers across loops, for code in main memory.
// There every branch loads its target with a three-word "movei" into r30
// before the aligned "jump"; inside a loop that load is fetched again on
// every iteration. A branch whose target lies in a loop with one entry (the
// loop's first label, reached by falling through) gets a register that
// nothing in the loop touches: the load, with the same target expression
// (the jump-target correction included), moves in front of the loop's
// first label and the branch jumps through that register.
//
// Reads: the IC list after the scan (registers the ICs name, calls, the
// frame base). Changes: GenContext's held-target tables; registers taken
// from the callee-saved set are noted as used so that the prologue saves
// them. The emission reads the tables (gen_branch.cpp, gen.cpp). Runs when
// the optimizer allocates registers.
#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "machines/jrisc/gen_context.h"

namespace {

struct Loop {
  int head, end;  // positions of the first label and of the last branch back to it
};

// Registers a held target may use: the allocatable singles except the
// result registers (GETRETURN and SETRETURN name them without ALLOCREG)
// and the frame base.
bool holdable(const GenContext &g, int r) {
  if (r <= reg_r(1) || r >= R27 || r == g.t.sp || r == g.t.fp || r == g.chosen_base) return false;
  return !g.t.reserved[r];
}

}  // namespace

void hold_loop_targets(GenContext &g) {
  // An optimization: code without the optimizer keeps one load per branch.
  if (!(g.wa & WA_ALIGN_JUMPS) || !(opt_bits & 1)) return;
  std::vector<IC *> ics;
  for (IC *ic = g.first; ic; ic = ic->next) ics.push_back(ic);
  int n = static_cast<int>(ics.size());
  std::unordered_map<int, int> label_at;
  for (int i = 0; i < n; i++)
    if (ics[i]->code == LABEL) label_at[ics[i]->optype] = i;
  // Branches by position with their target's position; -1 outside the list.
  std::vector<std::pair<int, int>> branches;
  for (int i = 0; i < n; i++) {
    if (!is_branch(ics[i]->code)) continue;
    auto t = label_at.find(ics[i]->optype);
    branches.push_back({i, t == label_at.end() ? -1 : t->second});
  }
  std::vector<int> calls(n + 1, 0);  // calls (and support routines) before position i
  for (int i = 0; i < n; i++) calls[i + 1] = calls[i] + (ics[i]->code == CALL || ic_needs_routine(ics[i]));
  // Loops with a single entry: the last branch back to each label closes
  // it, nothing outside jumps into it, and the code before falls into it.
  std::vector<Loop> loops;
  std::unordered_map<int, int> last_back;
  for (auto [at, target] : branches)
    if (target >= 0 && target < at) last_back[target] = std::max(last_back[target], at);
  for (auto [head, end] : last_back) {
    bool single = true;
    for (auto [at, target] : branches)
      if (target > head && target <= end && (at < head || at > end)) single = false;
    for (auto [at, target] : branches)
      if (target == head && (at < head || at > end)) single = false;
    int before = head - 1;
    while (before >= 0 && (ics[before]->code == ALLOCREG || ics[before]->code == FREEREG ||
                           ics[before]->code == NOP || ics[before]->code == LABEL))
      before--;
    if (before >= 0 && ics[before]->code == BRA) single = false;
    if (single) loops.push_back({head, end});
  }
  if (loops.empty()) return;
  // Positions that name each register, for "is it touched in [a, b]".
  std::vector<std::vector<int>> named(R27);
  for (int i = 0; i < n; i++)
    for (int r = reg_r(2); r < R27; r++)
      if (ic_mentions(ics[i], r)) named[r].push_back(i);
  auto touched = [&](int r, int a, int b) {
    auto it = std::lower_bound(named[r].begin(), named[r].end(), a);
    return it != named[r].end() && *it <= b;
  };
  // Busy registers at each loop's head, from the ALLOCREG/FREEREG marks.
  std::map<int, uint64_t> busy_at;
  for (const Loop &l : loops) busy_at[l.head] = 0;
  uint64_t busy = 0;
  for (int i = 0; i < n; i++) {
    auto b = busy_at.find(i);
    if (b != busy_at.end()) b->second = busy;
    const IC *ic = ics[i];
    if (ic->code != ALLOCREG && ic->code != FREEREG) continue;
    for (int r = reg_r(0); r < R27; r++)
      if (regs_overlap(ic->q1.reg, r)) {
        if (ic->code == ALLOCREG) busy |= uint64_t{1} << r;
        else busy &= ~(uint64_t{1} << r);
      }
  }
  // Outer loops first: a target loaded before the outermost loop is loaded once.
  std::sort(loops.begin(), loops.end(), [](const Loop &x, const Loop &y) {
    return x.end - x.head > y.end - y.head || (x.end - x.head == y.end - y.head && x.head < y.head);
  });
  std::vector<std::vector<Loop>> taken(R27);  // stretches each register already holds a target over
  auto free_over = [&](int r, const Loop &l) {
    for (const Loop &t : taken[r])
      if (t.head <= l.end && l.head <= t.end) return false;
    return true;
  };
  // A register free over the whole loop: scratch ones only when nothing in
  // the loop calls; scratch or already saved registers cost nothing, a new
  // callee-saved one its save and restore.
  auto pick = [&](const Loop &l, bool free_only) {
    bool call = calls[l.end + 1] != calls[l.head];
    int best = 0;
    for (int r = reg_r(2); r < R27; r++) {
      if (!holdable(g, r) || (busy_at[l.head] >> r & 1) || touched(r, l.head, l.end) || !free_over(r, l))
        continue;
      bool scratch = g.t.scratch[r];
      if (call && scratch) continue;
      bool free_now = scratch || g.used[r];
      // A loop with calls gains little per iteration next to its calls: no
      // new callee-saved register (a save and restore per call) for it.
      if ((free_only || call) && !free_now) continue;
      if (!best || (free_now && !(g.t.scratch[best] || g.used[best]))) best = r;
      if (free_now) break;
    }
    if (best) {
      if (!g.t.scratch[best]) g.used[best] = true;
      taken[best].push_back(l);
      g.held_until[ics[l.end]].push_back(best);
    }
    return best;
  };
  for (auto [at, target] : branches) {
    if (target < 0 || g.switch_skip.count(ics[at])) continue;  // dispatched through a table
    // The outermost loop with a register that costs nothing, else the
    // outermost one at the price of a new callee-saved register.
    for (bool free_only : {true, false}) {
      const Loop *held = nullptr;
      for (const Loop &l : loops) {
        if (at < l.head || at > l.end || target < l.head || target > l.end) continue;
        int best = pick(l, free_only);
        if (!best) continue;
        g.held_target[ics[at]] = {best, ics[at]->optype, 0};
        g.held_order.push_back(ics[at]);
        g.target_loads[ics[l.head]].push_back(ics[at]);
        held = &l;
        break;
      }
      if (held) break;
    }
  }
  // The range check of a switch dispatched through a table branches to the
  // code after the chain.
  std::unordered_map<const IC *, int> position;
  for (int i = 0; i < n; i++) position[ics[i]] = i;
  for (auto &[first, chain] : g.switch_at) {
    int at = position[first], target = position[chain.last] + 1;
    for (const Loop &l : loops) {
      if (at < l.head || target > l.end) continue;
      int best = pick(l, false);
      if (!best) continue;
      g.held_target[first] = {best, chain.after, 0};
      g.held_order.push_back(first);
      g.target_loads[ics[l.head]].push_back(first);
      break;
    }
  }
  // Sign words of values a loop compares in signed order but never changes
  // (the exact signed compare subtracts them with the borrow), made once
  // before the outermost such loop.
  std::vector<std::vector<int>> written(R27);
  for (int i = 0; i < n; i++) {
    const IC *ic = ics[i];
    for (int r = reg_r(0); r < R27; r++) {
      bool w = ((ic->code == ALLOCREG || ic->code == FREEREG) && regs_overlap(ic->q1.reg, r)) ||
               ((ic->z.flags & (REGOBJ | DREFOBJ)) == REGOBJ && regs_overlap(ic->z.reg, r)) ||
               (ic->code == SETRETURN && regs_overlap(ic->z.reg, r)) ||
               ((ic->code == CALL || ic_needs_routine(ic)) && g.t.scratch[r]);
      if (w) written[r].push_back(i);
    }
  }
  auto changes = [&](int r, const Loop &l) {
    auto it = std::lower_bound(written[r].begin(), written[r].end(), l.head);
    return it != written[r].end() && *it <= l.end;
  };
  std::vector<std::vector<Loop>> signed_in(R27);  // loops that already hold a register's sign
  for (int i = 0; i < n; i++) {
    const IC *ic = ics[i];
    if (ic->code != COMPARE || op_size(ic->optype) != 4 || is_wide(ic->optype) || (ic->optype & UNSIGNED) ||
        (ic->optype & NQ) == POINTER)
      continue;
    int branch = next_cond_branch(ic);
    if (branch == BEQ || branch == BNE || !branch) continue;
    // Compares that need no sign words: tests against 0, short forms.
    if (is_const(ic->q2) && const_value(ic->q2, ic->optype) == 0) continue;
    if (operand_class(g, ic->q1, ic->optype) & operand_class(g, ic->q2, ic->optype)) continue;
    for (const Operand *o : {&ic->q1, &ic->q2}) {
      if (!is_reg(*o) || is_pair(o->reg) || o->reg >= R27 || o->reg < reg_r(0)) continue;
      int r = o->reg;
      bool done = false;
      for (const Loop &l : signed_in[r])
        if (l.head <= i && i <= l.end) done = true;
      if (done) continue;
      for (const Loop &l : loops) {
        if (i < l.head || i > l.end || !(busy_at[l.head] >> r & 1) || changes(r, l)) continue;
        int s = pick(l, false);
        if (!s) break;
        signed_in[r].push_back(l);
        g.sign_loads[ics[l.head]].push_back({r, s});
        break;
      }
    }
  }
}
