// Critical-path priorities of one window.
//
// Contract: set_timing gives every classified line the processor ticks it
// costs, from the instruction set's timing for code in local RAM or in main
// memory. compute_priorities then gives each instruction of a window the
// length in ticks of the longest chain of dependences from it to the end of
// the window, counting the instruction's own result at the end of a chain.
// It reads the resource sets and the extra followers and changes nothing
// else; it takes one backward walk over the window.
#include <algorithm>

#include "tarnsched.h"

namespace {

// Ticks from the issue of an instruction of one kind until its result can be
// read, from the instruction set's timing. A reader right behind an ALU
// instruction waits a tick; results of moves come a tick earlier. A load from
// local RAM delivers after 2 ticks, or 4 when the ALU adds the address first;
// from main memory after 9, or 11. After a store, the next access waits a
// tick in local RAM; in main memory the bus stays busy for about as long as
// a load takes, but code there is fetched over the same bus, so no
// instruction can fill that time. div writes its quotient after 18 ticks.
struct KindTiming {
  unsigned result_local;  // code and data in local RAM
  unsigned result_main;   // code and data in main memory
};

constexpr KindTiming timing_of(InsnKind kind) {
  switch (kind) {
    case InsnKind::other: return {1, 1};
    case InsnKind::alu: return {2, 2};
    case InsnKind::move: return {1, 1};
    case InsnKind::movei: return {1, 1};
    case InsnKind::load: return {2, 9};
    case InsnKind::load_indexed: return {4, 11};
    case InsnKind::store: return {2, 1};
    case InsnKind::store_indexed: return {2, 1};
    case InsnKind::div: return {18, 18};
  }
  return {1, 1};
}

// Ticks one instruction takes to issue: one from local RAM; from main memory
// each long word of two instructions is fetched over the bus first, at least
// 6 ticks.
constexpr unsigned LOCAL_ISSUE_TICKS = 1;
constexpr unsigned MAIN_ISSUE_TICKS = 1 + 3;

bool is_store(InsnKind kind) { return kind == InsnKind::store || kind == InsnKind::store_indexed; }

// Ticks from the issue of `insn` until an instruction that reads resource
// `r` after it may issue. A store's address register is among its
// modifications only to keep the order; it is not written.
unsigned read_distance(const SchedInsn &insn, int r) {
  return is_store(insn.kind) && r < NUM_REGS ? 1 : insn.result_ticks;
}

// For each resource, what the later part of the window (already walked)
// hangs on it: the longest chain of a reader of the value present there, and
// that of the next instruction that writes it.
struct ResourceChains {
  std::array<unsigned, NUM_RES> reader{};
  std::array<unsigned, NUM_RES> writer{};
};

unsigned chain_from(const SchedInsn &insn, const ResourceChains &later) {
  unsigned longest = insn.result_ticks;
  for (int r = 0; r < NUM_RES; ++r) {
    if (insn.modifies[r] && later.reader[r])
      longest = std::max(longest, read_distance(insn, r) + later.reader[r]);
    if ((insn.modifies[r] || insn.uses[r]) && later.writer[r])
      longest = std::max(longest, 1 + later.writer[r]);
  }
  return longest;
}

// An instruction that writes a resource hides its earlier value from the
// readers after it; one that also reads it is a reader of the earlier value.
void record(const SchedInsn &insn, ResourceChains &later) {
  for (int r = 0; r < NUM_RES; ++r) {
    if (insn.modifies[r]) {
      later.writer[r] = insn.priority;
      later.reader[r] = insn.uses[r] ? insn.priority : 0;
    } else if (insn.uses[r]) {
      later.reader[r] = std::max(later.reader[r], insn.priority);
    }
  }
}

}  // namespace

void set_timing(SchedInsn &insn, bool local_code) {
  KindTiming t = timing_of(insn.kind);
  insn.result_ticks = local_code ? t.result_local : t.result_main;
  unsigned issue = local_code ? LOCAL_ISSUE_TICKS : MAIN_ISSUE_TICKS;
  insn.wait_cycles = (insn.result_ticks + issue - 1) / issue;
}

void compute_priorities(std::vector<SchedInsn> &window) {
  ResourceChains later;
  for (size_t i = window.size(); i-- > 0;) {
    SchedInsn &insn = window[i];
    insn.priority = chain_from(insn, later);
    for (size_t j = i + 1; insn.followers.any() && j < window.size(); ++j)
      if (insn.followers[j]) insn.priority = std::max(insn.priority, 1 + window[j].priority);
    record(insn, later);
  }
}
