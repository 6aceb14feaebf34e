// Dependences between the instructions of one window.
//
// Contract: an instruction may be written before an earlier one of its window
// only when neither modifies a resource that the other uses or modifies. An
// unwritten instruction is ready when it depends on no unwritten instruction
// before it and none of the resources it reads is still being produced.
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

}  // namespace

bool depends_on(const SchedInsn &later, const SchedInsn &earlier) {
  return conflicts(later, earlier.uses, earlier.modifies);
}

void mark_ready(std::vector<SchedInsn> &window, const LatencyCounters &latency) {
  ResSet uses, mods;
  for (SchedInsn &insn : window) {
    if (insn.flags & SI_DONE) continue;
    if (!conflicts(insn, uses, mods) && operands_available(insn, latency)) insn.flags |= SI_READY;
    uses |= insn.uses;
    mods |= insn.modifies;
  }
}
