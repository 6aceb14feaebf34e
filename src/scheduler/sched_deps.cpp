// Dependences between the instructions of one window.
//
// Contract: an instruction may be written before an earlier one of its window
// only when neither modifies a resource that the other uses or modifies. An
// unwritten instruction is ready when it depends on no unwritten instruction
// before it and none of the resources it reads is still being produced.
//
// The processor waits for a pending load or div only when its register is
// read; a plain write of that register does not wait, and the late result
// would land on top of it. So where nothing reads such a register before the
// next write of it (or before the window ends), order_late_writes keeps every
// instruction between the two (or up to the end) between them, and a write
// of a register still pending from before its window (track_late_writes
// follows them over the whole input) stays behind everything before it in
// the window: scheduling never brings the write closer to the load or div
// than it was. Pending registers are followed along the text; a jump into a
// later window is not seen.
#include "tarnsched.h"

namespace {

// The resources an instruction must not share with the unwritten
// instructions before it.
bool conflicts(const SchedInsn &insn, const ResSet &earlier_uses, const ResSet &earlier_mods) {
  return ((insn.uses | insn.modifies) & earlier_mods).any() || (insn.modifies & earlier_uses).any();
}

bool operands_available(const SchedInsn &insn, const LatencyCounters &latency) {
  for (int r = 0; r < NUM_RES; ++r)
    if (insn.uses[r] && latency[r] != 0) return false;
  return true;
}

bool is_late_writer(const SchedInsn &insn) {
  switch (insn.kind) {
    case InsnKind::load:
    case InsnKind::load_indexed:
    case InsnKind::div: return true;
    case InsnKind::other:
    case InsnKind::alu:
    case InsnKind::move:
    case InsnKind::movei:
    case InsnKind::store:
    case InsnKind::store_indexed: return false;
  }
  return false;
}

bool reads(const SchedInsn &insn, int r) { return insn.uses[r] && !insn.overwrites[r]; }

// Keeps window[first+1 .. last-1] after window[first] and, when `last` is an
// instruction, before it too.
void keep_between(std::vector<SchedInsn> &window, size_t first, size_t last) {
  for (size_t m = first + 1; m < window.size() && m <= last; ++m) {
    window[first].followers.set(m);
    if (m < last && last < window.size()) window[m].followers.set(last);
  }
}

}  // namespace

int late_register(const SchedInsn &insn) {
  if (!is_late_writer(insn)) return -1;
  for (int r = 0; r < NUM_REGS; ++r)
    if (insn.modifies[r] && !insn.uses[r]) return r;
  // div reads its destination; so may a load through its own address register.
  for (int r = 0; r < NUM_REGS; ++r)
    if (insn.modifies[r]) return r;
  return -1;
}

void order_late_writes(std::vector<SchedInsn> &window) {
  for (size_t i = 0; i < window.size(); ++i) {
    if (window[i].stays_behind)
      for (size_t m = 0; m < i; ++m) window[m].followers.set(i);
    int r = late_register(window[i]);
    if (r < 0) continue;
    size_t j = i + 1;
    while (j < window.size() && !reads(window[j], r) && !window[j].modifies[r]) ++j;
    if (j < window.size() && reads(window[j], r)) continue;  // the reader waits for the result
    keep_between(window, i, j);
  }
}

void track_late_writes(SchedRun &run, SchedInsn &line) {
  ResSet regs_only;
  for (int r = 0; r < NUM_REGS; ++r) regs_only.set(r);
  ResSet touched = (line.uses | line.modifies) & regs_only;
  // Nothing earlier in the window touched these registers, or they would
  // not be pending any more.
  if (!line.is_barrier() && (line.overwrites & run.late_before_window).any()) line.stays_behind = true;
  run.late_pending &= ~touched;
  run.late_before_window &= ~touched;
  int r = late_register(line);
  if (r < 0) return;
  run.late_pending.set(r);
  if (line.is_barrier()) run.late_before_window.set(r);
}

bool depends_on(const SchedInsn &later, const SchedInsn &earlier) {
  return conflicts(later, earlier.uses, earlier.modifies);
}

void mark_ready(std::vector<SchedInsn> &window, const LatencyCounters &latency) {
  ResSet uses, mods;
  std::bitset<MAX_INS> held;  // followers of the unwritten instructions so far
  for (size_t i = 0; i < window.size(); ++i) {
    SchedInsn &insn = window[i];
    if (insn.flags & SI_DONE) continue;
    if (!held[i] && !conflicts(insn, uses, mods) && operands_available(insn, latency)) insn.flags |= SI_READY;
    uses |= insn.uses;
    mods |= insn.modifies;
    held |= insn.followers;
  }
}
